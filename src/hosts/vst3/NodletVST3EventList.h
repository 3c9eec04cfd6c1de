#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <array>
#include <atomic>

namespace tarvik {

// The events of one block in one direction: room for kCapacity events, made
// with the list; a full list refuses an event with kResultFalse. The list
// lives in its module: a plug-in releasing it more often than it took it
// never deletes it (the count stops at zero).
//
// Threads: the processing thread.
class NodletVST3EventList : public vst3::IEventList {
public:
    static constexpr int32_t kCapacity = 256;

    NodletVST3EventList() = default;
    virtual ~NodletVST3EventList() = default;
    NodletVST3EventList(const NodletVST3EventList&) = delete;
    NodletVST3EventList& operator=(const NodletVST3EventList&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    vst3::int32 getEventCount() override { return count_; }
    vst3::tresult getEvent(vst3::int32 index, vst3::Event& e) override;
    vst3::tresult addEvent(vst3::Event& e) override;

    void clear() { count_ = 0; }
    const vst3::Event& at(int32_t index) const { return events_[static_cast<size_t>(index)]; }

private:
    std::array<vst3::Event, kCapacity> events_{};
    int32_t count_ = 0;
    std::atomic<int32_t> refs_{1};
};

} // namespace tarvik
