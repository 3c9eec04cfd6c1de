/*
 * Passes a plug-in's edits, restart requests, dirty marks and view resizes on to module_, and
 * answers the remaining callbacks itself with a fixed result.
 */
#include "hosts/vst3/NodletVST3Handler.h"

#include "hosts/vst3/NodletVST3.h"
#include "util/Log.h"

namespace tarvik {

using namespace vst3;

tresult NodletVST3Handler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // FUnknown goes through IComponentHandler because a direct cast would be ambiguous among the
    // five bases. Each interface needs its own cast, since the bases lie at different addresses
    // and a void pointer is not adjusted later.
    if (FUnknown::iid.matches(iid) || IComponentHandler::iid.matches(iid))
        *obj = static_cast<IComponentHandler*>(this);
    else if (IComponentHandler2::iid.matches(iid))
        *obj = static_cast<IComponentHandler2*>(this);
    else if (IComponentHandler3::iid.matches(iid))
        *obj = static_cast<IComponentHandler3*>(this);
    else if (IUnitHandler::iid.matches(iid))
        *obj = static_cast<IUnitHandler*>(this);
    else if (IPlugFrame::iid.matches(iid))
        *obj = static_cast<IPlugFrame*>(this);
    else if (IRunLoop::iid.matches(iid))
        *obj = static_cast<IRunLoop*>(&module_.runLoop());
    else {
        *obj = nullptr;
        return kResultFalse;
    }
    return kResultOk;
}

tresult NodletVST3Handler::performEdit(ParamID id, ParamValue value)
{
    module_.performEdit(id, value);
    return kResultOk;
}

tresult NodletVST3Handler::restartComponent(int32 flags)
{
    module_.restartComponent(flags);
    return kResultOk;
}

tresult NodletVST3Handler::setDirty(TBool state)
{
    // Only a non-zero state is passed on; setDirty(0) leaves the module's modified mark as it was
    // and still reports success.
    if (state)
        module_.markPatchModified();
    return kResultOk;
}

tresult NodletVST3Handler::requestOpenEditor(FIDString)
{
    Log::info("requestOpenEditor");
    return kResultOk;
}

IContextMenu* NodletVST3Handler::createContextMenu(IPlugView*, const ParamID*)
{
    Log::info("createContextMenu");
    // The plug-in gets no menu object here, so there is no reference for it to release.
    return nullptr;
}

tresult NodletVST3Handler::notifyProgramListChange(ProgramListID, int32)
{
    Log::info("notifyProgramListChange");
    return kResultOk;
}

tresult NodletVST3Handler::resizeView(IPlugView* view, ViewRect* newSize)
{
    return module_.resizeView(view, newSize);
}

} // namespace tarvik
