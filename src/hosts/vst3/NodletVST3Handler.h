#pragma once
#include "platform/vst3/PVst3Interfaces.h"

namespace tarvik {

class NodletVST3;

// The host side a VST 3 plug-in calls back: component handler (edits,
// restart requests, dirty state), unit handler and plug frame of one
// NodletVST3, which does the work. It lives in its module, so its references
// are not counted.
//
// Threads: whichever thread the plug-in calls from (the module's methods
// say what they do there).
class NodletVST3Handler : public vst3::IComponentHandler,
                          public vst3::IComponentHandler2,
                          public vst3::IComponentHandler3,
                          public vst3::IUnitHandler,
                          public vst3::IPlugFrame {
public:
    explicit NodletVST3Handler(NodletVST3& module) : module_(module) {}
    virtual ~NodletVST3Handler() = default;
    NodletVST3Handler(const NodletVST3Handler&) = delete;
    NodletVST3Handler& operator=(const NodletVST3Handler&) = delete;

    // FUnknown, the five interfaces and the module's run loop; anything
    // else null and kResultFalse.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(vst3::int32 flags) override;
    vst3::tresult setDirty(vst3::TBool state) override;
    vst3::tresult requestOpenEditor(vst3::FIDString name) override;
    vst3::tresult startGroupEdit() override { return vst3::kResultOk; }
    vst3::tresult finishGroupEdit() override { return vst3::kResultOk; }
    vst3::IContextMenu* createContextMenu(vst3::IPlugView* view, const vst3::ParamID* id) override;
    vst3::tresult notifyUnitSelection(vst3::UnitID) override { return vst3::kResultOk; }
    vst3::tresult notifyProgramListChange(vst3::ProgramListID listId, vst3::int32 programIndex) override;
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

    vst3::IComponentHandler* componentHandler() { return this; }

private:
    NodletVST3& module_;
};

} // namespace tarvik
