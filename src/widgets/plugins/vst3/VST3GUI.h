#pragma once
#include "hosts/vst3/VST3EditorWindow.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/names/NameChangeListener.h"
#include "model/sync/SyncSourceListener.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/plugins/common/MIDILearnSession.h"
#include "widgets/plugins/common/PluginWindowFrame.h"
#include "widgets/plugins/common/SyncSourceList.h"
#include "widgets/windows/ChangedParameterIds.h"

#include <atomic>
#include <map>
#include <string>

class Choice;
class StaticText;
class wxFlexGridSizer;
class wxMenu;

namespace tarvik {

class NodletVST3;
class PButton;
class PluginEditorPanel;
class PPullUpButton;
class PToggleButton;
class PToolBar;

// The window of a VST 3 module: two tool rows (presets menu, "Rename",
// "Load", "Save", "Params", "Lock", "Random", "Mutate"; "Rename",
// "MIDI Learn", "Mode", "Sync") above the view host at (0, 50) (lower when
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
class VST3GUI : public PluginWindowFrame<VST3EditorWindow>,
                public SyncSourceListener,
                public NameChangeListener,
                public MIDIParamsSourceLifeListener,
                public ControlListener {
public:
    enum Id {
        RandomId = 200,
        PresetRenameId = 201,
        LockId = 202,
        ParamsId = 203,
        MutateId = 204,
        SyncId = 205,
        PresetButtonId = 9999,
        LoadId = 10000,
        SaveId = 10001,
        RenameId = 10002,
        LearnId = 10003,
        ModeId = 10004,
    };

    VST3GUI(NodletVST3* module, wxWindow* parent, const Frame& frame);
    ~VST3GUI() override;

    // Installs the module's window factory. GUI start-up.
    static void registerFactory();
    // The frame's style: the toolkit's default with no task-bar entry,
    // floating on the parent when asked, and without a resize border and
    // maximise box unless manual resizing is on.
    static long frameStyle(const Frame& frame, wxWindow* parent);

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
    void parameterUpdated(Parameter* parameter) override;

    // Listeners
    void sourceAdded(SyncSource* source) override;
    void sourceRemoved(SyncSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;
    void sourceDestroyed() override;
    Parameter* getControlParameter(int controlId) override;

    // The one handler of every button, menu item and choice (also for
    // tests, which press them).
    void onCommand(wxCommandEvent& event);
    // Learning from the source (the start dialogs answered; also for tests).
    void learnFrom(MIDIParamsSource* source, int ccType);
    void stopLearning();

    NodletVST3* getModule() const { return module_; }
    PluginEditorPanel* getViewHost() const { return viewHost_; }
    PPullUpButton* getPresetButton() const { return presetButton_; }
    wxMenu* getPresetMenu() const;
    Choice* getModeChoice() const { return modeChoice_; }
    Choice* getSyncChoice() const { return syncChoice_; }
    StaticText* getSyncLabel() const { return syncLabel_; }
    PToggleButton* getLearnButton() const { return learnButton_; }
    PToolBar* getPresetBar() const { return presetBar_; }
    PToolBar* getModuleBar() const { return moduleBar_; }
    const MIDILearnSession& learn() const { return learn_; }
    int currentPreset() const { return currentPreset_; }
    // The preset button's text.
    std::string presetLabel() const;

private:
    void buildPresetBar();
    void buildModuleBar();
    void fillSyncChoice();
    void refreshBuiltIn(int id);
    void commit(Parameter* parameter);
    void showMenuItemLabel(int id);
    // A preset menu item: its label on the button, "Preset Number" set.
    void choosePreset(int id);
    void startLearning();
    void loadPreset();
    void savePreset();
    void onClose(wxCloseEvent& event);
    void detachFromModule();

    NodletVST3* module_;
    wxWindow* parent_;
    ChangedParameterIds changedIds_{1};
    MIDILearnSession learn_;
    wxFlexGridSizer* mainSizer_ = nullptr;
    PToolBar* presetBar_ = nullptr;
    PToolBar* moduleBar_ = nullptr;
    PPullUpButton* presetButton_ = nullptr;
    PButton* presetRenameButton_ = nullptr;
    PToggleButton* learnButton_ = nullptr;
    Choice* modeChoice_ = nullptr;
    Choice* syncChoice_ = nullptr;
    StaticText* syncLabel_ = nullptr;
    PluginEditorPanel* viewHost_ = nullptr;
    std::map<std::string, int> presetIndices_;
    int currentPreset_ = -1;
    bool resizing_ = false;
    bool listenersRegistered_ = false;
    SyncSourceList syncList_{nullptr, nullptr};
    bool detached_ = false;
    // Set once destruction begins; read by parameterChanged on any thread.
    std::atomic<bool> closing_{false};
};

} // namespace tarvik
