#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <atomic>
#include <string>

namespace tarvik {

class VST3HostAttributeList;

// A message a plug-in asked the host to make (its processor and controller
// talk through them): an id text and an attribute list made on first use,
// which lives as long as the message. Counted; the last release deletes it.
//
// Threads: references from any thread (atomic count); the text and the list
// by one thread at a time.
class VST3HostMessage : public vst3::IMessage {
public:
    VST3HostMessage() = default;
    virtual ~VST3HostMessage();
    VST3HostMessage(const VST3HostMessage&) = delete;
    VST3HostMessage& operator=(const VST3HostMessage&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;
    // Null until an id is set.
    vst3::FIDString getMessageID() override;
    void setMessageID(vst3::FIDString id) override;
    // The message's own list: no reference is added for the caller.
    vst3::IAttributeList* getAttributes() override;

private:
    bool hasId_ = false;
    std::string id_;
    VST3HostAttributeList* attributes_ = nullptr;
    std::atomic<int32_t> refs_{1};
};

} // namespace tarvik
