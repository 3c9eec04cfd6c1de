#pragma once
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <vector>

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Time Delta": passes its discrete input on unchanged and adds, at every
// event after the first since a start or stop, an event whose value is the
// number of samples since the event before, across any number of blocks.
// Records of kind 999 are passed on but neither counted nor timed.
//
// Threads: process, start and stop on the processing thread, never at once.
class DiscreteTimeDelta : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.discrete.TimeDelta";
    enum OutPin { Passthrough, Delta };

    DiscreteTimeDelta();

    void start() override;
    void stop() override;
    void process() override;

private:
    std::vector<DiscreteTimelineEntry> slices_;
    uint64_t samplesSinceEvent_ = 0;
    bool waitingForFirst_ = true;
};

} // namespace tarvik

#endif
