#pragma once
#include "model/context/Clock.h"

namespace tarvik {

class Nodlet;

// Keeps a module's post-clock listener on the clock that drives its DSP
// settings: a DSP adapter's own clock when the settings carry one, else the
// instance's clock. The module calls join from initialize, beforeChange and
// afterChange from preDSPInfoChanged and dspInfoChanged, and leave from its
// destructor. GUI thread.
class PostClockPlacement {
public:
    void join(Nodlet& module, ClockListener* listener);
    void beforeChange(const Nodlet& module);
    void afterChange(Nodlet& module, ClockListener* listener);
    void leave(Nodlet& module, ClockListener* listener);

private:
    bool hadOwnClock_ = false;
};

} // namespace tarvik
