/*
 * Takes the program from an environment and a command line to a running NodletInstance, with
 * windows (OnInit) or without (startHeadless). Both ways run startEarly, startServices and
 * startInstance in that order, since each step uses what the one before has set: folders and
 * options first, then log, devices and factories, then the instance and its document. A start that
 * cannot go on leaves through failStart. With windows, a GLib timer then drives the idle listeners
 * and the instance's own idle group. The current app and instance are kept in two file-wide
 * pointers that the static methods read.
 */
#include "app/NodletApp.h"


#include "app/AppFolders.h"
#include "app/ConsoleLogger.h"
#include "app/MessageWindow.h"
#include "app/ProgramHooks.h"
#include "app/ProgramInterfaces.h"
#include "app/ProgramSeams.h"
#include "app/SplashScreen.h"
#include "app/StartupTexts.h"
#include "app/SystemInfo.h"
#include "app/desktop/DesktopRequests.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDeviceFactory.h"
#include "devices/midi/MIDIDriver.h"
#include "devices/rewire/ReWireDeviceFactory.h"
#include "devices/rewire/ReWireManager.h"
#include "devices/slave/SlaveDevice.h"
#include "devices/slave/SlaveDeviceFactory.h"
#include "platform/link/LinkFiles.h"
#include "document/catalog/GroupFactory.h"
#include "editor/commands/history/EditHistory.h"
#include "document/NodletDocument.h"
#include "document/media/MediaPool.h"
#include "editor/canvas/Cable.h"
#include "engine/NodletInstance.h"
#include "engine/idle/GuiIdleList.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/services/CommandProcessor.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/stream/Streamer.h"
#include "hosts/PluginHosts.h"
#include "model/registry/Factory.h"
#include "model/tables/SharedTables.h"
#include "modules/Register.h"
#include "osc/OSCMonitor.h"
#include "osc/server/OSCServer.h"
#include "platform/bundle/PBundle.h"
#include "platform/folders/Folders.h"
#include "platform/folders/PStandardFolders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/ResourceFolders.h"
#include "widgets/skin/Skin.h"
#include "widgets/windows/FloatingFrames.h"

#include <glib.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fileconf.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tarvik {

namespace {

// Neither pointer owns its object. The destructor clears theApp, while theInstance is set by
// startInstance and forgotten by clearInstance, which deletes nothing.
NodletApp* theApp = nullptr;
NodletInstance* theInstance = nullptr;

// The formatted time has to fit 128 bytes with its terminator; localtime_r fills a local tm, so no
// static buffer is shared between threads.
std::string localTime(const char* format)
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

// The backing scale of the main display, which the main window's canvas
// takes.
double displayScale()
{
    // A scale of zero or less counts as 1.0, so the result is above zero for every display.
    // startInstance relies on that, as it uses -1.0 for "no display".
    const double scale = wxDisplay(0u).GetScaleFactor();
    return scale > 0.0 ? scale : 1.0;
}

void logDashes()
{
    Log::info("%s", StartupTexts::dashes(79).c_str());
}

} // namespace

// Moves the config, data and shared folders below one root by rewriting the environment. A root
// that is unset, empty or relative leaves the environment as it was. It runs in the constructor,
// before startEarly asks for the config folder.
void NodletApp::pointFoldersAtRoot()
{
    const char* root = std::getenv(kRootVariable);
    if (!root || root[0] != '/')
        return;
    const std::string base = root;
    for (const char* folder : {"config", "data", "shared"}) {
        // A folder that cannot be made does not stop the others, and the variables below are set
        // all the same.
        std::error_code ignored;
        std::filesystem::create_directories(base + "/" + folder, ignored);
    }
    // Our shared folder comes first; the system's data folders stay behind
    // it, since the toolkit finds its icons and file types there.
    const char* former = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset, and the standard's default list takes its place.
    const std::string system = former && former[0] ? former : "/usr/local/share:/usr/share";
    const std::string shared = base + "/shared";
    std::string dataDirs = shared;
    size_t start = 0;
    // Splits at colons and drops empty entries. "/x::/y" (6 characters) gives "/x" at 0 to 2, an
    // empty entry at 3, and "/y" at 4 to 6; start is then 7 and the loop ends. Where no colon is
    // left, find gives npos and min turns it into the end of the string.
    while (start <= system.size()) {
        const size_t end = std::min(system.find(':', start), system.size());
        const std::string entry = system.substr(start, end - start);
        // Our own folder is skipped because it already heads the list; a process that inherits
        // this environment would otherwise add it once more.
        if (!entry.empty() && entry != shared)
            dataDirs += ":" + entry;
        start = end + 1;
    }
    // The last argument, 1, replaces values that are already set. setenv must not run while
    // another thread reads the environment, one more reason to keep this early.
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
    setenv("NODLET_PREFERENCES_DIR", (base + "/config").c_str(), 1);
}

// The order matters: messages are installed before the steps that follow, and the folders are
// redirected before anything here looks them up.
NodletApp::NodletApp() : commandLine()
{
    theApp = this;
    std::atexit(&NodletApp::atExitGuard);
    UserMessenger::install(&messages);
    SetAppName("Nodlet");
    pointFoldersAtRoot();
    if (std::getenv("NODLET_DEBUG_LOG"))
        Log::setDebugEnabled(true);
    // Both numbers are kept in members until startEarly prints them in the log's banner.
    SystemInfo::raiseOpenFileLimit(openFilesRequested, openFilesActual);
    FloatingFrames::attach(*this, floatingFrames);
}

// Each global is cleared only if it still refers to this object, so an app or a messenger put in
// its place since then stays. Without the first check's reset, the messenger would point at a
// destroyed member.
NodletApp::~NodletApp()
{
    if (UserMessenger::installed() == &messages)
        UserMessenger::install(nullptr);
    if (theApp == this)
        theApp = nullptr;
    FloatingFrames::detach();
}

NodletApp* NodletApp::current()
{
    return theApp;
}

// The nominal rate, not a measured one: a tick of 0.05 s would give 20. It is 0 as long as no tick
// source exists, as in a headless start.
double NodletApp::guiTicksPerSecond() const
{
    return guiTickSource_ != 0 ? 1.0 / HostGUITimer::kTickSeconds : 0.0;
}

NodletInstance* NodletApp::instance()
{
    return theInstance;
}

// Forgets the instance without deleting it; from then on onGuiTick leaves out the instance's idle
// group.
void NodletApp::clearInstance()
{
    theInstance = nullptr;
}

// Runs in a fixed order: the config store before the first setting is written, the user folders
// before the log that lies in one of them, the log before the command line whose errors go to it.
void NodletApp::startEarly(int argc, char** argv)
{
    const std::string configFolder = PUserConfigFolder();
    if (!configFolder.empty()) {
        // Makes missing parent folders too, open to the owner alone (0700).
        wxFileName::Mkdir(wxString::FromUTF8(configFolder), 0700, wxPATH_MKDIR_FULL);
        // Set hands back the former config object, which the caller has to delete; deleting null
        // does nothing when there was none.
        delete wxConfigBase::Set(new wxFileConfig("NodletWX", "Tarvik",
                                                   wxString::FromUTF8(configFolder + "/com.tarvik.nodletwx"),
                                                   wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    }
    PBundle::loadSideCar();
    const std::string bundle = PBundle::main()->folder();
    struct statvfs volume{};
    // A volume whose state cannot be read counts as writable. When true, the user is warned below
    // and no ReWire device is installed from it.
    bundleReadOnly = !bundle.empty() && statvfs(bundle.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
    resourcesDir = ResourceFolders::resourcesFolder();
    // The base folder is the program's own: the device library starts
    // "<base>/Nodlet64", the module bundles lie in "<base>/plugins".
    writeConfigStringValue("Application.baseDir", bundle.empty() ? resourcesDir : bundle);
    writeConfigIntValue("ReWireDevice.ReWireMixedArch", 1);

    appFolders = {};
    for (int domain = 0; domain < 3; ++domain)
        AppFolders::createUserFolders(domain, appFolders);
    ResourceFolders::setApplicationFolders(appFolders);

    const std::string logPath = ConsoleLogger::pathFor(appFolders[0]);
    // The logger does not exist yet, so this line goes straight to standard output.
    if (appFolders[0].empty()) {
        fputs("log location fallback\n", stdout);
        fflush(stdout);
    }
    logger = std::make_unique<ConsoleLogger>(logPath);
    logger->writeBanner(openFilesRequested, openFilesActual);

    static const wxCmdLineEntryDesc table[] = {
        {wxCMD_LINE_SWITCH, "s", "start", "Start playing", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "File to load", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_SWITCH, "rewire", "rewire", "Start in ReWire slave mode", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "vst", "vst", "Start in VST slave mode", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "sr", "SamplingRate", "Sampling Rate", wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_OPTION, "bs", "BufferSize", "Buffer Size", wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    commandLine.SetCmdLine(argc, argv);
    commandLine.SetDesc(table);
    // false keeps wx from showing the usage itself. A wrong command line is logged and the start
    // goes on with whatever was understood.
    if (commandLine.Parse(false) != 0)
        Log::error("%s", commandLine.GetUsageString().utf8_str().data());
    if (commandLine.Found("rewire")) {
        options.slaveMode = true;
        Log::info("Starting in ReWire slave mode");
    }
    long number = 0;
    // An option left out gives -1, and values that are not above 0 are not logged. The block size
    // below follows the same rule.
    options.sampleRate = commandLine.Found("sr", &number) ? StartupOptions::startNumber(int64_t(number), StartupOptions::kMaxSampleRate) : -1;
    if (options.sampleRate > 0)
        Log::info("Command line sampling rate: %lld", static_cast<long long>(options.sampleRate));
    options.blockSize = commandLine.Found("bs", &number) ? StartupOptions::startNumber(int64_t(number), StartupOptions::kMaxBlockSize) : -1;
    if (options.blockSize > 0)
        Log::info("Command line buffer size: %lld", static_cast<long long>(options.blockSize));
    if (commandLine.GetParamCount() == 1)
        options.file = commandLine.GetParam(0).utf8_str().data();

    const std::string paramsPath = getNodletTempDir() + "/" + StartupOptions::kParamsFileName;
    if (bundleReadOnly)
        messages.showMessage("You are running directly from the disk image, this might not work! Please copy the "
                             "Nodlet folder on your hard disk",
                             UserMessenger::Error, 2, true);
    // The 1 stands where Info.plist has no such key. Any other value skips both the params file
    // and the installing of the ReWire devices.
    int32_t modeCheck = 1;
    readInfoPlistIntValue("ReWireModeCheck", modeCheck);
    if (modeCheck != 1) {
        Log::info("Totally turning off ReWire mode check from Info.plist");
    } else {
        Log::info("looking for: %s ... ", paramsPath.c_str());
        int64_t modified = 0;
        // Without a temp folder the path built above would lie at the root of the file system, so
        // the file counts as missing and is not looked for.
        switch (getNodletTempDir().empty() ? StartupOptions::ParamsFile::Missing
                                           : options.applyParamsFile(paramsPath, modified)) {
        case StartupOptions::ParamsFile::Missing:
        case StartupOptions::ParamsFile::Refused:
            Log::info("NOT found, running as master!");
            // The devices are installed only when running as master, and not from a read-only
            // volume.
            if (!bundleReadOnly) {
                AppFolders::installReWireDevice(0, resourcesDir);
                AppFolders::installReWireDevice(1, resourcesDir);
            }
            break;
        case StartupOptions::ParamsFile::Read: {
            // The slave device's idle pass tells a later write from this one.
            link::FileStamp stamp;
            if (link::fileStamp(paramsPath, stamp))
                SlaveDevice::setParamsFileStamp(stamp);
            break;
        }
        }
    }
    // Copied last, once the command line and the params file have both had their turn at the
    // options; the services and factories read this copy.
    slaveMode = options.slaveMode;
}

// False only when the audio-file back end does not start. Without windows the image handlers, the
// skin, the splash and the GUI tick are left out, and the rest runs the same.
bool NodletApp::startServices()
{
    Streamer::instance();
    OSCServer::instance();
    if (showsWindows_)
        addImageHandlers();
    Log::info("Your message directory is: %s", (resourcesDir + "/messages").c_str());
    applyLocale();
    readInterfaceSettings();
    logSplashText();

    std::string skinName = "default";
    readConfigStringValue("Application.skinName", skinName);
    if (showsWindows_)
        Skin::instance()->load(skinName);
    Cable::readStepsSetting();
    // These values stand where the config has none; they go to ReWireManager further down.
    int32_t sampleRate = 44100, blockSize = 256;
    readConfigIntValue("DSP.sampleRate", sampleRate);
    readConfigIntValue("DSP.bufferSize", blockSize);
    startProcessingServices();

    // Without an audio-file back end the user has been told so; the start
    // ends here, with the services shut down in order.
    if (!RUVO::Factory::startUp())
        return false;
    MediaPool::instance()->buildWildcards();
    logDashes();

    // The MIDI set-up and the slave mode have to be in place before the device manager's init.
    configureMIDI();
    DeviceManager* devices = DeviceManager::instance();
    devices->setSlaveMode(slaveMode);
    devices->init();
    startGuiIdle();

    ReWireManager::startUp(sampleRate, blockSize, slaveMode);
    loadFactories();
    return true;
}

// wx takes ownership of the handlers. PNG and GIF are looked up first so that none is registered
// twice.
void NodletApp::addImageHandlers()
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
}

// The system language is looked up for the log alone. With the setting at 0 or missing, the C
// locale becomes a UTF-8 one whose decimal sign is a point; any other setting leaves the locale as
// it is.
void NodletApp::applyLocale()
{
    int32_t userLocale = 0;
    readConfigIntValue("Application.userLocale", userLocale);
    const wxLanguageInfo* language = wxLocale::GetLanguageInfo(wxLocale::GetSystemLanguage());
    Log::info("locale guessed system language: %s",
              language ? language->Description.utf8_str().data() : "");
    Log::info("No catalog loaded using default locale");
    if (userLocale == 0) {
        const char* now = setlocale(LC_ALL, "en_US.UTF-8");
        // If neither locale is installed, setlocale returns null, the locale stays unchanged and
        // the log shows an empty name.
        if (!now)
            now = setlocale(LC_ALL, "C.UTF-8");
        Log::info("Locale reverted to: %s", now ? now : "");
    }
}

void NodletApp::readInterfaceSettings()
{
    int32_t flag = 1;
    readConfigIntValue("UI.showProgressDialogs", flag);
    if (flag == 0) {
        progressDialogs = false;
        Log::info("disabling progress dialogs");
    }
    // Set back before the variable is used again: a 1 left over from the setting above would turn
    // manual resizing on where this setting is missing.
    flag = 0;
    readConfigIntValue("UI.hostedPluginWindowManualResize", flag);
    if (flag == 1) {
        manualPluginResize = true;
        Log::info("enabling manual resize of plugins");
    }
}

void NodletApp::logSplashText()
{
    // The log's text is built with false even in slave mode, whereas showSplash passes slaveMode
    // for the picture.
    const std::string splashText = StartupTexts::splashText(StartupTexts::buildDate(), StartupTexts::is64Bit(), false);
    Log::info("%s", splashText.c_str());
    if (StartupTexts::is64Bit())
        Log::info("%s", " [64-bit processing version]");
    if (showsWindows_)
        showSplash();
    logDashes();
}

void NodletApp::startProcessingServices()
{
    // Has to come before the workers are created, as their number is worked out from the processor
    // count.
    SystemInfo::fill();
    SharedTables::fill();
    DSPWorkerThreadPool::instance()->createWorkers(
        DSPWorkerThreadPool::workerCountForProcessors(SystemInfo::physicalCPUs));
    if (showsWindows_) {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        Log::info("Current Resolution: %dx%d", screen.width, screen.height);
    }
    logDashes();
}

// The number of ports comes from the config, 4 by default, but a 0 for CreateVirtualMIDIPorts in
// Info.plist overrules it.
void NodletApp::configureMIDI()
{
    int32_t ports = 4;
    readConfigIntValue("MIDI.virtualPorts", ports);
    int32_t createPorts = 1;
    readInfoPlistIntValue("CreateVirtualMIDIPorts", createPorts);
    if (createPorts == 0) {
        Log::info("Turning off virtual MIDI ports from Info.plist");
        ports = 0;
    }
    std::string portName;
    const bool hasPortName = readInfoPlistStringValue("VirtualMIDIPortName", portName);
    if (hasPortName)
        Log::info("Virtual MIDI Port name from Info.plist: %s", portName.c_str());
    std::string version;
    readInfoPlistStringValue("CFBundleVersion", version);
    MIDIDriver::Config midi;
    midi.clientName = StartupTexts::midiClientName(PBundle::main()->folder(), version);
    // With no ports the port fields of the configuration keep their defaults. With 2, there are
    // two sources and two destinations under the same pair of names.
    if (ports > 0) {
        midi.virtualSourceNames = StartupTexts::virtualPortNames(ports, portName, hasPortName);
        midi.virtualDestinationNames = midi.virtualSourceNames;
        midi.numVirtualSources = midi.numVirtualDestinations = ports;
    }
    MIDIDriver::configure(midi);
}

void NodletApp::startGuiIdle()
{
    HostGUITimer* timer = HostGUITimer::instance();
    // Listeners need the list, so it is set up before the first one is added, and not a second
    // time if it is already there.
    if (!timer->getGuiIdleList())
        timer->setup();
    if (showsWindows_) {
        watchCloseRequests();
        // The interval is cut to whole milliseconds. The source holds a plain pointer to this app,
        // so it must be removed before the app goes.
        guiTickSource_ = g_timeout_add(guint(HostGUITimer::kTickSeconds * 1000), &NodletApp::onGuiTick, this);
    }
    // The OSC monitor adds itself as the first idle listener.
    OSCMonitor::instance();
    timer->addGuiIdleListener(MainDispatchQueue::instance());
    // Files replaced or removed while a reader held them are freed on the
    // next idle pass, not only at the pool's next change.
    timer->addGuiIdleListener(MediaPool::instance());
    if (desktop_)
        timer->addGuiIdleListener(desktop_.get());
}

// The built-in modules are registered and the setup handed over before the call to
// Factory::instance(). The setup is moved from and not to be used after that.
void NodletApp::loadFactories()
{
    registerBuiltinModules();
    FactorySetup setup = FactorySetup::standard();
    setup.slaveMode = slaveMode;
    setup.pluginHosts = pluginHostSources(appFolders[0]);
    setup.audioDevices = AudioDeviceFactory::source();
    setup.midiDevices = MIDIDeviceFactory::source();
    setup.takeQueuedMIDIChanges = &MIDIDeviceFactory::takeQueued;
    setup.rewireDevices = ReWireDeviceFactory::source();
    setup.slaveDevices = SlaveDeviceFactory::source();
    setup.groups = GroupFactory::source();
    Factory::setSetup(std::move(setup));
    Factory::instance();
    Log::info("after load factories %s", localTime("%c").c_str());
}

// Always returns false, so callers can return its result directly. wx does not call OnExit when
// OnInit fails, hence the call by hand; startFailed_ is set first so that it already holds while
// OnExit runs.
bool NodletApp::failStart()
{
    closeSplash();
    startFailed_ = true;
    OnExit();
    return false;
}

void NodletApp::startInstance()
{
    InstanceServices services;
    services.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
    services.makeDocument = [](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
        return std::make_unique<NodletDocument>(owner, std::move(commands));
    };
    theInstance = new NodletInstance(std::move(services));
    // A file from the command line wins. A pending document is taken only when there is none, and
    // is cleared so that it is not opened a second time later in OnInit.
    if (options.file.empty()) {
        options.file = pendingDocument;
        pendingDocument.clear();
    }
    MainDispatchQueue::instance()->setTarget(theInstance);
    // The last argument is true when there is no file to open. The sampling rate and block size go
    // in as the start options hold them.
    theInstance->init(int(options.sampleRate), int(options.blockSize), "", options.file.empty());
    if (!options.file.empty()) {
        // Opened before the main window: its positions follow the scale of
        // the display its canvas will show them on.
        if (auto* document = dynamic_cast<NodletDocument*>(theInstance->getDocument())) {
            // -1.0 marks a start without a display; it cannot be mistaken for a scale, as
            // displayScale never gives zero or less.
            document->canvasScale = showsWindows_ ? displayScale() : -1.0;
            // The result is only recorded: a document that fails to open does not end the start.
            startFileOpened_ = document->openDocument(options.file, nullptr);
        }
    }
    // Modules of the opened patch answer at once when the server is on.
    if (OSCServer* server = OSCServer::instance(); server->isStarted())
        server->rebuildModules();
    logDashes();
}

bool NodletApp::OnInit()
{
    showsWindows_ = true;
    // Set before startEarly, which may already have a message for the user, such as the one about
    // the disk image.
    messages.setPresenter(&showMessageWindow);
    // A failed command's alert comes up after the GUI tick that ran the
    // command, so that the ticks of its modal loop carry on.
    messages.setDeferrer(&showFromEventLoop);
    ProgramSeams::install(*this, true);
    startEarly(argc, argv);
    startDesktopRequests();
    if (!startServices())
        return failStart();
    // The splash goes before the instance is made and the main window opened.
    closeSplash();
    startInstance();

    Log::info("OnInit Opening Main Window");
    try {
        // A plain false ends the start without a call to failMainWindow. Exceptions are reported
        // through it first, with null where the type carries no text, and none of them leaves
        // OnInit from here.
        if (!openMainWindow())
            return failStart();
    } catch (const std::exception& e) {
        failMainWindow(e.what());
        return failStart();
    } catch (...) {
        failMainWindow(nullptr);
        return failStart();
    }

    Log::info("OnInit postInitCommandLine()");
    startupDone = true;
    openPendingDocument();
    messages.setGuiReady();
    ProgramSeams::logEmpty(*this);
    ProgramInterfaces::logUnaccounted();
    ProgramHooks::logUnset(*this);
    Log::info("OnInit end: %s", localTime("%c").c_str());
    return true;
}

// Follows OnInit but sets no presenter or deferrer, starts no desktop requests and opens no main
// window. showsWindows_ is cleared first because the shared steps branch on it.
bool NodletApp::startHeadless(int argc, char** argv)
{
    showsWindows_ = false;
    ProgramSeams::install(*this, false);
    startEarly(argc, argv);
    if (!startServices())
        return failStart();
    startInstance();
    startupDone = true;
    messages.setGuiReady();
    ProgramSeams::logEmpty(*this);
    ProgramInterfaces::logUnaccounted();
    ProgramHooks::logUnset(*this);
    return true;
}

void NodletApp::showSplash()
{
    const std::string path = resourcesDir + "/splash.png";
    const std::string text = StartupTexts::splashText(StartupTexts::buildDate(), StartupTexts::is64Bit(), slaveMode);
    wxBitmap bitmap = prepareSplashBitmap(path, text, wxDisplay(0u).GetScaleFactor());
    // A picture that cannot be prepared is no error; the start goes on without a splash.
    if (!bitmap.IsOk())
        return;
    splash_ = new wxwxSplashScreen(bitmap);
    // Forgotten when the user closes it first.
    splash_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to their parent, so the sender is compared
        // before the pointer is dropped.
        if (event.GetEventObject() == splash_)
            splash_ = nullptr;
        event.Skip();
    });
    // Lets the splash be drawn before the slow steps that follow. wx does not allow a yield within
    // a yield, and with no active loop there is nothing to run.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && !loop->IsYielding())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
}

void NodletApp::closeSplash()
{
    Log::info("OnInit Close Splash");
    if (splash_) {
        wxwxSplashScreen* splash = splash_;
        // Cleared before Destroy, so that the destroy handler finds nothing left to forget and a
        // second call does nothing more than log.
        splash_ = nullptr;
        splash->Destroy();
    }
}

// Called from GLib, which is C code that exceptions must not pass through. One caught here costs
// the rest of this tick, and the returned value keeps the timer going. GLib does not enter the
// same source again until this call returns.
int NodletApp::onGuiTick(void* data)
{
    try {
        // The close request comes first; the timer and the instance are looked up only after it,
        // each with a null check.
        static_cast<NodletApp*>(data)->carryOutCloseRequest();
        if (HostGUITimer* timer = HostGUITimer::existing())
            timer->onTimer();
        // The canvas, meters and module windows: what the idle pass after a
        // toolkit timer's tick ran.
        if (theInstance)
            if (GuiIdleList* group = theInstance->getGuiIdleList())
                group->run();
    } catch (const std::exception& error) {
        Log::error("GUI tick: %s", error.what());
    }
    return G_SOURCE_CONTINUE;
}

} // namespace tarvik
