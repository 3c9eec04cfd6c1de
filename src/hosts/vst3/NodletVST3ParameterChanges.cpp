/*
 * Gives each changed parameter one pooled queue, found by a linear search over those in use.
 * prepare has to run first: with an empty pool addParameterData returns null and addPoint returns
 * false.
 */
#include "hosts/vst3/NodletVST3ParameterChanges.h"

#include "hosts/vst3/NodletVST3ParameterValueQueue.h"

namespace tarvik {

using namespace vst3;

// Drops the reference each queue was created with, instead of deleting it directly.
NodletVST3ParameterChanges::~NodletVST3ParameterChanges()
{
    for (NodletVST3ParameterValueQueue* q : pool_)
        q->release();
    pool_.clear();
}

void NodletVST3ParameterChanges::prepare(size_t queues, size_t pointRoom)
{
    pool_.reserve(queues);
    while (pool_.size() < queues)
        pool_.push_back(new NodletVST3ParameterValueQueue(0, pointRoom));
}

tresult NodletVST3ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IParameterChanges::iid.matches(iid)) {
        addRef();
        *obj = static_cast<IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

IParamValueQueue* NodletVST3ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= active_)
        return nullptr;
    return pool_[static_cast<size_t>(index)];
}

IParamValueQueue* NodletVST3ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // An id already in use gets its existing queue. With ids 7 and 9 active, asking for 9 gives
    // index 1, while asking for 4 takes the queue at index 2 and raises active_ to 3.
    for (size_t i = 0; i < active_; ++i) {
        if (pool_[i]->getParameterId() == id) {
            index = static_cast<int32>(i);
            return pool_[i];
        }
    }
    if (active_ >= pool_.size())
        return nullptr;
    NodletVST3ParameterValueQueue* q = pool_[active_];
    q->reset(id);
    index = static_cast<int32>(active_);
    ++active_;
    return q;
}

bool NodletVST3ParameterChanges::addPoint(ParamID id, int32 offset, ParamValue value)
{
    int32 index = 0;
    IParamValueQueue* q = addParameterData(id, index);
    // index is reused to receive the point's position, as the queue's index is no longer needed.
    return q && q->addPoint(offset, value, index) == kResultOk;
}

} // namespace tarvik
