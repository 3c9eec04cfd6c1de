#include "app/ProgramSeams.h"

#include "app/NodletApp.h"
#include "app/mainwindow/ProblemStatusLine.h"
#include "devices/audio/AudioDevice.h"
#include "devices/manager/DeviceManager.h"
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/rewire/ReWireManager.h"
#include "devices/slave/SlaveDevice.h"
#include "document/MIDIFeedbackRouting.h"
#include "document/MediaPoolAccess.h"
#include "document/OSCRouting.h"
#include "document/PolyphonyAdapters.h"
#include "document/PresetFileStore.h"
#include "document/ProgressListener.h"
#include "document/UserQuestions.h"
#include "document/media/MediaPool.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/WxClipboard.h"
#include "engine/services/DeviceControl.h"
#include "engine/services/MediaFiles.h"
#include "files/media/MediaFile.h"
#include "hosts/au/NodletAU.h"
#include "hosts/common/PluginEventLoop.h"
#include "hosts/common/PluginFileChooser.h"
#include "hosts/common/ProblemReporter.h"
#include "hosts/vst2/VSTGUIBase.h"
#include "hosts/vst3/VST3EditorWindow.h"
#include "model/context/GUIContainer.h"
#include "model/context/GroupAccess.h"
#include "model/context/MonitorWindow.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterSource.h"
#include "model/presets/PresetFiles.h"
#include "model/registry/Factory.h"
#include "model/registry/UnknownNodlet.h"
#include "modules/PatchRouting.h"
#include "modules/adapters/PolyphonicAdapters.h"
#include "modules/math/NodletFunction.h"
#include "osc/OSCDeviceSettings.h"
#include "osc/client/OSCClient.h"
#include "osc/server/OSCServer.h"
#include "platform/hid/PEvdevSystem.h"
#include "platform/hid/PHIDSystem.h"
#include "platform/keys/KeyPoster.h"
#include "platform/midi/PMIDIAlsa.h"
#include "platform/midi/PMIDIBackend.h"
#include "util/EmptySeams.h"
#include "util/Log.h"
#include "widgets/GuiSetup.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterMenuActions.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/plugins/common/ToolkitEventLoop.h"
#include "widgets/progress/DialogProgress.h"
#include "widgets/questions/ToolkitFileChooser.h"
#include "widgets/questions/ToolkitQuestions.h"

#include <memory>

namespace tarvik {

namespace {

bool seamsOfWindows = false;
// What install() put in the seams it fills without an object of its own to
// compare with.
const NodletGroupAccess* installedGroupAccess = nullptr;
// The back ends the program keeps while they are installed (their seams
// leave ownership with the caller).
std::unique_ptr<PMIDIAlsa> programMIDIBackend;
std::unique_ptr<XTestKeyPoster> programKeyPoster;

using Seam = ProgramSeams::Seam;

// A seam of an object: what it holds and the program's own.
Seam owned(const char* name, const void* holds, const void* own)
{
    return Seam{name, holds, own};
}

// A seam of a function (or of an object the program keeps out of reach):
// filled or not, and whether what it holds is the program's own.
Seam filled(const char* name, bool isFilled, bool isOwn = true)
{
    static const char kFilled = 0;
    return Seam{name, isFilled ? &kFilled : nullptr, isOwn ? &kFilled : nullptr};
}

bool factorySourcesFilled()
{
    if (!Factory::existing())
        return false;
    const FactorySetup& setup = Factory::setup();
    return setup.builtin.make && !setup.pluginHosts.empty() && setup.audioDevices.make && setup.midiDevices.make &&
           setup.takeQueuedMIDIChanges && setup.rewireDevices.make && setup.slaveDevices.make && setup.groups.make;
}

// The seams of the core, filled in both start-ups.
void listCoreSeams(const NodletApp& app, std::vector<Seam>& out)
{
    out.push_back(owned("UserMessenger", UserMessenger::installed(), &app.messages));
    PresetFiles* presets = PresetFiles::installed();
    out.push_back(owned("PresetFiles", presets, dynamic_cast<PresetFileStore*>(presets)));
    out.push_back(owned("NodletGroupAccess", NodletGroupAccess::installed(), installedGroupAccess));
    out.push_back(filled("GroupAccess parent lookup", GroupAccess::parentLookupInstalled() != nullptr));
    PolyphonyAdapters* adapters = PolyphonyAdapters::installed();
    out.push_back(owned("PolyphonyAdapters", adapters, dynamic_cast<PolyphonicAdapters*>(adapters)));
    MediaPool* pool = MediaPool::existing();
    out.push_back(owned("MediaPoolAccess", MediaPoolAccess::installed(), static_cast<MediaPoolAccess*>(pool)));
    out.push_back(filled("MediaFiles", MediaFiles::installed() != nullptr, pool != nullptr));
    out.push_back(filled("MediaFile name lookup", MediaFile::installedNameLookup() != nullptr, pool != nullptr));
    DeviceManager* devices = DeviceManager::existing();
    out.push_back(owned("DeviceControl", DeviceControl::installed(), static_cast<DeviceControl*>(devices)));
    out.push_back(owned("UnknownNodlet missing MIDI devices", UnknownNodlet::missingMIDIDevices(),
                        static_cast<MissingMIDIDevices*>(devices)));
    out.push_back(filled("OSCDeviceSettings", OSCDeviceSettings::installed() != nullptr));
    out.push_back(filled("AudioDevice rate announcer", AudioDevice::installedRateAnnouncer() != nullptr));
    out.push_back(owned("ParameterPool OSC listener", ParameterPool::getOSCListener(),
                        static_cast<OSCRegistrationListener*>(OSCServer::existing())));
    // The OSC client exists from its first use on.
    if (OSCClient::existing())
        out.push_back(filled("ParameterSource OSC reporter", ParameterSource::getOSCReporter() != nullptr));
    out.push_back(filled("Factory sources", factorySourcesFilled()));
    if (ReWireManager::existing())
        out.push_back(filled("ReWireDeviceFactory mixer side", ReWireDeviceFactory::hasMixerSide()));
    out.push_back(owned("PMIDIBackend", PMIDIBackend::chosen(), programMIDIBackend.get()));
    PHIDSystem* hid = PHIDSystem::installed();
    out.push_back(owned("PHIDSystem", hid, dynamic_cast<PEvdevSystem*>(hid)));
    out.push_back(owned("KeyPoster", KeyPoster::installed(), programKeyPoster.get()));
    const NodletFunction::LibraryLookup formulas = NodletFunction::libraryLookup();
    out.push_back(filled("NodletFunction formula library", formulas != nullptr,
                         formulas == &NodletFunction::builtinLibrary));
    out.push_back(owned("OSCRouting", OSCRouting::installed(), &programOSCRouting()));
    out.push_back(owned("MIDIFeedbackRouting", MIDIFeedbackRouting::installed(), &programMIDIFeedbackRouting()));
}

// The seams of the windows: the GUI libraries' set-up and the main window.
void listWindowSeams(const NodletApp& app, std::vector<Seam>& out)
{
    out.push_back(filled("GUIContainer window factory", GUIContainer::hasWindowFactory()));
    out.push_back(filled("GUIContainer generic panel factory", GUIContainer::hasGenericPanelFactory()));
    out.push_back(filled("NodletGUI display locator", NodletGUI::hasDisplayLocator()));
    out.push_back(filled("VSTWindowFactories generic", bool(VSTWindowFactories::generic())));
    out.push_back(filled("VSTWindowFactories editor", bool(VSTWindowFactories::editor())));
    out.push_back(filled("VST3EditorWindow factory", bool(VST3EditorWindow::factory())));
    out.push_back(filled("NodletAU window maker", NodletAU::windowMaker() != nullptr));
    const PluginEventLoop::Pass pass = PluginEventLoop::installed();
    out.push_back(filled("PluginEventLoop", pass != nullptr, pass == &ToolkitEventLoop::run));
    out.push_back(filled("MonitorWindow opener", MonitorWindow::hasOpener()));
    out.push_back(owned("ParameterMenu actions", ParameterMenu::installed(), &ParameterMenuActions::instance()));
    out.push_back(owned("ProgressListener", ProgressListener::installed(), &DialogProgress::instance()));
    out.push_back(filled("SlaveDevice waiter", SlaveDevice::hasWaiter()));
    Clipboard* clipboard = Clipboard::installed();
    out.push_back(owned("Clipboard", clipboard, dynamic_cast<WxClipboard*>(clipboard)));
    out.push_back(owned("TextBox paste item", TextBox::pasteMenuItem(), app.pasteMenuItem));
    // The dialogs the lower layers ask through, and the status line.
    UserQuestions* questions = UserQuestions::installed();
    out.push_back(owned("UserQuestions", questions, dynamic_cast<ToolkitQuestions*>(questions)));
    PluginFileChooser* chooser = PluginFileChooser::installed();
    out.push_back(owned("PluginFileChooser", chooser, dynamic_cast<ToolkitFileChooser*>(chooser)));
    const ProblemReporter::StatusSink sink = ProblemReporter::statusSink();
    out.push_back(filled("ProblemReporter status sink", sink != nullptr, sink == &ProblemStatusLine::show));
}

// The machine's services the program reaches through the platform layer
// (MIDI ports, input devices, synthetic keys) and the formula library. Key
// posting opens a display of its own, so a start without windows has it
// too; the clipboard is the toolkit's, only with the windows. A seam filled
// before start-up (a test's stand-in) keeps what it holds.
void installSystemSeams(bool withWindows)
{
    if (!PMIDIBackend::chosen()) {
        programMIDIBackend = std::make_unique<PMIDIAlsa>();
        PMIDIBackend::install(programMIDIBackend.get());
    }
    if (!PHIDSystem::installed())
        PHIDSystem::install(std::make_unique<PEvdevSystem>());
    if (!KeyPoster::installed()) {
        programKeyPoster = std::make_unique<XTestKeyPoster>();
        KeyPoster::install(programKeyPoster.get());
    }
    if (!NodletFunction::libraryLookup())
        NodletFunction::setLibraryLookup(&NodletFunction::builtinLibrary);
    if (withWindows && !Clipboard::installed())
        Clipboard::install(std::make_unique<WxClipboard>());
}

// Called after the device manager (and with it the MIDI driver) and the
// HID manager are gone, and after the instance: nothing uses these any
// more. A seam a test filled with its own since start-up keeps it.
void uninstallSystemSeams()
{
    if (dynamic_cast<WxClipboard*>(Clipboard::installed()))
        Clipboard::install(nullptr);
    if (NodletFunction::libraryLookup() == &NodletFunction::builtinLibrary)
        NodletFunction::setLibraryLookup(nullptr);
    if (KeyPoster::installed() == programKeyPoster.get())
        KeyPoster::install(nullptr);
    programKeyPoster.reset();
    if (dynamic_cast<PEvdevSystem*>(PHIDSystem::installed()))
        PHIDSystem::install(nullptr);
    if (PMIDIBackend::chosen() == programMIDIBackend.get())
        PMIDIBackend::install(nullptr);
    programMIDIBackend.reset();
}

} // namespace

void ProgramSeams::install(NodletApp&, bool withWindows)
{
    seamsOfWindows = withWindows;
    installSystemSeams(withWindows);
    // Module windows, plug-in windows, the parameter menu, progress
    // dialogs and the slave device's wait dialog.
    // The dialogs the patch loader and the plug-ins ask through, and the
    // status line shown plug-in problems go to.
    if (withWindows) {
        GuiSetup::init();
        NodletApp::installDialogSeams();
    }
    PresetFileStore::install();
    NodletGroup::installAccess();
    // A patch's OSC routes and MIDI feedback pairings, read and written.
    installPatchRouting();
    installedGroupAccess = NodletGroupAccess::installed();
    // From here on the core logs each empty seam it falls back on, once.
    EmptySeams::expectFilled(true);
}

void ProgramSeams::uninstall()
{
    EmptySeams::expectFilled(false);
    NodletApp::uninstallDialogSeams();
    uninstallPatchRouting();
    PresetFileStore::uninstall();
    uninstallSystemSeams();
}

std::vector<ProgramSeams::Seam> ProgramSeams::list(const NodletApp& app)
{
    std::vector<Seam> seams;
    listCoreSeams(app, seams);
    if (seamsOfWindows)
        listWindowSeams(app, seams);
    return seams;
}

void ProgramSeams::logEmpty(const NodletApp& app)
{
    for (const Seam& seam : list(app))
        if (!seam.holds)
            Log::error("program seam %s is empty", seam.name.c_str());
}

} // namespace tarvik
