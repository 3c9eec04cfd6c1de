#pragma once
#include "app/StartupOptions.h"
#include "app/UserMessages.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class wxFrame;
class wxMenuItem;
class wxwxSplashScreen;

namespace tarvik {

class ConsoleLogger;
class DesktopRequests;
class NodletInstance;

// The application object: OnInit starts the program's services in a fixed,
// logged order and opens the first patch; OnExit (once, whoever calls it
// first: the toolkit, or the exit hook) takes them down again and closes the
// log. Debug lines reach the log when NODLET_DEBUG_LOG is set. GUI thread.
class NodletApp : public wxApp {
public:
    // Points settings, data and temporary folders below one test folder
    // (<root>/config, <root>/data, <root>/shared) when set.
    static constexpr const char* kRootVariable = "NODLET_ROOT";
    // Applies kRootVariable to the environment (the constructor does); our
    // shared folder goes before the system's data folders.
    static void pointFoldersAtRoot();

    NodletApp();
    ~NodletApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Start-up without windows (no splash, no main window): the services,
    // the instance with its default patch; what tests of the wiring use.
    bool startHeadless(int argc, char** argv);

    // The exit hook registered with the C library: runs the exit when
    // something called exit() before it ran, and says so.
    static void atExitGuard();
    static NodletApp* current();
    // How often a second the GUI tick runs the instance's GUI group; 0
    // while it does not run.
    double guiTicksPerSecond() const;
    static NodletInstance* instance();

    // The first steps (folders, log, command line, params file), also used
    // by startHeadless. argv as the process got it.
    void startEarly(int argc, char** argv);

    // What start-up does when building or showing the main window threw
    // (what: the exception's text, null for any other): logs it, turns
    // "GL.accelerated" off for the next start, shows "Major Application
    // fault!" at once and answers false, which ends the program.
    bool failMainWindow(const char* what);

    // Files the desktop asks to open (a later start handed them over): each
    // path is logged and opened with openDocument; the main window comes to
    // the front.
    void onOpenDocumentEvent(const std::vector<std::string>& paths);
    // A patch goes to the main window (after the save-changes question),
    // any other file to the media pool; a patch that comes during start-up
    // waits in pendingDocument (DocumentOpener).
    void openDocument(const std::string& path);
    // The answers the lower layers get from the program's own windows:
    // UserQuestions (the patch loader's yes/no and locate-file dialogs, on
    // the main window), PluginFileChooser (plug-ins' file and folder
    // dialogs, on the top window) and ProblemReporter's status sink (shown
    // plug-in problems on the main window's status line). Installed before
    // the first patch opens; uninstalled by exit.
    static void installDialogSeams();
    static void uninstallDialogSeams();

    // Power messages (PPowerEvents): sleep is allowed, the HID devices are
    // built anew after the wake-up.
    void onSystemPower(uint32_t message);

    wxLocale locale;
    std::string resourcesDir;
    bool startupDone = false;
    std::string pendingDocument;
    std::array<std::string, 3> appFolders;
    wxCmdLineParser commandLine;
    bool slaveMode = false;
    std::unique_ptr<ConsoleLogger> logger;
    uint64_t openFilesRequested = 0;
    uint64_t openFilesActual = 0;
    wxMenuItem* pasteMenuItem = nullptr;
    std::set<wxFrame*> floatingFrames;
    bool progressDialogs = true;
    bool manualPluginResize = false;
    UserMessages messages;
    StartupOptions options;
    // A close request waits to be carried out, or is being carried out.
    bool closeRequested() const { return closeRequest_ != CloseRequest::None || closeRunning_; }
    bool bundleReadOnly = false;

private:
    bool startServices();
    // startServices' steps, in the order it runs them.
    void addImageHandlers();
    void applyLocale();
    void readInterfaceSettings();
    void logSplashText();
    void startProcessingServices();
    void configureMIDI();
    void startGuiIdle();
    void loadFactories();
    // Shuts down what a start that cannot go on has started; OnInit returns
    // its false, so the program ends with a failure status.
    bool failStart();
    void startInstance();
    bool openMainWindow();
    void showSplash();
    void closeSplash();
    static int onGuiTick(void* app);
    // Close requests: SIGINT, SIGTERM, and the window manager's close of the
    // main window while an alert is up. A request ends the modal dialogs
    // that run, and those shown after it until the GUI thread is back in its
    // main loop, and is carried out by the next GUI tick in the main loop: the
    // main window closes as if the user closed it (SIGTERM, and a second
    // signal while the first is handled, without the save question and with
    // no alert shown any more; an autosave file stays). Signals during the
    // exit are ignored.
    enum class CloseRequest { None, Asking, NoQuestion };
    void watchCloseRequests();
    void noteSignal(int signal, int count);
    void requestClose(CloseRequest how);
    void carryOutCloseRequest();
    // Listening for later starts and power messages, from the first step of
    // start-up to the first step of exit.
    void startDesktopRequests();
    void stopDesktopRequests();
    // Start-up's last step: the patch handed over while it ran, once.
    void openPendingDocument();
    static void clearInstance();

    wxwxSplashScreen* splash_ = nullptr;
    wxFrame* mainWindow_ = nullptr;
    // The GUI tick: a plain main-loop source rather than a toolkit timer, so
    // a tick that changes nothing is not followed by the toolkit's idle pass
    // over every window.
    unsigned guiTickSource_ = 0;
    std::unique_ptr<DesktopRequests> desktop_;
    bool showsWindows_ = true;
    // Set by the first OnExit; the exit work runs once.
    bool exitDone_ = false;
    bool startFailed_ = false;
    // The patch of the command line (or handed over before start-up) was
    // opened, before the main window was built.
    bool startFileOpened_ = false;
    CloseRequest closeRequest_ = CloseRequest::None;
    // A close is being carried out (the save question may be up).
    bool closeRunning_ = false;
    unsigned signalSource_ = 0;
};

} // namespace tarvik
