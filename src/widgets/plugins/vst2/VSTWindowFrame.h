#pragma once
#include "hosts/vst2/VSTGUIBase.h"
#include "widgets/plugins/common/PluginWindowFrame.h"
#include "widgets/windows/ChangedParameterIds.h"

#include <atomic>
#include <set>
#include <string>

class Choice;

namespace tarvik {

class NodletVST;

// What the two windows of a VST 2.x module share: the frame (id 199, titled
// with the module's name), the plug-in row (programs, "Rename", "Load",
// "Save", "Params", "Lock", "Random", "Mutate") and the module row
// ("Rename", "MIDI Learn", "Mode", "Sync", PluginWindowRows), the program
// list the module drives and its actions, the fx bank and program files,
// the geometry contract, and the refresh of the parameters on the GUI tick.
// Closing the frame hides it and turns "Open UI" off; the module deletes it.
//
// Changed ids are marked lock-free from any thread and taken on the tick,
// so none is lost however busy the window is.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VSTWindowFrame : public PluginWindowFrame<VSTGUIBase> {
public:
    enum Id {
        FrameId = 199,
        ProgramRenameId = PresetRenameId,
        SyncLabelId = 206,
        ProgramChoiceId = PresetControlId,
    };

    ~VSTWindowFrame() override;

    // Installs the module's window factories. GUI start-up.
    static void registerFactories();
    // The path a bank or program is saved to: the extension of the chosen
    // filter (0 banks "fxb", else programs "fxp") in place of any other.
    static std::string fxSavePath(const std::string& path, int filterIndex);

    // GUIContainer
    void parameterChanged(int id) override;
    WindowHandle* getParentWindow() const override;
    void OnIdle(double elapsedMs) override;

    // VSTGUIBase
    void enablePrograms(bool enable) override;
    void addProgramName(const std::string& name) override;
    void clearPrograms() override;
    void setCurrentProgram(int index) override;
    void setProgramName(const std::string& name) override;
    std::string currentProgramName() const override;
    // MIDI learn: the parameter the user (or the plug-in's editor) moved.
    void parameterUpdated(Parameter* parameter) override { learnTouched(parameter); }

    NodletVST* getModule() const { return module_; }
    Choice* getProgramChoice() const { return programChoice_; }
    PToolBar* getPluginBar() const { return presetRow_; }
    PToolBar* getModuleBar() const { return moduleRow_; }

protected:
    VSTWindowFrame(NodletVST* module, wxWindow* parent, const wxPoint& position, const wxSize& size, long style,
                   int pluginBarId, int moduleBarId);

    // The frame's window style: caption, menus, close and minimise boxes,
    // no task-bar entry, clipped children; floating on the parent when
    // "Application.floatOnparent" is 1.
    static long frameStyle(wxWindow* parent);
    // A frame without a usable rectangle is centred over the parent.
    void centreByDefault() override;
    // The window's own refresh of module parameter ids (>= 0) on the tick.
    virtual void refreshModuleParameters(const std::set<int>&) {}
    void presetNumberChanged(int value) override { setCurrentProgram(value); }
    void showLearnStatus(const std::string& text) override { setStatusText(text); }

    NodletVST* module_;
    // Set once destruction begins; read by parameterChanged on any thread.
    std::atomic<bool> closing_{false};

private:
    void onProgramChosen(wxCommandEvent& event);
    // The program's "Rename", the bank or program file's "Load" and "Save".
    void renamePreset() override;
    void loadPreset() override { loadOrSave(false); }
    void savePreset() override { loadOrSave(true); }
    void onClose(wxCloseEvent& event);
    void loadOrSave(bool save);

    ChangedParameterIds changedIds_;
    Choice* programChoice_ = nullptr;
    wxWindow* parent_ = nullptr;
    bool firstProgramPending_ = true;
};

} // namespace tarvik
