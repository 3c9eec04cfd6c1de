/*
 * Holds events in a sorted queue until the block in which they fall due. Each process() call first
 * ages the queue, then adds the block's new events, then sends the front of the queue. That order
 * matters because new due times already count from the current block's start and must not be aged
 * in it.
 */
#include "modules/discrete/DiscreteBasicDelay.h"

#ifdef NODLET_DISCRETE

#include "model/context/NodletContext.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The due time of an event at offset with delay d, within the unsigned
// 32-bit range: before the block (negative) is 0, NaN counts as no delay.
uint32_t dueTime(uint32_t offset, double d)
{
    if (std::isnan(d))
        d = 0.0;
    // The fraction is cut off after adding: offset 10 with delay 2.7 is due at 12, and with delay
    // -20 at 0.
    const double t = std::trunc(static_cast<double>(offset) + d);
    if (!(t > 0.0))
        return 0;
    // Converting a double beyond the 32-bit range is undefined, so it is capped before the cast.
    if (t >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(t);
}

} // namespace

DiscreteBasicDelay::DiscreteBasicDelay()
{
    declare(kTypeId, "Discrete Delay Basic").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalDiscrete, {"Discrete events input", "Delay time in samples"}, {""});
    // Together with the size check in enqueue(), this keeps insertions from reallocating on the
    // processing thread.
    pending_.reserve(kCapacity);
}

DiscreteBasicDelay::~DiscreteBasicDelay()
{
    if (listening_)
        if (NodletContext* context = getContext())
            context->removeNonGuiIdleListener(this);
}

void DiscreteBasicDelay::initialize()
{
    if (!listening_)
        if (NodletContext* context = getContext()) {
            context->addNonGuiIdleListener(this);
            // Set only once registered, so without a context a later initialize() can try again.
            listening_ = true;
        }
}

void DiscreteBasicDelay::start()
{
    pending_.clear();
}

void DiscreteBasicDelay::enqueue(const DiscreteEvent& e, uint32_t due)
{
    if (pending_.size() >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // upper_bound goes past equal times: with 5, 9, 9 pending, a new 9 lands at the end, keeping
    // arrival order.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                                     [](uint32_t t, const DiscreteEvent& p) { return t < p.offset; });
    DiscreteEvent& placed = *pending_.insert(at, e);
    placed.offset = due;
}

void DiscreteBasicDelay::process()
{
    const uint32_t n = blockSize();
    collectDiscreteInputs();
    // Ageing saturates at 0, so a block size grown by new DSP settings never
    // wraps a due time to hours ahead.
    for (DiscreteEvent& p : pending_)
        p.offset = p.offset > n ? p.offset - n : 0;

    std::vector<DiscreteEvent>& held = discretePorts().extra().last;
    double d = 0.0;
    for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
        // The delay is updated before the group's event is queued, so a delay time arriving
        // together with an event already applies to it.
        if (g.slots[DelayTime] >= 0)
            held[DelayTime] = discreteInput(DelayTime)[static_cast<size_t>(g.slots[DelayTime])];
        // A held event of another kind leaves d as it was, which is 0 at the start of the block.
        if (held[DelayTime].kind == 0)
            d = held[DelayTime].value;
        if (g.slots[Events] >= 0) {
            const DiscreteEvent& e = discreteInput(Events)[static_cast<size_t>(g.slots[Events])];
            enqueue(e, dueTime(e.offset, d));
        }
    }

    std::vector<DiscreteEvent>& out = discreteOutput(0);
    size_t sent = 0;
    // The queue is sorted, so the first event not yet due ends the search. With blocks of 256, an
    // event at 200 delayed by 100 is due at 300, waits, ages to 44 and goes out at offset 44 of
    // the next block.
    while (sent < pending_.size() && pending_[sent].offset < n)
        out.push_back(pending_[sent++]);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void DiscreteBasicDelay::onNonGuiIdle()
{
    // Reading and zeroing in one atomic step means drops counted meanwhile show up in the next
    // pass.
    if (const uint64_t dropped = dropped_.exchange(0, std::memory_order_relaxed))
        Log::error("%s: %llu delayed events dropped, more than %zu were pending", getName().c_str(),
                   static_cast<unsigned long long>(dropped), kCapacity);
}

} // namespace tarvik

#endif
