#pragma once

namespace tarvik {

// Which item a wheel step selects in a Choice: wheel up (positive rotation
// of at least one wheel delta) the previous item, wheel down the next, kept
// within the list; a smaller rotation, or an empty list, changes nothing.
// Pure logic. GUI thread.
class ChoiceWheel {
public:
    // current is -1 when nothing is selected; the result equals current when
    // nothing changes.
    static int target(int current, int count, int rotation, int wheelDelta);
};

} // namespace tarvik
