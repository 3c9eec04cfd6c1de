#pragma once
#include "hosts/vst3/VST3EditorWindow.h"
#include "widgets/plugins/common/PluginWindowFrame.h"
#include "widgets/windows/ChangedParameterIds.h"

#include <atomic>
#include <map>
#include <string>

class wxMenu;

namespace tarvik {

class NodletVST3;
class PluginEditorPanel;
class PPullUpButton;

// The window of a VST 3 module: two tool rows (presets menu, "Rename",
// "Load", "Save", "Params", "Lock", "Random", "Mutate"; "Rename",
// "MIDI Learn", "Mode", "Sync": PluginWindowRows) above the view host at (0, 50) (lower when
// the rows' controls need more height), the panel the plug-in's editor view
// is attached to as an X11 child; the client area fits the view
// (EditorFrameLayout). The preset
// button pops up the preset menu (PresetMenuPlan); "Load" and "Save" read
// and write ".vstpreset" files of the module's user preset folder. The
// window follows the built-in parameters on the GUI tick, the sync sources
// of its instance and their names, and the size the view asks for.
// Closing the frame destroys it; the module is told first (windowClosed),
// so the view is removed while its parent window still exists.
//
// Changed ids are marked lock-free from any thread and taken on the tick,
// so none is lost however busy the window is.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VST3GUI : public PluginWindowFrame<VST3EditorWindow> {
public:
    enum Id { PresetButtonId = PresetControlId };

    VST3GUI(NodletVST3* module, wxWindow* parent, const Frame& frame);
    ~VST3GUI() override;

    // Installs the module's window factory. GUI start-up.
    static void registerFactory();

    // GUIContainer
    // Built-in (negative) ids only; the plug-in shows its own parameters.
    void parameterChanged(int id) override;
    WindowHandle* getParentWindow() const override;
    void OnIdle(double elapsedMs) override;

    // VST3EditorWindow
    uintptr_t viewParent() override;
    void resizeToView(int width, int height) override;
    void place(const NodletRect& saved) override;
    void enablePresets() override;
    void setCurrentPreset(int index) override;
    void addPreset(const std::string& menuName, int index) override;
    void rebuildPresetMenu() override;
    // MIDI learn: the parameter the user (or the plug-in's editor) moved.
    void parameterUpdated(Parameter* parameter) override { learnTouched(parameter); }

    NodletVST3* getModule() const { return module_; }
    PluginEditorPanel* getViewHost() const { return viewHost_; }
    PPullUpButton* getPresetButton() const { return presetButton_; }
    wxMenu* getPresetMenu() const;
    PToolBar* getPresetBar() const { return presetRow_; }
    PToolBar* getModuleBar() const { return moduleRow_; }
    int currentPreset() const { return currentPreset_; }
    // The preset button's text.
    std::string presetLabel() const;

private:
    void refitRows() override;
    void presetNumberChanged(int value) override;
    void learnTargets(bool learning) override;
    void showMenuItemLabel(int id);
    // Every menu command the rows did not bind, and every one from the
    // preset menu, is a preset item.
    void onPresetItem(wxCommandEvent& event);
    // A preset menu item: its label on the button, "Preset Number" set.
    void choosePreset(int id);
    void loadPreset() override;
    void savePreset() override;
    void onClose(wxCloseEvent& event);
    void detachFromModule();

    NodletVST3* module_;
    wxWindow* parent_;
    ChangedParameterIds changedIds_{1};
    PPullUpButton* presetButton_ = nullptr;
    PluginEditorPanel* viewHost_ = nullptr;
    std::map<std::string, int> presetIndices_;
    int currentPreset_ = -1;
    bool resizing_ = false;
    bool detached_ = false;
    // Set once destruction begins; read by parameterChanged on any thread.
    std::atomic<bool> closing_{false};
};

} // namespace tarvik
