#pragma once
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/names/NameChangeListener.h"
#include "model/sync/SyncSourceListener.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/plugins/common/EditorFrameLayout.h"
#include "widgets/plugins/common/MIDILearnSession.h"
#include "widgets/plugins/common/SyncSourceList.h"

#include <wx/frame.h>

#include <functional>
#include <set>
#include <string>

class Choice;
class StaticText;
class wxCommandEvent;
class wxFlexGridSizer;

namespace tarvik {

class ChangedParameterIds;
class Nodlet;
class PButton;
class PToggleButton;
class PToolBar;

// What every plug-in window is besides its editor: the presets row (the
// format's preset control, "Rename", "Load", "Save", "Params", "Lock",
// "Random", "Mutate") and the module row ("Rename", "MIDI Learn", "Mode",
// "Sync"), the actions of both but the format's preset ones, MIDI learn,
// the sync-source list and its listeners, the built-in parameters followed
// on the tick, and the frame's move. Each control's command is bound on the
// frame, under the control's id, where the control is made. A format adds
// its preset control (and binds it) and preset source, the preset
// "Rename", "Load" and "Save", its editor, and how the frame closes.
//
// Threads: GUI thread only.
class PluginWindowRows : public wxFrame,
                         public SyncSourceListener,
                         public NameChangeListener,
                         public MIDIParamsSourceLifeListener,
                         public ControlListener {
public:
    enum RowId {
        RandomId = 200,
        PresetRenameId = 201,
        LockId = 202,
        ParamsId = 203,
        MutateId = 204,
        SyncId = 205,
        PresetControlId = 9999,
        LoadId = 10000,
        SaveId = 10001,
        RenameId = 10002,
        LearnId = 10003,
        ModeId = 10004,
    };

    // Where the formats' rows differ.
    struct RowLook {
        int presetRowId = wxID_ANY;
        int moduleRowId = wxID_ANY;
        int syncLabelId = wxID_ANY;
        int syncWidth = 150;
        // The preset control learns "Preset Number".
        bool presetLearnable = true;
        // A module that cannot be synced still shows the source it follows
        // (else it shows "None", hidden).
        bool followedSourceShown = true;
    };

    ~PluginWindowRows() override;

    // Learning from the source (the start dialogs answered; also for tests).
    void learnFrom(MIDIParamsSource* source, int ccType);
    void stopLearning();

    Choice* getModeChoice() const { return modeChoice_; }
    Choice* getSyncChoice() const { return syncChoice_; }
    StaticText* getSyncLabel() const { return syncLabel_; }
    PToggleButton* getLearnButton() const { return learnButton_; }
    PButton* getPresetRenameButton() const { return presetRenameButton_; }
    PButton* getLoadButton() const { return loadButton_; }
    PButton* getSaveButton() const { return saveButton_; }
    const MIDILearnSession& learn() const { return learn_; }

    // Listeners
    void sourceAdded(SyncSource* source) override;
    void sourceRemoved(SyncSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;
    void sourceDestroyed() override;
    Parameter* getControlParameter(int controlId) override;

protected:
    PluginWindowRows();

    // Both rows into mainSizer_ (the format sets it as the frame's sizer),
    // with presetControl the first control of the presets row; the window
    // then follows the instance's sync sources and their names.
    void buildRows(Nodlet* module, const RowLook& look, const std::function<wxWindow*(PToolBar*)>& presetControl);
    // An id whose command the rows bound (a format's menu items may share
    // one).
    bool isRowId(int id) const;
    // The common tail of every control that sets a module parameter: learn
    // target while learning, then the module and its links are told.
    void commit(Parameter* parameter);
    // The changed ids of the tick: built-in ones shown in the rows, the
    // module's own returned (every one when the ids overflowed).
    std::set<int> takeChanged(ChangedParameterIds& ids);
    void refreshBuiltIn(int id);
    // The parameter the user or the plug-in's editor moved, while learning.
    void learnTouched(Parameter* parameter);
    // The tick's look at the learn source.
    void pollLearn() { learn_.poll(); }
    // The rows broken above a view of that size and the client area around
    // it; stretchRows then gives the rows the client width.
    EditorFrameLayout::Layout wrapRows(int viewWidth, int viewHeight);
    void stretchRows(int clientWidth);
    // The frame's position at close (no size) as the module's rectangle.
    void rememberClosedAt();
    // Lets go of the module: learning ends, no listener is left. Once; the
    // module is not used afterwards.
    void releaseModule();
    void bindMove();

    // The rows changed size (a control shown): the frame fits them again.
    virtual void refitRows();
    virtual void presetNumberChanged(int) {}
    // Learn starts and ends: the format lets the plug-in's own moves (its
    // editor, its generic view) reach learnTouched, or stops them.
    virtual void learnTargets(bool) {}
    virtual void showLearnStatus(const std::string&) {}
    // The format's preset "Rename", "Load" and "Save".
    virtual void renamePreset() {}
    virtual void loadPreset() {}
    virtual void savePreset() {}
    // "Random" or "Mutate" (the parameter's id) is about to be set.
    virtual void switchSet(int) {}

    PToolBar* presetRow_ = nullptr;
    PToolBar* moduleRow_ = nullptr;
    wxFlexGridSizer* mainSizer_ = nullptr;

private:
    void buildPresetRow(int id, const std::function<wxWindow*(PToolBar*)>& presetControl);
    void buildModuleRow(int id, int syncLabelId, int syncWidth);
    PButton* addButton(PToolBar* row, int id, const wxString& label, std::function<void()> action);
    void bindRowId(const wxEventTypeTag<wxCommandEvent>& type, int id, std::function<void()> action);
    void showParameterProperties();
    void showLockedParameters();
    void setSwitch(int parameterId);
    void renameModule();
    void toggleLearning();
    void setModeFromChoice();
    void fillSyncChoice();
    void startLearning();
    void untoggleLearn();
    void removeListeners();

    Nodlet* rowsModule_ = nullptr;
    MIDILearnSession learn_;
    SyncSourceList syncList_{nullptr, nullptr};
    PButton* presetRenameButton_ = nullptr;
    PButton* loadButton_ = nullptr;
    PButton* saveButton_ = nullptr;
    PToggleButton* learnButton_ = nullptr;
    Choice* modeChoice_ = nullptr;
    Choice* syncChoice_ = nullptr;
    StaticText* syncLabel_ = nullptr;
    bool presetLearnable_ = true;
    bool followedSourceShown_ = true;
    bool listenersRegistered_ = false;
    std::set<int> rowIds_;
};

} // namespace tarvik
