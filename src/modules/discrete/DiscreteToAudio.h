#pragma once
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"

#include <vector>

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Discrete To Audio": a stepped audio signal that takes each event's value
// from the event's own sample on and holds it until the next one; of several
// events at one offset the last wins, and a block without events holds the
// value left by the one before (also over a stop and start).
//
// Threads: process on the processing thread; the rest on the GUI thread.
class DiscreteToAudio : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.discrete.DiscreteToAudio";

    DiscreteToAudio();

    void process() override;

private:
    std::vector<DiscreteTimelineEntry> slices_;
    double heldValue_ = 0.0;
};

} // namespace tarvik

#endif
