// What the pull evaluation's two halves (NodletRunState.cpp, NodletRunReads.cpp)
// share: the claim held for one evaluation and the reads of a producer's
// typed outputs. Internal to the engine.
#pragma once

#include "engine/NodletRunState.h"
#include "util/threads/Condition.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace tarvik {

// Holds a module's claim for one evaluation. When an exception unwinds
// through the evaluation, the claim is released without recording the
// stamp, so the module is neither left busy nor taken as done.
class NodletClaim {
public:
    explicit NodletClaim(NodletRunState& module) : module_(module) {}
    ~NodletClaim()
    {
        if (!finished_)
            release(module_);
    }
    NodletClaim(const NodletClaim&) = delete;
    NodletClaim& operator=(const NodletClaim&) = delete;

    // Records the stamp (outputs are complete) and releases the claim.
    void finish(uint64_t stamp)
    {
        finished_ = true;
        finish(module_, stamp);
    }
    // The same for a claim held without a NodletClaim (the pull's work list).
    static void finish(NodletRunState& module, uint64_t stamp)
    {
        module.lastStamp.store(stamp, std::memory_order_release);
        release(module);
    }

    static void release(NodletRunState& module)
    {
        module.ownerThread.store(std::thread::id{}, std::memory_order_relaxed);
        module.busy.store(0, std::memory_order_release);
        // Without the condition's lock: a wake-up lost here only costs the
        // waiter the rest of its slice (at most 160 us).
        if (Condition* ready = module.outputsReady.load(std::memory_order_acquire); ready && module.workerOwned)
            ready->broadcast();
    }

private:
    NodletRunState& module_;
    bool finished_ = false;
};

namespace rundetail {

template <class Event, class Lanes>
void appendEvents(const std::vector<std::vector<Event>, Lanes>& outputs, int32_t index, std::vector<Event>& out)
{
    if (index < 0 || static_cast<size_t>(index) >= outputs.size())
        return;
    const auto& events = outputs[static_cast<size_t>(index)];
    appendBounded(out, events.data(), events.size());
}

inline void copyFrames(const LaneArray<std::vector<float*>>& outputs, int32_t index, float** frames)
{
    if (!frames || index < 0 || static_cast<size_t>(index) >= outputs.size())
        return;
    const auto& src = outputs[static_cast<size_t>(index)];
    std::copy(src.begin(), src.end(), frames);
}

template <class T, class Lanes>
T* at(const std::vector<T*, Lanes>& v, int32_t i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : nullptr;
}

} // namespace rundetail

} // namespace tarvik
