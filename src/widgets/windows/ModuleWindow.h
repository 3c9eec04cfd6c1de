#pragma once
#include "model/context/GUIContainer.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/names/NameChangeListener.h"
#include "model/sync/SyncSourceListener.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/windows/ChangedParameterIds.h"

#include <wx/frame.h>

#include <memory>
#include <string>

class Choice;
class StaticText;
class wxFlexGridSizer;
class wxMenuItem;
class wxMoveEvent;

namespace tarvik {

class MIDIParamsSource;
class PPullUpButton;
class PToggleButton;
class PToolBar;

// The window of one module (the core's GUIContainer): a frame titled with the
// module's name that hosts the module's panel under a presets bar (presets
// choice and menu, "Params", "Lock", "Random", "Mutate"; only for modules
// with presets or parameter tools) and a tools bar ("Rename", "MIDI Learn",
// "Mode", "Sync"), above a one-field status line. Closing it only hides it.
//
// Control ids: 199 the frame, 200 to 220 its own controls and menu items;
// panels take theirs from nextControlId(), so the first is 221.
//
// Parameter changes reported from any thread (parameterChanged) are marked
// lock-free and handed over on the GUI tick: built-in ones to the window's
// own choices, module ones to the panel, each id once per tick.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class ModuleWindow : public wxFrame,
                     public GUIContainer,
                     public ParameterUpdateCallback,
                     public SyncSourceListener,
                     public NameChangeListener,
                     public MIDIParamsSourceLifeListener,
                     public ControlListener {
public:
    enum Id {
        FrameId = 199,
        RandomId = 200,
        LockId = 201,
        ParamsId = 202,
        MutateId = 203,
        PresetChoiceId = 204,
        PresetRenameId = 205,
        PresetAddId = 206,
        PresetAddCopyId = 207,
        PresetRemoveMultipleId = 208,
        PresetLoadId = 209,
        PresetSaveId = 210,
        RenameId = 211,
        ModeId = 212,
        LearnId = 213,
        SyncLabelId = 214,
        SyncId = 215,
        PresetAddCopyReadOnlyId = 216,
        PresetAddNId = 217,
        PresetAddNCopiesId = 218,
        PresetOrganizeId = 219,
        PresetRemoveId = 220,
    };

    ModuleWindow(Nodlet* module, const NodletRect& saved, wxWindow* parent);
    ~ModuleWindow() override;

    // Installs the core's window and generic panel factories. GUI start-up.
    static void registerFactories();
    // The toolkit window behind a core window handle, and back.
    static wxWindow* windowOf(WindowHandle* handle) { return reinterpret_cast<wxWindow*>(handle); }
    static WindowHandle* handleOf(wxWindow* window) { return reinterpret_cast<WindowHandle*>(window); }

    // NodletGUI
    int getWidth() override;
    int getHeight() override;
    int getX() override;
    int getY() override;
    // Refused (false) off every display, above y 20, or with no size;
    // otherwise stores the rectangle and moves and sizes the frame.
    bool setGeometry(const NodletRect& rect) override;
    // Shows (raised, focused, the panel's focus control too) or hides.
    void show(bool visible) override;

    // GUIContainer
    void setTitle(const std::string& name) override;
    // Any thread, lock-free: the id is refreshed on the next tick.
    void parameterChanged(int id) override;
    void updatePresetControls() override;
    // "CONTAINER_Preset_Add" (argument: the added Preset) appends its name;
    // "CONTAINED_<command>" (argument: a std::string) goes to the panel.
    bool executeCommand(const std::string& command, void* argument) override;
    WindowHandle* getParentWindow() const override;
    void setStatusText(const std::string& text) override;
    // The GUI tick: changed built-in ids to the window's choices, changed
    // module ids to the panel, the panel's tick, the MIDI learn poll.
    void OnIdle(double elapsedMs) override;

    // MIDI learn (ParameterUpdateCallback)
    void parameterUpdated(Parameter* parameter) override { setLearnTarget(parameter); }
    void setLearnTarget(Parameter* parameter);
    void sourceDestroyed() override;

    // Sync sources and names
    void sourceAdded(SyncSource* source) override;
    void sourceRemoved(SyncSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;

    // 212 the "Mode" parameter (of the wrapper module when a wrapper runs the
    // group), 204 "Preset Number"; null otherwise.
    Parameter* getControlParameter(int controlId) override;

    // The next control id for a panel (the first is 221).
    int nextControlId() { return ++controlIdCounter_; }
    Nodlet* getModule() const { return module_; }
    ContainedGUI* getPanel() const { return panel_; }
    Choice* getPresetChoice() const { return presetChoice_; }
    Choice* getModeChoice() const { return modeChoice_; }
    Choice* getSyncChoice() const { return syncChoice_; }
    PToggleButton* getLearnButton() const { return learnButton_; }
    PToolBar* getPresetsBar() const { return presetsBar_; }
    PToolBar* getToolsBar() const { return toolsBar_; }
    // A panel's own tool bar in a row of its own below the window's bars,
    // at its current size as its least size; the row the panel will take
    // stays the growing one. Only while the panel is being built.
    void addPanelBar(PToolBar* bar);
    // Fits the bar to its row again and the frame's least size to its bars
    // (a frame the user enlarged keeps its size where it holds them); panels
    // call it when a control on a bar of theirs changed its size.
    void refitBar(PToolBar* bar);
    wxMenu* getPresetsMenu() const;
    bool isLearning() const { return learning_; }
    Parameter* getLearnTarget() const { return learnTarget_; }
    MIDIParamsSource* getLearnSource() const { return learnSource_; }
    std::string getStatusText() const;

    // The module bar's command handler, also for tests that press it.
    void onBarCommand(wxCommandEvent& event);

    // What the presets commands do once their dialog was answered (also for
    // tests, which answer no dialog). Load refuses a file of another module
    // type or one that cannot be read, with a message, and then keeps every
    // preset; Save writes the current values into the current preset first.
    bool loadPresetsFrom(const std::string& path);
    bool savePresetsTo(const std::string& path);
    // "Add N" (copies false: reset to defaults) and "Add N copies" (of the
    // selected preset, when one is selected and shown); nothing for count <= 0.
    void addPresets(int count, bool copies);
    // Learning with the chosen source (the start dialogs answered).
    void learnFrom(MIDIParamsSource* source, int ccType);

private:
    void buildPresetsBar();
    void buildToolsBar();
    void fillSyncChoice();
    // The toolkit measures some controls (fonts set after creation, text
    // fields) only once they are on screen: after the first show the panel
    // gets the room it then needs, and the frame grows to hold it.
    void fitToShownContent();
    // Least size from the sizer; the frame grows to it, never shrinks.
    void fitKeepingSize();
    void placeFrame(const NodletRect& saved, int x, int y, bool useDefault);
    void onClose(wxCloseEvent& event);
    void onMove(wxMoveEvent& event);
    void handleBuiltInChange(int id);
    Nodlet* modeModule() const;

    // Presets (ModuleWindowPresets.cpp): one handler per command of the
    // presets bar and its menu, each bound to its ids by bindPresetCommands.
    void bindPresetCommands();
    void onPresetChosen(wxCommandEvent& event);
    void onPresetRename(wxCommandEvent& event);
    void onPresetAdd(wxCommandEvent& event);
    // "Add Copy" and "Add Copy (read-only)".
    void onPresetAddCopy(wxCommandEvent& event);
    // "Add N" and "Add N copies".
    void onPresetAddN(wxCommandEvent& event);
    void onPresetRemove(wxCommandEvent& event);
    void onPresetLoad(wxCommandEvent& event);
    void onPresetSave(wxCommandEvent& event);
    void onPresetOrganize(wxCommandEvent& event);
    void onPresetRemoveMultiple(wxCommandEvent& event);
    void onRandomOrMutate(wxCommandEvent& event);
    void onLock(wxCommandEvent& event);
    void onParams(wxCommandEvent& event);
    int selectedPreset() const;
    void enablePresetCommands(bool enable);
    void appendPreset(uint32_t index);
    void announcePreset(int32_t index);
    int sourcePreset() const;
    std::string presetsStartFolder() const;

    // MIDI learn (ModuleWindowLearn.cpp).
    void startLearning();
    void stopLearning();
    void pollLearnSource();

    Nodlet* module_;
    ContainedGUI* panel_ = nullptr;
    ChangedParameterIds changedIds_;
    PToolBar* presetsBar_ = nullptr;
    PToolBar* toolsBar_ = nullptr;
    wxMenuItem* renameItem_ = nullptr;
    wxMenuItem* removeItem_ = nullptr;
    wxMenuItem* saveItem_ = nullptr;
    wxMenuItem* organizeItem_ = nullptr;
    wxMenuItem* removeMultipleItem_ = nullptr;
    PPullUpButton* presetsButton_ = nullptr;
    PToggleButton* learnButton_ = nullptr;
    MIDIParamsSource* learnSource_ = nullptr;
    int learnCCType_ = 0;
    Parameter* learnTarget_ = nullptr;
    int controlIdCounter_ = 220;
    bool learning_ = false;
    bool listenersRegistered_ = false;
    bool closing_ = false;
    bool fittedOnScreen_ = false;
    // The outer size at the last close, which a reopening keeps.
    wxSize closedSize_ = wxDefaultSize;
    wxFlexGridSizer* mainSizer_ = nullptr;
    bool modeFromWrapper_ = false;
    std::string wrapperUID_;
    Choice* presetChoice_ = nullptr;
    Choice* syncChoice_ = nullptr;
    StaticText* syncLabel_ = nullptr;
    Choice* modeChoice_ = nullptr;
    wxWindow* parent_ = nullptr;
};

} // namespace tarvik
