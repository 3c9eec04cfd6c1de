/*
 * Holds events in a fixed array: addEvent copies to the slot at count_ and getEvent copies out
 * from below count_, so clear only has to reset the count.
 */
#include "hosts/vst3/NodletVST3EventList.h"

namespace tarvik {

using namespace vst3;

tresult NodletVST3EventList::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IEventList::iid.matches(iid)) {
        addRef();
        *obj = static_cast<IEventList*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 NodletVST3EventList::addRef()
{
    return static_cast<uint32>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 NodletVST3EventList::release()
{
    // A plain decrement could pass below zero, so the loop retries until it swaps current for
    // current - 1 or reads zero. From 1 the swap returns 0; a further call returns 0 without
    // writing.
    int32_t current = refs_.load(std::memory_order_relaxed);
    while (current > 0 && !refs_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel))
        ;
    return static_cast<uint32>(current > 0 ? current - 1 : 0);
}

tresult NodletVST3EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= count_)
        return kResultFalse;
    e = events_[static_cast<size_t>(index)];
    return kResultOk;
}

tresult NodletVST3EventList::addEvent(Event& e)
{
    if (count_ >= kCapacity)
        return kResultFalse;
    events_[static_cast<size_t>(count_++)] = e;
    return kResultOk;
}

} // namespace tarvik
