/*
 * Replaces the services around a patch instance with fakes that write their calls as text into a
 * CallLog. Fakes given the same log share one sequence, so a test can check order across them,
 * such as "stop" before "unregister". Public fields set what a fake answers or hold what it was
 * last given, and callbacks let a test act in the middle of a call. The log is held by reference
 * and must outlive every fake using it.
 */
#pragma once
#include "engine/services/CanvasLink.h"
#include "engine/services/CommandProcessor.h"
#include "model/context/DSPInfo.h"
#include "engine/services/DeviceControl.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "engine/services/MainWindowLink.h"
#include "model/context/NodletContext.h"
#include "engine/NodletInstance.h"
#include "engine/services/PatchDocument.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvik::test {

// Shared log of what the fakes were asked to do, in order.
using CallLog = std::vector<std::string>;

// A module that records the engine's calls and the settings it held then.
class ProbeNodlet : public Nodlet, public FFTSyncListener {
public:
    // The tag opens each log entry and is also the instance name, so probes sharing a log need
    // different tags. Tag "a" logs "a config k=v" for key k and value v.
    ProbeNodlet(CallLog& log, std::string tag) : log_(log), tag_(std::move(tag))
    {
        declare("com.tarvik.test.Probe", "Probe");
        setChannels(SignalSample, 1, 1);
        setInstanceName(tag_);
    }
    void process() override {}
    void initialize() override
    {
        // Read only here, so a test must set listensToHops before the module is initialized.
        if (listensToHops)
            getContext()->addFFTSyncListener(this);
    }
    void preDSPInfoChanged() override
    {
        // Keeps the pointer held at the time of the call, not a copy of the settings; a test can
        // compare it with the pointer in force afterwards.
        preSettings = getDSPInfo();
        log_.push_back(tag_ + " pre");
    }
    void dspInfoChanged() override { log_.push_back(tag_ + " reset"); }
    void offlineChanged() override { log_.push_back(tag_ + " offline"); }
    void configChanged(const std::string& key, const std::string& value) override
    {
        log_.push_back(tag_ + " config " + key + "=" + value);
    }
    bool executeCommand(const std::string& name, const std::string& argument) override
    {
        log_.push_back(tag_ + " command " + name + "(" + argument + ")");
        // The command is logged but reported as not handled.
        return false;
    }
    void showGUI(WindowHandle*) override { log_.push_back(tag_ + " show"); }
    void hideGUI() override { log_.push_back(tag_ + " hide"); }
    // Hops are counted and left out of the log, so they do not disturb the order of the other
    // entries.
    void fftTick(uint64_t) override { ++hops; }

    bool listensToHops = false;
    DSPInfo* preSettings = nullptr;
    int hops = 0;

private:
    CallLog& log_;
    std::string tag_;
};

// A group stand-in: children in order, optional pin modules, "Read Only".
class FakeGroup : public Nodlet, public GroupAccess {
public:
    FakeGroup()
    {
        declare("com.tarvik.test.Group", "Group");
    }
    void process() override {}
    Nodlet* asGroupNodlet() override { return this; }
    // Appends to the list without clearing it, and leaves out the pin modules, which have getters
    // of their own.
    void getChildren(std::vector<Nodlet*>& out) override { out.insert(out.end(), children.begin(), children.end()); }
    Nodlet* getInputPinModule() override { return inputPin; }
    Nodlet* getOutputPinModule() override { return outputPin; }
    bool isReadOnly() override { return readOnly; }
    void resetGroupDSPInfo(DSPInfo* dsp) override
    {
        // The group takes the new settings first, then its children in order, then the pins. A pin
        // module also placed in children would be reset twice.
        resetDSPInfo(dsp);
        for (Nodlet* child : children)
            child->resetDSPInfo(dsp);
        if (inputPin)
            inputPin->resetDSPInfo(dsp);
        if (outputPin)
            outputPin->resetDSPInfo(dsp);
    }
    void addGroupListener(NodletGroupListener*) override {}

    // Plain pointers that the group does not delete; the test keeps the modules alive.
    std::vector<Nodlet*> children;
    Nodlet* inputPin = nullptr;
    Nodlet* outputPin = nullptr;
    bool readOnly = false;
};

// Imitates the visible effects of opening and saving on the instance, namely the loading state,
// the modified flag and the path, without touching any file.
class FakeDocument : public PatchDocument {
public:
    FakeDocument(CallLog& log, NodletInstance& instance) : log_(log), instance_(instance) {}
    GroupAccess* getRootGroup() override { return root; }
    std::string getPath() override { return path; }
    bool openDocument(const std::string& p, const std::string* name) override
    {
        // Opening "a" under the name "b" logs "open a as b" and leaves path at "b"; without a
        // name, path becomes "a".
        log_.push_back("open " + p + (name ? " as " + *name : std::string()));
        instance_.setLoading(1);
        // The callback runs while the instance counts as loading, and before openSucceeds is read,
        // so it can still decide the outcome.
        if (onOpen)
            onOpen(p);
        // Loading ends before the result is checked, so a failed open does not leave the instance
        // in that state. Only path keeps its old value then.
        instance_.setLoading(0);
        if (!openSucceeds)
            return false;
        path = name ? *name : p;
        return true;
    }
    bool saveDocument(const std::string& p, const ScreenRect* rect, bool remember, bool clearModified) override
    {
        // The words appear in a fixed order: a rectangle, remember and clearModified together give
        // "save rect remember clear", none of them gives "save keep".
        log_.push_back("save " + std::string(rect ? "rect " : "") + (remember ? "remember " : "") +
                       (clearModified ? "clear" : "keep"));
        savedPath = p;
        if (clearModified)
            instance_.setModifiedFlag(0);
        // saveSucceeds sets the answer only; savedPath has been recorded by then in either case.
        return saveSucceeds;
    }
    std::string getDefaultLayoutPath(bool) override { return "/app/default.nodlet"; }

    GroupAccess* root = nullptr;
    std::string path = "Untitled";
    std::string savedPath;
    bool openSucceeds = true;
    bool saveSucceeds = true;
    std::function<void(const std::string&)> onOpen;

private:
    CallLog& log_;
    NodletInstance& instance_;
};

// Writes submitted commands down without carrying them out, so the patch stays unchanged. The
// accelerator text goes to its own field, not to the log.
class FakeCommands : public CommandProcessor {
public:
    explicit FakeCommands(CallLog& log) : log_(log) {}
    void setRedoAccelerator(const std::string& text) override { accelerator = text; }
    void submitChangeGroup(Nodlet* from, Nodlet* to) override
    {
        // Either group may be null and is then written as "-".
        log_.push_back("changeGroup " + (from ? from->getName() : "-") + " -> " + (to ? to->getName() : "-"));
    }
    void submitReplaceNodlet(Nodlet* group, Nodlet* module, const std::string& typeId) override
    {
        // Unlike in submitChangeGroup, both pointers are used unchecked and must not be null.
        log_.push_back("replace " + module->getName() + " in " + group->getName() + " by " + typeId);
    }
    std::string accelerator;

private:
    CallLog& log_;
};

// Keeps a single playing flag for all instances; the instance argument is ignored throughout.
class FakeDevices : public DeviceControl {
public:
    explicit FakeDevices(CallLog& log) : log_(log) {}
    void registerInstance(NodletInstance*) override { log_.push_back("register"); }
    void unregisterInstance(NodletInstance*) override { log_.push_back("unregister"); }
    bool isPlaying(NodletInstance*, bool) override { return playing; }
    bool playStop(NodletInstance*, bool play) override
    {
        // Every request is logged, but the answer is true only when the state changes: "stop"
        // while already stopped adds an entry and returns false.
        log_.push_back(play ? "play" : "stop");
        bool changed = playing != play;
        playing = play;
        return changed;
    }
    void resetProcessCount(NodletInstance*) override { log_.push_back("resetCount"); }
    void addMIDIDevice(int n) override { log_.push_back("midi+ " + std::to_string(n)); }
    void removeMIDIDevice(int n) override { log_.push_back("midi- " + std::to_string(n)); }
    void renameMIDIDevice(int n, const std::string& name) override
    {
        log_.push_back("midi~ " + std::to_string(n) + " " + name);
    }
    void audioSettingsChanged(int rate, int block) override
    {
        log_.push_back("audio " + std::to_string(rate) + "/" + std::to_string(block));
    }
    bool playing = false;

private:
    CallLog& log_;
};

class FakeMessenger : public UserMessenger {
public:
    explicit FakeMessenger(CallLog& log) : log_(log) {}
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        log_.push_back("message " + text);
        return true;
    }
    void showAlert(const std::string& message, const std::string& caption, Kind) override
    {
        log_.push_back("alert [" + caption + "] " + message);
        // Runs after the alert is logged and before showAlert returns, so a test can call back
        // into the engine as if the alert were still open. Entries made there follow the alert's.
        if (duringAlert)
            duringAlert();
    }
    std::function<void()> duringAlert;

private:
    CallLog& log_;
};

class FakeCanvas : public CanvasLink {
public:
    explicit FakeCanvas(CallLog& log) : log_(log) {}
    Nodlet* getShownGroup() override { return shown; }
    bool showsParentOf(Nodlet* module) override
    {
        // With shownChildren null the answer is false for every module; otherwise the pointer is
        // looked up in the test's own list.
        return shownChildren && std::find(shownChildren->begin(), shownChildren->end(), module) != shownChildren->end();
    }
    void rebuildNodlet(Nodlet* m, int a, int b, int c, int d) override
    {
        // The four numbers are joined without separators, so 1, 0, 0, 1 ends the entry with
        // "1001".
        log_.push_back("rebuild " + m->getName() + " " + std::to_string(a) + std::to_string(b) +
                       std::to_string(c) + std::to_string(d));
    }
    Nodlet* shown = nullptr;
    std::vector<Nodlet*>* shownChildren = nullptr;

private:
    CallLog& log_;
};

class FakeMainWindow : public MainWindowLink {
public:
    explicit FakeMainWindow(CallLog& log) : log_(log) {}
    void onPlayKey() override { log_.push_back("playKey"); }
    bool onClose(bool canVeto) override
    {
        log_.push_back(canVeto ? "close (veto allowed)" : "close");
        // The answer is false whether or not a veto was allowed; the log entry tells the two cases
        // apart.
        return false;
    }
    WindowHandle* getWindowHandle() override { return nullptr; }
    void getScreenRect(int& x, int& y, int& w, int& h) override
    {
        // Four different values, so a swapped coordinate shows up in a test.
        x = 1;
        y = 2;
        w = 3;
        h = 4;
    }
    void openFile(const std::string&) override {}
    void importFile(const std::string&) override {}
    void saveFile(const std::string&, bool) override {}
    void togglePlay() override {}
    void checkOfflineCapable(bool) override {}

private:
    CallLog& log_;
};

} // namespace tarvik::test
