#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <atomic>
#include <vector>

namespace tarvik {

// The points of one parameter within a block, sorted by sample offset, at
// most one per offset (a later value for an offset replaces the earlier).
// Its room is fixed when it is made, so a block never allocates: a point
// for a new offset beyond the room is refused with kResultFalse.
//
// Threads: the processing thread while a block runs; the owner's thread
// otherwise. References from any thread (atomic; the last release deletes).
class NodletVST3ParameterValueQueue : public vst3::IParamValueQueue {
public:
    explicit NodletVST3ParameterValueQueue(vst3::ParamID id, size_t room = 4);
    virtual ~NodletVST3ParameterValueQueue() = default;
    NodletVST3ParameterValueQueue(const NodletVST3ParameterValueQueue&) = delete;
    NodletVST3ParameterValueQueue& operator=(const NodletVST3ParameterValueQueue&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    vst3::ParamID getParameterId() override { return id_; }
    vst3::int32 getPointCount() override { return static_cast<vst3::int32>(points_.size()); }
    vst3::tresult getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index) override;

    // Reuse for another parameter: the points go, their room stays.
    void reset(vst3::ParamID id);
    size_t room() const { return room_; }

private:
    struct Point {
        double value;
        int32_t offset;
    };
    vst3::ParamID id_;
    size_t room_;
    std::vector<Point> points_;
    std::atomic<int32_t> refs_{1};
};

} // namespace tarvik
