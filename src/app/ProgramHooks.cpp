/*
 * Builds a list of the program's callback hooks, each with its state or the reason it is not
 * checked, and logs those left unaccounted for. A few rows are read from the running application,
 * its instance and its main window; the others are fixed text that looks at no object. Four
 * helpers append to one vector, which list() returns and logUnset() walks. The fixed rows are
 * plain strings, so renaming a class or member elsewhere does not change them: they have to be
 * edited here by hand.
 */
#include "app/ProgramHooks.h"

#include "app/NodletApp.h"
#include "app/mainwindow/MainWindowCommands.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "engine/NodletInstance.h"
#include "util/Log.h"

#include <initializer_list>

namespace tarvik {
namespace {

using Hook = ProgramHooks::Hook;

// Makes a row whose state was really looked at: the first flag says so and the second carries the
// result. The reason stays empty, so an unset hook has no text to excuse it.
Hook checked(const char* name, bool set)
{
    return Hook{name, true, set, ""};
}

// A hook of the main window's objects: checked while it is built.
Hook ofWindow(const char* name, const NodletMainWindow* window, bool set)
{
    // The caller has already worked out set by the time this test runs, so its expression must
    // cope with a null window by itself.
    if (window)
        return checked(name, set);
    // Without a window the value of set is dropped, and the row carries a reason in place of a
    // result.
    return Hook{name, false, false, "set when the main window is built (a start without windows builds none)"};
}

// Hooks of one class with one reason.
void named(std::vector<Hook>& out, const char* owner, std::initializer_list<const char*> members, const char* reason)
{
    // Adds one row for each member, all with the same reason: owner "NodletAU" with member
    // "factoryProc_" becomes "NodletAU::factoryProc_". A member "*" is not expanded; it gives the
    // single row "AEffect::*", which stands for the whole record. Both flags are false because
    // nothing is looked at here.
    for (const char* member : members)
        out.push_back(Hook{std::string(owner) + "::" + member, false, false, reason});
}

// The hooks of the objects the start-up builds, as the running program holds them.
void listChecked(const NodletApp& app, std::vector<Hook>& out)
{
    // May be null, so each use below tests it first. With no instance, the next two rows come out
    // as checked and not set, while the window rows take their reason.
    NodletInstance* instance = NodletApp::instance();
    out.push_back(checked("InstanceServices::makeCommandProcessor", instance && instance->getCommandProcessor()));
    // The test is for the object the hook should have produced, not for the hook itself: a
    // document that exists shows that something made it.
    out.push_back(checked("InstanceServices::makeDocument", instance && instance->getDocument()));
    // The start without windows shows no alerts and builds no main window.
    auto* window = instance ? dynamic_cast<NodletMainWindow*>(instance->getMainWindowLink()) : nullptr;
    // The messages object belongs to the application and can be asked without a window; its answer
    // counts only when there is one.
    out.push_back(ofWindow("UserMessages::presenter_", window, app.messages.hasPresenter()));
    out.push_back(ofWindow("UserMessages::deferrer_", window, app.messages.hasDeferrer()));
    // The window is tested inside the argument because arguments are evaluated before ofWindow is
    // entered; without that test a start without windows would dereference null here.
    out.push_back(ofWindow("MainWindowParts::showAbout", window, window && window->parts().showAbout));
    out.push_back(ofWindow("MainWindowCommands::askFindText", window, window && window->commands().askFindText));
}

// Hooks that are records of another library's interface, filled from what
// it exports or answers, or handed to it where they are made.
void listForeignRecords(std::vector<Hook>& out)
{
    named(out, "EntryPoints", {"*"},
          "the ReWire mixer library's and the RUVO library's entry points, found in the library when it is loaded");
    named(out, "AEffect", {"*"}, "a VST 2.x plug-in's own functions, given by its entry point");
    // Seven members share one reason and give seven rows, from "NodletVST::entryProc" to
    // "NodletVST::processDoubleReplacingFn". The same class has a further row in listOptional,
    // because its learn listener is set on another occasion.
    named(out, "NodletVST",
          {"entryProc", "dispatcherFn", "getParameterFn", "setParameterFn", "processFn", "processReplacingFn",
           "processDoubleReplacingFn"},
          "the plug-in's own entry point and functions, taken from its library and its AEffect by the load");
    named(out, "NodletAU", {"factoryProc_"}, "the unit's factory, taken from its component's library by the load");
    named(out, "NodletPlug", {"newInstanceFn", "deleteInstanceFn"},
          "the SDK plug-in's own functions, taken from its library by the load");
    named(out, "NodletSDKInstance", {"*"}, "an SDK plug-in's own functions, given by its library");
    named(out, "NodletSDKHostRecord", {"*"}, "the host's record given to every SDK plug-in it makes");
    named(out, "ExampleType", {"*"}, "the table of the SDK example plug-ins, in their own library");
    named(out, "PAUUnitProcs", {"*"}, "a unit's own functions, given by its factory");
    named(out, "PAUHostProcs", {"*"}, "the unit layer's record of the host's functions, given to every unit it opens");
    named(out, "PAUHostCallbacks", {"*"}, "the transport callbacks NodletAU hands to its unit as a property");
    named(out, "PAUMIDIOutputCallback", {"*"}, "the MIDI output callback NodletAU hands to its unit as a property");
    named(out, "PAURenderCallback", {"*"}, "the input callback NodletAU hands to its unit as a property");
    named(out, "PAUSpeechChannel", {"*"}, "the speech unit's entry points, taken from its shared object");
    named(out, "trv_ah_server_t", {"*"}, "the link server's callbacks, arguments of its start");
}

// Hooks that every construction or registration gives: constructor
// arguments, rows of tables and records the caller fills.
void listGiven(std::vector<Hook>& out)
{
    // Shared by the rows whose member is simply passed in at construction. Rows that differ in
    // some way, such as having a default, spell out their own reason.
    constexpr const char* kArgument = "a constructor argument, given wherever the object is made";
    named(out, "DownloadJob", {"listener_"}, kArgument);
    named(out, "EditGroupCommand", {"asker_"}, kArgument);
    named(out, "GroupSelectionCommand", {"asker_"}, kArgument);
    named(out, "AudioFileChoices", {"added_", "removed_"}, kArgument);
    named(out, "DisplayGraphCanvas", {"held_"}, kArgument);
    named(out, "MIDILearnSession", {"listener_", "status_"}, kArgument);
    named(out, "ToolkitFileChooser", {"parent_"}, kArgument);
    named(out, "ToolkitQuestions", {"parent_"}, kArgument);
    named(out, "PAUEventListener", {"proc_"}, kArgument);
    named(out, "BlockBarrier", {"work_", "measureClock_"}, "given by each block run, and the host clock by default");
    named(out, "WhileWaiting", {"work_"}, kArgument);
    named(out, "BasicNodletsFactory", {"lookup_"}, kArgument);
    named(out, "SDKPluginFormat", {"scanProbe_"}, "a constructor argument; without one the probe runs in nodlet-probe");
    named(out, "Config", {"prober"}, "VST3Format's configuration: the program's probes in nodlet-probe by default");
    named(out, "CanvasPaintState", {"clock_"}, "a constructor argument (the host clock in the canvas)");
    named(out, "GuiIdleList", {"clock_"}, "the host clock unless a test hands in its own");
    named(out, "HostGUITimer", {"clock_"}, "the host clock unless a test hands in its own (setup)");
    named(out, "XMLSerializer", {"progress_"}, "the shown progress dialog of a patch load with many modules");
    named(out, "ScanPass", {"progress_"}, "the shown progress dialog of a plug-in scan");
    named(out, "JackStream", {"callback_"}, "the audio device's block callback, an argument of the stream's open");
    named(out, "PMIDIAlsa", {"notify_"}, "the MIDI driver's hot-plug callback, an argument of the back end's start");
    named(out, "PMIDIInProcess", {"notify_"}, "the MIDI driver's hot-plug callback, an argument of the back end's start");
    named(out, "PPowerEvents", {"callback_"}, "the application's power callback, an argument of the watch's start");
    named(out, "DesktopRequests", {"openFiles_"}, "the main window's opener, an argument of listen at start-up");
    // Three classes hold a read callback under the same member name, so the owner in front is what
    // tells these rows apart.
    named(out, "Port", {"proc"}, "the read callback of a MIDI input port, given when the port is made");
    named(out, "Connection", {"proc"}, "the read callback of a MIDI input port, given when the port is made");
    named(out, "Endpoint", {"proc"}, "the read callback of a MIDI input port, given when the port is made");
    named(out, "RemoteMethod", {"take"}, "declared with the remote method by each module type's constructor");
    named(out, "Declaration", {"reaction_"}, "declared with the parameter by each module type's constructor");
    named(out, "Row", {"creator"}, "each row of a family's table of types names its constructor (TypeRow.h)");
    named(out, "Registered", {"release"}, "given with the factory it releases when the registry adds one");
    named(out, "FactorySource", {"make", "release", "aliases"},
          "filled by the program's set-up of the registry (the seam \"Factory sources\")");
    named(out, "FactoryDeviceSource", {"devices", "make"},
          "filled by the program's set-up of the registry (the seam \"Factory sources\")");
    named(out, "FactorySetup", {"takeQueuedMIDIChanges"},
          "filled by the program's set-up of the registry (the seam \"Factory sources\")");
    named(out, "PluginHost", {"probe", "source"}, "each format's line in PluginHosts.cpp");
    named(out, "OSCCallbackNode", {"callback"}, "given with the OSC address when it is registered");
    named(out, "ModuleMethod", {"callback"}, "the module's OSC callback, given when its method is registered");
    named(out, "FileLoopInfoLimits", {"frameCountOf"}, "an argument record: the looper passes the media pool's count");
    named(out, "MenuBarOptions", {"reWireDeviceCount"}, "an argument record: the main window passes the mixer's count");
    // These names mirror the fields of the record by hand; a callback added to PrefServices gets
    // no row until it is also named here.
    named(out, "PrefServices",
          {"deviceAcceptsRate", "postConfigChanged", "rebuildFactory", "resetDSP", "setManualPluginResize",
           "setPreventIdleSleep", "showMessage"},
          "an argument record: PrefServices::forOpenPatch fills it for the running program");
    named(out, "Answers", {"colour", "groupFilePath", "groupSettings", "keepMediaPool", "polyphony", "showError"},
          "the canvas actions' dialogs: PatchbayActions::dialogs gives the real ones");
}

// Hooks set while something is under way, and injection points of tests
// with a working default.
void listOptional(std::vector<Hook>& out)
{
    // Being null is the normal state for these, so they are listed with a reason and not checked;
    // a check would report them whenever no learn is under way.
    constexpr const char* kLearn = "set by the module's window while MIDI learn is armed, null otherwise";
    named(out, "NodletVST", {"learnListener"}, kLearn);
    named(out, "NodletAU", {"learnCallback_"}, kLearn);
    named(out, "NodletVST3", {"parameterUpdateCallback_"}, kLearn);
    named(out, "ContainedGUI", {"parameterUpdateCallback"}, kLearn);
    constexpr const char* kControl = "set by the panel that lays the control out when it follows its changes";
    // Gives five rows, "CheckBox::listener" to "ChangeableStaticText::listener". Another control
    // with such a listener needs only its name added to this list.
    for (const char* control : {"CheckBox", "Choice", "PKnob", "Slider", "ChangeableStaticText"})
        named(out, control, {"listener"}, kControl);
    named(out, "SyncSource", {"ownListener_"}, "set where a module is both a sync source and a follower (the hosts)");
    named(out, "NodletMainWindow", {"questionHook", "fileDialogHook"},
          "a test's answers; without them the toolkit's dialogs ask the user");
    named(out, "PrefDialog", {"flush"}, "a test's stand-in; the settings store's flush by default");
    named(out, "UIPane", {"chooseArchives"}, "a test's stand-in; the file dialog by default");
    named(out, "CurveView", {"destroyed"}, "a test watches the view end; the program's frame owns its view");
    // This class also has a row for clock_ in listGiven: rows are sorted by how a hook gets its
    // value, so one class can appear in more than one helper.
    named(out, "GuiIdleList", {"leadingListener_"}, "no part of the program leads an idle list's listeners");
}

} // namespace

// Builds the list anew on each call, so the checked rows show the state at that moment. A call
// made before the main window is linked to the instance gives the window hooks as not checked, and
// a later call can give them a real result.
std::vector<Hook> ProgramHooks::list(const NodletApp& app)
{
    // The checked rows come first, followed by the fixed ones in the order of the calls.
    std::vector<Hook> hooks;
    listChecked(app, hooks);
    listForeignRecords(hooks);
    listGiven(hooks);
    listOptional(hooks);
    return hooks;
}

// Writes one error line for each hook that is not accounted for and changes nothing else, so
// start-up goes on whatever it finds.
void ProgramHooks::logUnset(const NodletApp& app)
{
    // The loop keeps the returned vector alive until it ends, so the references into it stay
    // valid.
    for (const Hook& hook : list(app))
        if (!hook.accounted())
            Log::error("program hook %s is not set", hook.name.c_str());
}

} // namespace tarvik
