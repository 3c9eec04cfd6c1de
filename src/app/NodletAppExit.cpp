#include "app/NodletApp.h"

#include "app/ConsoleLogger.h"
#include "app/MessageWindow.h"
#include "app/ProgramSeams.h"
#include "app/StartupTexts.h"
#include "app/TerminationSignals.h"
#include "app/about/AboutCommands.h"
#include "app/osc/OSCWindows.h"
#include "app/tools/ToolWindows.h"
#include "app/parameters/ParameterWindows.h"
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/mainwindow/ProblemStatusLine.h"
#include "app/preferences/PrefServices.h"
#include "devices/hid/PHIDManager.h"
#include "devices/manager/DeviceManager.h"
#include "devices/rewire/ReWireManager.h"
#include "document/media/MediaPool.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/stream/Streamer.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/Factory.h"
#include "modules/PatchRouting.h"
#include "osc/client/OSCClient.h"
#include "osc/OSCMonitor.h"
#include "osc/server/OSCServer.h"
#include "platform/bundle/PBundle.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/skin/Skin.h"

#include <wx/config.h>
#include <wx/frame.h>

#include <glib-unix.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace tarvik {

namespace {

void closing(const char* name)
{
    Log::info("closing %s...", name);
}

} // namespace

void NodletApp::atExitGuard()
{
    // Every way out passes here, the program's own after its exit ran (or
    // its application object went); only an exit() from elsewhere (a
    // plug-in) finds the exit not done.
    NodletApp* app = current();
    if (!app || app->exitDone_)
        return;
    fputs("atexit() called by someone?!\n", stderr);
    app->OnExit();
}

void NodletApp::watchCloseRequests()
{
    TerminationSignals::install();
    if (const int fd = TerminationSignals::readFd(); fd >= 0 && signalSource_ == 0)
        signalSource_ = g_unix_fd_add(
            fd, G_IO_IN,
            [](gint, GIOCondition, gpointer app) -> gboolean {
                int count = 0;
                const int signal = TerminationSignals::take(&count);
                static_cast<NodletApp*>(app)->noteSignal(signal, count);
                return G_SOURCE_CONTINUE;
            },
            this);
    onCloseRequestWhileAlertUp([this](wxWindow* window) {
        if (window && window == mainWindow_)
            requestClose(CloseRequest::Asking);
    });
}

void NodletApp::noteSignal(int signal, int count)
{
    if (signal == 0 || exitDone_ || closeRequest_ == CloseRequest::NoQuestion)
        return;
    const bool terminate = signal == SIGTERM;
    const bool first = closeRequest_ == CloseRequest::None && !closeRunning_;
    // Two taken at once were sent apart: the second is a second request.
    const bool again = !first || count > 1;
    if (first)
        Log::info("Received %s, closing", terminate ? "SIGTERM" : "SIGINT");
    requestClose(terminate || again ? CloseRequest::NoQuestion : CloseRequest::Asking);
}

void NodletApp::requestClose(CloseRequest how)
{
    if (how > closeRequest_)
        closeRequest_ = how;
    if (closeRequest_ == CloseRequest::NoQuestion)
        messages.setClosing();
    // Not only the dialogs up now: the request is carried out by a GUI tick
    // in the main loop, and an alert that runs inside a tick holds the ticks
    // back, with more dialogs coming above it meanwhile (the start-up
    // messages, the tip).
    endModalDialogsWhile([this] { return closeRequest_ != CloseRequest::None && !closeRunning_ && !exitDone_; });
}

void NodletApp::carryOutCloseRequest()
{
    // Modal dialogs end one at a time, innermost first, as their loops
    // return.
    if (closeRequest_ != CloseRequest::None && !closeRunning_ && !atMainLoopLevel())
        endModalDialogs();
    while (closeRequest_ != CloseRequest::None && !closeRunning_ && atMainLoopLevel()) {
        const CloseRequest how = closeRequest_;
        auto* window = dynamic_cast<NodletMainWindow*>(mainWindow_);
        if (!window) {
            ExitMainLoop();
            return;
        }
        // Hidden: it closes, and its deletion ends the main loop.
        if (!window->IsShown())
            return;
        closeRunning_ = true;
        if (how == CloseRequest::NoQuestion) {
            window->closeWithoutAsking();
            closeRunning_ = false;
            return;
        }
        // The save question may refuse; a later request asks again, and a
        // signal meanwhile turns this one into a close without question.
        closeRequest_ = CloseRequest::None;
        const bool closed = window->Close();
        closeRunning_ = false;
        if (closed)
            return;
    }
}

int NodletApp::OnExit()
{
    if (exitDone_)
        return 0;
    exitDone_ = true;
    Log::info("----NodletApp::OnExit() in----");
    // The settings reach the disk before the patch, the engine and the
    // devices go: nothing their ending does can lose them. The stores are
    // written again at the end for what the ending itself stored.
    flushConfig();
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Flush();
    endModalDialogsWhile(nullptr);
    stopDesktopRequests();
    PBundle::releaseSideCar();

    // Processing and every device callback end before anything they use
    // goes: the instance stops and leaves the devices, then the devices
    // close, before the worker pool, the registry and the rest are deleted.
    if (guiTickSource_ != 0) {
        g_source_remove(guiTickSource_);
        guiTickSource_ = 0;
    }
    if (signalSource_ != 0) {
        g_source_remove(signalSource_);
        signalSource_ = 0;
    }
    NodletInstance* instance = NodletApp::instance();
    if (instance) {
        if (DeviceManager* devices = DeviceManager::existing(); devices && devices->isPlaying(instance, true))
            devices->playStop(instance, false);
        if (MainDispatchQueue* queue = MainDispatchQueue::existing())
            queue->setTarget(nullptr);
        delete instance;
        clearInstance();
    }
    closing("DeviceManager");
    DeviceManager::destroy();
    flushConfig();

    Log::info("Streamer::instance().die()");
    std::atomic<uint32_t> streamerDone{0};
    Streamer::instance()->die(&streamerDone);
    closing("OSCClient");
    // The OSC routing makes the client on first use: it goes first, so
    // nothing makes the client again once it is gone.
    uninstallPatchRouting();
    OSCClient::destroy();
    closing("OSCServer");
    OSCServer::destroy();
    OSCMonitor::destroy();
    DSPWorkerThreadPool::destroy();
    closing("PHIDManager");
    PHIDManager::destroy();
    if (!slaveMode) {
        closing("RewireManager");
        ReWireManager::destroy();
    }
    closing("MediaPool");
    if (HostGUITimer* timer = HostGUITimer::existing(); timer && MediaPool::existing())
        timer->removeGuiIdleListener(MediaPool::existing());
    MediaPool::destroy();
    closing("Skin");
    Skin::destroy();
    closing("Factory");
    Factory::destroy();
    ProgramSeams::uninstall();
    closing("NameChangeBroadcaster");
    NameChangeBroadcaster::destroy();
    closing("MainDispatchQueue");
    if (HostGUITimer* timer = HostGUITimer::existing(); timer && MainDispatchQueue::existing())
        timer->removeGuiIdleListener(MainDispatchQueue::existing());
    MainDispatchQueue::destroy();
    closing("HostGUITimer");
    HostGUITimer::destroy();
    closing("VSTDLLCache");
    closing("CommandManager");
    closing("ParameterPool");
    ParameterPool::destroy();
    closing("Streamer");
    Log::info("AsOSC::clear()");
    closing("Sndfile");
    RUVO::Factory::destroy();
    Log::info("----NodletApp::OnExit() out---");
    Log::info("%s", StartupTexts::dashes(79).c_str());
    Log::info("%s", startFailed_ ? "Nodlet exit after a failed start" : "Nodlet successful exit");
    if (logger) {
        logger->close();
        logger.reset();
    }
    delete wxConfigBase::Set(nullptr);
    return 0;
}

bool NodletApp::openMainWindow()
{
    Log::info("OnInit NodletMainWindow in");
    NodletInstance* instance = NodletApp::instance();
    auto* window = new (std::nothrow)
        NodletMainWindow(instance, StartupTexts::firstTitle(StartupTexts::is64Bit()));
    if (!window) {
        instance->setMainWindow(nullptr);
        Log::error("OnInit mainwindow creating failure");
        return false;
    }
    mainWindow_ = window;
    window->Bind(wxEVT_DESTROY, [this, window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            mainWindow_ = nullptr;
        event.Skip();
    });
    int32_t preventSleep = 0;
    readConfigIntValue("UI.preventIdleSleep", preventSleep);
    PrefServices::setPreventIdleSleepFlag(preventSleep == 1);
    window->keepAwake().setBackend(PKeepAwake::sessionBus());
    Log::info("OnInit SetTopWindow");
    SetTopWindow(window);
    ProblemStatusLine::attach(window);
    installAboutCommands(*window);
    installOSCWindows();
    installToolWindows();
    installParameterWindows();
    Log::info("OnInit buildGUI");
    window->buildGUI();
    window->updateTitle();
    FrameGeometry::restore(window);
    if (startFileOpened_)
        window->openedAtStart(options.file);
    int32_t maximized = 0;
    readConfigIntValue("MainWindow.maximized", maximized);
    if (maximized == 1) {
        Log::info("OnInit maximize");
        FrameGeometry::maximizeKeepingPlace(window);
    }
    Log::info("OnInit Show");
    window->Show(true);
    Log::info("initMainWindow DONE!");
    int32_t autoProcess = 1;
    readConfigIntValue("Application.autoProcess", autoProcess);
    if (autoProcess != 0) {
        Log::info("OnInit Processing at startup is on, so starting audio");
        window->onPlayKey();
    }
    return true;
}

bool NodletApp::failMainWindow(const char* what)
{
    if (what)
        Log::error("exception %s in NodletMainWindow!", what);
    else
        Log::error("unknown exception in NodletMainWindow!");
    int32_t accelerated = 0;
    readConfigIntValue("GL.accelerated", accelerated);
    if (accelerated != 0) {
        Log::error("GL was set to accelerated! turning this OFF");
        writeConfigIntValue("GL.accelerated", 0);
        flushConfig();
    }
    const std::string address = "support@tarvik.example";
    const std::string text = what ? std::string(what) + "\nMajor Application fault! Please send your Nodlet.log to " + address
                                  : "Major Application fault!\nPlease send your Nodlet.log to " + address;
    messages.showMessage(text, UserMessenger::Error, 2, true);
    return false;
}

} // namespace tarvik
