/*
 * A counted message with an optional id and an attribute list that is made on first use.
 */
#include "hosts/vst3/VST3HostMessage.h"

#include "hosts/vst3/VST3HostAttributeList.h"

namespace tarvik {

using namespace vst3;

VST3HostMessage::~VST3HostMessage()
{
    // Gives up only the message's own reference; a list that a plug-in has also referenced lives
    // on.
    if (attributes_)
        attributes_->release();
}

tresult VST3HostMessage::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IMessage::iid.matches(iid)) {
        addRef();
        *obj = static_cast<IMessage*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 VST3HostMessage::addRef()
{
    return static_cast<uint32>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 VST3HostMessage::release()
{
    const int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

FIDString VST3HostMessage::getMessageID()
{
    return hasId_ ? id_.c_str() : nullptr;
}

void VST3HostMessage::setMessageID(FIDString id)
{
    // Kept apart from the text so that a null id reads back as null and an empty one as empty.
    hasId_ = id != nullptr;
    id_ = id ? id : "";
}

IAttributeList* VST3HostMessage::getAttributes()
{
    // The new list's first reference belongs to the message. The caller gets none added, so it
    // must call addRef to keep the list beyond the message.
    if (!attributes_)
        attributes_ = new VST3HostAttributeList();
    return attributes_;
}

} // namespace tarvik
