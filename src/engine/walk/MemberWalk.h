#pragma once
#include <cstdint>

namespace tarvik {

// A compiled walk as the pull evaluation runs it: the walk of a group's
// members, or of what its ends read, kept by a run state
// (NodletRunState::groupWalk, endsWalk). The walk (BlockRunner) implements
// it and hands it over when it publishes a group's walks (GroupWalks.h), so
// the pull below never reaches up into the walk. One virtual call a group
// block; the walk's entries run as they did.
class MemberWalk {
public:
    virtual ~MemberWalk() = default;
    // One block of the walk for the stamp (BlockRunner::runBlock, the
    // pool's passes not woken). Driving thread.
    virtual void runWalk(uint64_t stamp) = 0;
    // The newest walk's members in its step order, each run as a step that
    // reads its producers as they stand (runMemberSteps). Driving thread.
    virtual void runSteps(uint64_t stamp) = 0;
};

} // namespace tarvik
