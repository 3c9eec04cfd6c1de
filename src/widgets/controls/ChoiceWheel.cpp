/*
 * Turns a wheel rotation into a step of one list item, however far the wheel turned.
 */
#include "widgets/controls/ChoiceWheel.h"

namespace tarvik {

int ChoiceWheel::target(int current, int count, int rotation, int wheelDelta)
{
    if (count <= 0 || wheelDelta == 0)
        return current;
    // The integer division drops partial steps: with a delta of 120, 60 gives 0, and -240 gives
    // -2, which still moves down one item.
    const double steps = (rotation / wheelDelta) * 0.1;
    int next = current;
    if (steps > 0)
        next = current - 1;
    else if (steps < 0)
        next = current + 1;
    if (next < 0)
        next = 0;
    if (next >= count)
        next = count - 1;
    return next;
}

} // namespace tarvik
