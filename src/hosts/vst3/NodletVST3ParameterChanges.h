#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <cstddef>
#include <vector>

namespace tarvik {

class NodletVST3ParameterValueQueue;

// The parameter changes of one block in one direction: a pool of value
// queues of which the first activeCount are in use. The pool is made before
// processing (prepare) and never grows in a block: a block that asks for
// more distinct parameters than the pool holds gets null for the extra ones.
// Emptying keeps the queues and their room.
//
// Threads: the processing thread while a block runs, the GUI thread while
// the module is set up or stopped. The object lives in its module: its
// references are not counted.
class NodletVST3ParameterChanges : public vst3::IParameterChanges {
public:
    NodletVST3ParameterChanges() = default;
    virtual ~NodletVST3ParameterChanges();
    NodletVST3ParameterChanges(const NodletVST3ParameterChanges&) = delete;
    NodletVST3ParameterChanges& operator=(const NodletVST3ParameterChanges&) = delete;

    // Grows the pool to queues queues of pointRoom points each. Not while
    // a block runs.
    void prepare(size_t queues, size_t pointRoom);
    void clear() { active_ = 0; }
    size_t poolSize() const { return pool_.size(); }

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::int32 getParameterCount() override { return static_cast<vst3::int32>(active_); }
    vst3::IParamValueQueue* getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

    // addParameterData then addPoint; false when the pool or the queue is full.
    bool addPoint(vst3::ParamID id, vst3::int32 offset, vst3::ParamValue value);

private:
    std::vector<NodletVST3ParameterValueQueue*> pool_;  // one reference held on each
    size_t active_ = 0;
};

} // namespace tarvik
