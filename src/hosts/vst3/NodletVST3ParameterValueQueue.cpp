/*
 * Keeps one parameter's points for a block in ascending offset order and counts the references
 * that decide when the object is deleted. addPoint sorts at insertion, so getPoint can answer by
 * index without a search. reset empties the list for another id.
 */
#include "hosts/vst3/NodletVST3ParameterValueQueue.h"

namespace tarvik {

using namespace vst3;

NodletVST3ParameterValueQueue::NodletVST3ParameterValueQueue(ParamID id, size_t room) : id_(id), room_(room)
{
    points_.reserve(room);
}

tresult NodletVST3ParameterValueQueue::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IParamValueQueue::iid.matches(iid)) {
        // The caller receives a counted reference and owes one release().
        addRef();
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 NodletVST3ParameterValueQueue::addRef()
{
    return static_cast<uint32>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 NodletVST3ParameterValueQueue::release()
{
    // fetch_sub returns the count before the subtraction, so a count of 1 leaves 0 and deletes the
    // object.
    const int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

tresult NodletVST3ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult NodletVST3ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    size_t i = 0;
    // With offsets 0 and 64 stored, a point at 32 stops at i = 1 and goes in between them.
    while (i < points_.size() && points_[i].offset < sampleOffset)
        ++i;
    if (i < points_.size() && points_[i].offset == sampleOffset) {
        points_[i].value = value;
        index = static_cast<int32>(i);
        return kResultOk;
    }
    // Tested after the replacement above, so a full queue still takes a new value for an offset it
    // already holds.
    if (points_.size() >= room_)
        return kResultFalse;
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(i), Point{value, sampleOffset});
    index = static_cast<int32>(i);
    return kResultOk;
}

void NodletVST3ParameterValueQueue::reset(ParamID id)
{
    id_ = id;
    points_.clear();
}

} // namespace tarvik
