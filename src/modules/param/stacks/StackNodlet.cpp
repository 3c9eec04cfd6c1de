/*
 * Declares the one parameter from which pushesToFront picks the queue's end.
 */
#include "modules/param/stacks/StackNodlet.h"

namespace tarvik {

void StackNodlet::declareStackType()
{
    param(StackType, "Stack Type").range(0, 1).step(1).decimals(0).choices({"FIFO", "LIFO"}).control(Control::Choice);
}

} // namespace tarvik
