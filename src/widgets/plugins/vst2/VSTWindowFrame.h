#pragma once
#include "hosts/vst2/VSTGUIBase.h"
#include "model/midi/MIDIParamsSourceLifeListener.h"
#include "model/names/NameChangeListener.h"
#include "model/sync/SyncSourceListener.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/plugins/common/MIDILearnSession.h"
#include "widgets/plugins/common/PluginWindowFrame.h"
#include "widgets/plugins/common/SyncSourceList.h"
#include "widgets/windows/ChangedParameterIds.h"

#include <atomic>
#include <set>
#include <string>

class Choice;
class StaticText;
class wxFlexGridSizer;
class wxMoveEvent;

namespace tarvik {

class NodletVST;
class PButton;
class PToggleButton;
class PToolBar;

// What the two windows of a VST 2.x module share: the frame (id 199, titled
// with the module's name), the plug-in row (programs, "Rename", "Load",
// "Save", "Params", "Lock", "Random", "Mutate") and the module row
// ("Rename", "MIDI Learn", "Mode", "Sync"), their actions, the program
// list the module drives, MIDI learn, the sync-source list, the geometry
// contract, and the refresh of the built-in parameters on the GUI tick.
// Closing the frame hides it and turns "Open UI" off; the module deletes it.
//
// Changed ids are marked lock-free from any thread and taken on the tick,
// so none is lost however busy the window is.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VSTWindowFrame : public PluginWindowFrame<VSTGUIBase>,
                       public SyncSourceListener,
                       public NameChangeListener,
                       public MIDIParamsSourceLifeListener,
                       public ControlListener {
public:
    enum Id {
        FrameId = 199,
        RandomId = 200,
        ProgramRenameId = 201,
        LockId = 202,
        ParamsId = 203,
        MutateId = 204,
        SyncId = 205,
        SyncLabelId = 206,
        ProgramChoiceId = 9999,
        LoadId = 10000,
        SaveId = 10001,
        RenameId = 10002,
        LearnId = 10003,
        ModeId = 10004,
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
    void parameterUpdated(Parameter* parameter) override;

    // Listeners
    void sourceAdded(SyncSource* source) override;
    void sourceRemoved(SyncSource* source) override;
    void nameChanged(NamedObject* object, const std::string& formerName, const std::string& newName) override;
    void sourceDestroyed() override;
    Parameter* getControlParameter(int controlId) override;

    NodletVST* getModule() const { return module_; }
    Choice* getProgramChoice() const { return programChoice_; }
    Choice* getModeChoice() const { return modeChoice_; }
    Choice* getSyncChoice() const { return syncChoice_; }
    StaticText* getSyncLabel() const { return syncLabel_; }
    PToggleButton* getLearnButton() const { return learnButton_; }
    PToolBar* getPluginBar() const { return pluginBar_; }
    PToolBar* getModuleBar() const { return moduleBar_; }
    const MIDILearnSession& learn() const { return learn_; }
    // Learning from the source (the start dialogs answered; also for tests).
    void learnFrom(MIDIParamsSource* source, int ccType);
    void stopLearning();
    // The row actions by control id (also for tests, which press them).
    void onCommand(wxCommandEvent& event);

protected:
    VSTWindowFrame(NodletVST* module, wxWindow* parent, const wxPoint& position, const wxSize& size, long style,
                   int pluginBarId, int moduleBarId);

    // The frame's window style: caption, menus, close and minimise boxes,
    // no task-bar entry, clipped children; floating on the parent when
    // "Application.floatOnparent" is 1.
    static long frameStyle(wxWindow* parent);
    // A frame without a usable rectangle is centred over the parent.
    void centreByDefault() override;
    // The common tail of every control that sets a module parameter: learn
    // target while learning, then the module and its links are told.
    void commit(Parameter* parameter);
    virtual void refitBars();
    // The window's own refresh of module parameter ids (>= 0) on the tick.
    virtual void refreshModuleParameters(const std::set<int>&) {}
    // Learn starts and ends (the editor window hands the plug-in's own
    // moves to learn as well).
    virtual void learningChanged(bool) {}

    NodletVST* module_;
    wxFlexGridSizer* mainSizer_ = nullptr;
    // Set once destruction begins; read by parameterChanged on any thread.
    std::atomic<bool> closing_{false};

private:
    void buildPluginBar(int id);
    void buildModuleBar(int id);
    void fillSyncChoice();
    void refreshBuiltIn(int id);
    void startLearning();
    void onClose(wxCloseEvent& event);
    void onMove(wxMoveEvent& event);
    void loadOrSave(bool save);

    ChangedParameterIds changedIds_;
    MIDILearnSession learn_;
    PToolBar* pluginBar_ = nullptr;
    PToolBar* moduleBar_ = nullptr;
    Choice* programChoice_ = nullptr;
    PButton* programRenameButton_ = nullptr;
    PToggleButton* learnButton_ = nullptr;
    Choice* modeChoice_ = nullptr;
    Choice* syncChoice_ = nullptr;
    StaticText* syncLabel_ = nullptr;
    SyncSourceList syncList_{nullptr, nullptr};
    wxWindow* parent_ = nullptr;
    bool firstProgramPending_ = true;
    bool listenersRegistered_ = false;
};

} // namespace tarvik
