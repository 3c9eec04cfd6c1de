/*
 * Answers a plug-in's questions to the host: its name, its interfaces, and new messages or
 * attribute lists.
 */
#include "hosts/vst3/VST3Host.h"

#include "hosts/vst3/VST3HostAttributeList.h"
#include "hosts/vst3/VST3HostMessage.h"
#include "platform/vst3/PVst3Text.h"

namespace tarvik {

using namespace vst3;

tresult VST3Host::getName(String128 name)
{
    if (!name)
        return kInvalidArgument;
    // The limit is the capacity of String128 in characters, not bytes.
    PVst3Text::copy(kName, name, 128);
    return kResultOk;
}

tresult VST3Host::createInstance(TUID cid, TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Both ids must name the same interface; asking for a message class through the attribute list
    // interface is refused.
    if (IMessage::iid.matches(cid) && IMessage::iid.matches(iid)) {
        *obj = static_cast<IMessage*>(new VST3HostMessage());
        return kResultOk;
    }
    if (IAttributeList::iid.matches(cid) && IAttributeList::iid.matches(iid)) {
        *obj = static_cast<IAttributeList*>(new VST3HostAttributeList());
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

tresult VST3Host::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IHostApplication::iid.matches(iid)) {
        // Called for the COM convention only: the count is fixed at 1, so a plug-in's release
        // never deletes the host.
        addRef();
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

} // namespace tarvik
