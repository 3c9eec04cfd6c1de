#pragma once
#include "hosts/au/AUPresetFiles.h"
#include "hosts/au/AUWindow.h"
#include "model/context/GUIContainer.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/names/NameChangeListener.h"
#include "model/sync/SyncSourceListener.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/plugins/au/AUChangedIds.h"
#include "widgets/plugins/common/MIDILearnSession.h"
#include "widgets/plugins/common/PluginWindowFrame.h"
#include "widgets/plugins/common/SyncSourceList.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Choice;
class StaticText;
class wxMenu;
class wxMoveEvent;

namespace tarvik {

class GUIGeneric;
class NodletAU;
class PButton;
class PPullUpButton;
class PToggleButton;
class PToolBar;
class PluginEditorPanel;

// The window of one unit module: two tool rows (the preset pull-up menu,
// "Rename", "Load", "Save", "Params", "Lock", "Random", "Mutate"; then the
// module's "Rename", "MIDI Learn", "Mode" and "Sync") above a panel that
// holds the unit's own view (an X11 child window the unit makes in the
// panel) or our generic view of its parameters. The frame follows the
// view's size. The module keeps the window until it closes; closing tells
// the module (windowClosed) and the frame goes.
//
// Threads: queueParameterChange from any thread; parameterUpdated where the
// module reports unit parameter changes (the GUI thread); everything else
// GUI thread.
class AUGUI : public PluginWindowFrame<NodletGUI, AUWindow>,
              public GuiIdleListener,
              public ParameterUpdateCallback,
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
    // Room the generic view keeps for its scroll bars.
    static constexpr int kScrollBarRoom = 20;

    // The file panels of Load and Save (the toolkit's file dialogs unless a
    // test replaces them). The save panel gets the proposed file name in
    // chosen.
    static void setPresetPanels(AUPresetPanel load, AUPresetPanel save);
    // Installs the module's window maker. GUI start-up.
    static void registerMaker();
    // Makes, fills, places and shows the window of a module (the maker).
    static AUGUI* open(NodletAU& module, wxWindow* parent);

    AUGUI(NodletAU* module, wxWindow* parent, const wxString& title, const wxPoint& position, long style);
    ~AUGUI() override;

    // The frame's style: caption, close and minimise boxes, no task-bar
    // entry; resizable only with "UI.hostedPluginWindowManualResize" 1;
    // floating on the parent with "Application.floatOnparent" 1.
    static long frameStyle(wxWindow* parent);

    // AUWindow
    void presetsChanged(const std::map<int32_t, std::string>& menuPaths) override;
    void queueParameterChange(int32_t id) override;
    void closeForModule() override;
    NodletGUI* savedWindow() override { return this; }
    void valuesChanged() override { refreshAll_ = true; }

    // The unit's own view in the panel when the unit offers one, else the
    // generic view; false (logged) when neither could be made.
    bool embedView();
    // The frame takes the view's size: view width x (view height + 70)
    // inside any window manager's title bar, the top edge where it was; the
    // view sits below the rows (at y 50, or lower by what taller rows need,
    // PluginEditorGeometry).
    void resizeToView(int width, int height);
    // The view's top edge in the frame.
    int viewTop() const;
    void buildPresetMenu();
    void selectPreset(int32_t index);
    // Placement from the module's remembered rectangle: there when usable,
    // else centred and not above y 50.
    void place();

    // GuiIdleListener: changed ids, the view's size, MIDI learn
    void OnIdle(double elapsedMs) override;

    // Listeners
    void parameterUpdated(Parameter* parameter) override;
    void sourceAdded(SyncSource* source) override;
    void sourceRemoved(SyncSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;
    void sourceDestroyed() override;
    Parameter* getControlParameter(int controlId) override;

    // The actions by id (also for tests, which press them).
    void onCommand(wxCommandEvent& event);
    // Learning from the source (the start dialogs answered; also for tests).
    void learnFrom(MIDIParamsSource* source, int ccType);

    NodletAU* getModule() const { return module_; }
    PPullUpButton* getPresetButton() const { return presetButton_; }
    const std::string& presetLabel() const { return presetLabel_; }
    PButton* getPresetRenameButton() const { return presetRenameButton_; }
    PButton* getLoadButton() const { return loadButton_; }
    PButton* getSaveButton() const { return saveButton_; }
    PToggleButton* getLearnButton() const { return learnButton_; }
    Choice* getModeChoice() const { return modeChoice_; }
    Choice* getSyncChoice() const { return syncChoice_; }
    StaticText* getSyncLabel() const { return syncLabel_; }
    wxMenu* getPresetMenu() const { return presetMenu_; }
    wxWindow* getViewPanel() const { return viewPanel_; }
    GUIGeneric* getGenericView() const { return genericView_; }
    bool showsOwnView() const { return ownView_; }
    int32_t getCurrentPresetIndex() const { return currentPresetIndex_; }
    const std::map<std::string, int32_t>& getPresetPaths() const { return presetPaths_; }
    const std::vector<int>& getPresetItemIds() const { return presetItemIds_; }
    const MIDILearnSession& learn() const { return learn_; }
    const std::string& statusText() const { return statusText_; }
    AUChangedIds& changedIds() { return changedIds_; }

private:
    void buildPresetRow();
    void buildModuleRow();
    void fillSyncChoice();
    void refreshBuiltIn(int32_t id);
    void refreshView(const std::set<int32_t>& ids, bool all);
    void followView();
    void setPresetLabel(const std::string& label);
    void enableUserButtons(int32_t index);
    void choosePreset(int id);
    void loadPreset();
    void savePreset();
    void startLearning();
    void stopLearning();
    void setLearnTargets(bool learning);
    void showStatus(const std::string& text);
    void commit(Parameter* parameter);
    void refitRows();
    int rowsWidth() const;
    void onClose(wxCloseEvent& event);
    void onMove(wxMoveEvent& event);
    // Lets go of the module, the unit's view and every listener; once.
    void detach(bool tellModule);

    NodletAU* module_;
    PToolBar* presetRow_ = nullptr;
    PToolBar* moduleRow_ = nullptr;
    PPullUpButton* presetButton_ = nullptr;
    PButton* presetRenameButton_ = nullptr;
    PButton* loadButton_ = nullptr;
    PButton* saveButton_ = nullptr;
    PToggleButton* learnButton_ = nullptr;
    Choice* modeChoice_ = nullptr;
    Choice* syncChoice_ = nullptr;
    StaticText* syncLabel_ = nullptr;
    SyncSourceList syncList_{nullptr, nullptr};
    wxWindow* viewPanel_ = nullptr;
    PluginEditorPanel* editorPanel_ = nullptr;
    GUIGeneric* genericView_ = nullptr;
    bool ownView_ = false;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    bool resizing_ = false;
    bool refreshAll_ = false;

    wxMenu* presetMenu_ = nullptr;
    std::map<std::string, int32_t> presetPaths_;
    std::vector<int> presetItemIds_;
    bool firstPresetFill_ = true;
    int32_t currentPresetIndex_ = -1;
    std::string presetLabel_;

    AUChangedIds changedIds_;
    MIDILearnSession learn_;
    std::string statusText_;
    bool listenersRegistered_ = false;
    bool detached_ = false;

    static AUPresetPanel loadPanel_;
    static AUPresetPanel savePanel_;
};

} // namespace tarvik
