#pragma once
#include "app/mainwindow/MainWindowCommands.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/ReopenedWindows.h"
#include "app/mainwindow/StatusTextQueue.h"
#include "app/menus/MenuCommand.h"
#include "engine/idle/IntervalTimer.h"
#include "engine/services/MainWindowLink.h"
#include "platform/power/PKeepAwake.h"
#include "model/context/GUIContainer.h"
#include "model/context/GuiIdleListener.h"

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxStatusBar;

namespace tarvik {

class Nodlet;
class NodletDocument;
class NodletGroup;
class NodletInstance;
class NodletsTree;
class PButton;
class PToggleButton;
class PToolBar;
class Patchbay;

// The program's one main window, "TopFrame": menu bar, tool bar, the patch
// canvas of the instance and a four-field status line. It owns the tool
// windows and the palette drawer, carries out the document commands (New,
// Open, Import, Save, Save As, recent files, close), starts and stops
// processing, builds the title, and ticks with the GUI timer to show the
// loads, hand on the start-up messages and autosave.
//
// GUI thread only, except postStatusText (any thread).
class NodletMainWindow : public wxFrame, public GuiIdleListener, public NodletGUI, public MainWindowLink {
public:
    // Tool windows of other parts are made through one point: a maker per
    // command id (1009 media pool, 1010 parameters, 1021 group manager, 1024
    // ReWire devices, 1027 OSC server, 1033 OSC client, 1049 OSC monitor).
    // A command without a maker has its menu item and button disabled.
    using ToolWindowMaker = std::function<wxFrame*(wxWindow* parent)>;
    static void registerToolWindow(int commandId, ToolWindowMaker maker);
    // The same for the version check's dialog (1017): disabled in the menus
    // until one is registered.
    using DialogRunner = std::function<void(wxWindow* parent)>;
    static void registerDialog(int commandId, DialogRunner runner);
    // Opens the windows of modules a patch saved as open ("Open UI" on) and
    // empties the list.
    static void openSavedWindows(std::vector<Nodlet*>& modules);

    explicit NodletMainWindow(NodletInstance* instance, const std::string& firstTitle);
    ~NodletMainWindow() override;

    void buildGUI();
    bool Show(bool show = true) override;

    // NodletGUI
    int getWidth() override;
    int getHeight() override;
    int getX() override;
    int getY() override;
    // A maximized window only remembers the rectangle.
    bool setGeometry(const NodletRect& rect) override;

    // Document (GUI thread)
    // True to go on, false when the user cancelled (or the save failed).
    bool askSaveChanges(bool fromQuit);
    // Stand-ins for the save question (answers wxID_YES, wxID_NO or
    // wxID_CANCEL) and the file dialog (answers the chosen path, empty for
    // cancel), for runs without a user; unset, the toolkit's dialogs ask.
    std::function<int(const std::string& text)> questionHook;
    std::function<std::string(const std::string& folder, const std::string& proposal, bool forSaving)> fileDialogHook;
    // kind 0 patch files, 2 group files.
    bool selectFile(int kind, bool forSaving, std::string& path, const std::string& defaultName);
    // False when the file was missing or could not be read.
    bool openPatch(const std::string& path);
    // The patch start-up opened before this window was built: it goes into
    // the recent files, and the window takes the patch's place.
    void openedAtStart(const std::string& path);
    // False when the write failed (the user was told).
    bool savePatch(const std::string& path, bool asCopy);
    bool importPatch(const std::string& path);
    // Save as the command does: false when cancelled or failed.
    bool saveCommand();
    bool saveAsCommand();
    void newDocument();

    // Processing and title
    void togglePlay(bool fromButton, bool fromMenu);
    void updateTitle();
    void setAutoSave(bool on);

    // Status line
    // Field 3 shows the text once, for five seconds. Any thread; never waits.
    void postStatusText(const char* text) { statusTexts_.post(text); }
    // The tick of the GUI timer.
    void refreshGUI(double elapsedMs);
    void OnIdle(double elapsedMs) override { refreshGUI(elapsedMs); }

    // MainWindowLink
    void onPlayKey() override { togglePlay(false, false); }
    bool onClose(bool canVeto) override;
    // Closes without the save question (SIGTERM): devices stop, the window
    // goes and the program ends in order; an autosave file stays.
    void closeWithoutAsking();
    // A save to the shipped default patch is refused with a message.
    bool refusesShippedPatch(const std::string& path);
    WindowHandle* getWindowHandle() override;
    void getScreenRect(int& x, int& y, int& width, int& height) override;
    void openFile(const std::string& path) override { openPatch(path); }
    void importFile(const std::string& path) override { importPatch(path); }
    void saveFile(const std::string& path, bool asCopy) override { savePatch(path, asCopy); }
    void togglePlay() override { togglePlay(false, false); }
    void checkOfflineCapable(bool offline) override;

    NodletInstance* getInstance() const { return instance_; }
    NodletDocument* document() const;
    Patchbay* canvas() const;
    NodletGroup* shownGroup() const;
    PToolBar* toolBar() const { return toolBar_; }
    PToggleButton* playButton() const { return playButton_; }
    PButton* parentButton() const { return parentButton_; }
    NodletsTree* palette() const { return palette_; }
    wxFileHistory& fileHistory() { return fileHistory_; }
    wxTopLevelWindow* toolWindow(int commandId) const { return parts_.toolWindow(commandId); }
    MainWindowParts& parts() { return parts_; }
    MainWindowCommands& commands() { return *commands_; }
    bool autoSaveEnabled() const { return autoSaveEnabled_; }
    double autoSavePeriod() const { return autoSavePeriod_; }
    bool ghostMode() const { return parts_.ghostMode; }
    uint64_t processStartCount() const { return processStartCount_; }
    int refreshRate() const { return refreshRate_; }
    // Keeps the machine awake while the patch plays and the user asked for it.
    PKeepAwake& keepAwake() { return keepAwake_; }

    // Checks or unchecks a menu item when the menu bar has it.
    void checkMenuItem(int id, bool checked);
    bool isMenuItemChecked(int id) const;

    // The redraw timer's, outside the command ids.
    static constexpr int kRedrawTimerId = 2022;

protected:
    // Document commands.
    void onNew(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onSaveAs(wxCommandEvent& event);
    void onSetAsDefault(wxCommandEvent& event);
    void onImport(wxCommandEvent& event);
    void onRecentFile(wxCommandEvent& event);
    void onClearFileHistory(wxCommandEvent& event);
    void onCloseWindowEvent(wxCloseEvent& event);
    // Processing.
    void onPlayButton(wxCommandEvent& event);
    void onPlayKey(wxCommandEvent& event);
    void onPlayMenu(wxCommandEvent& event);
    void onOfflineProcessing(wxCommandEvent& event);
    void onAutoSave(wxCommandEvent& event);
    // Window events.
    void onIdle(wxIdleEvent& event);
    void onRedrawTimer(wxTimerEvent& event);
    void onFirstShown(wxShowEvent& event);
    void onShown(wxShowEvent& event);
    void onSize(wxSizeEvent& event);
    void onVersionCheck(wxCommandEvent& event);
    // Ctrl+A in a text field selects its text, not the modules.
    void onSelectAll(wxCommandEvent& event);

private:
    void buildMenuBar();
    void buildStatusLine();
    // Sets the status fields' widths for the window's present width; the
    // state field widens to hold a longer text it shows (a plug-in
    // problem), as far as the fixed fields leave room.
    void fitStatusLine();
    void buildToolBar();
    void buildCanvas();
    void buildToolWindows();
    void applySavedModes();
    void showProcessingState();
    void setStatus(int field, const wxString& text);
    bool processing(bool lock);
    void flipPlayButton();
    void autosaveTick(double elapsedMs);
    // Processing stops around a load and starts again afterwards when it
    // ran and "Application.autoProcess" is on; caller names the log lines.
    bool stopForLoading(const char* caller);
    void restartAfterLoading(bool wasPlaying, const char* caller);
    // Moves the path to the top of the recent files and stores them.
    void addToRecentFiles(const std::string& path);
    // The window goes to the rectangle the patch was saved with, when it
    // is one a window may take.
    void takePatchPlace();
    void tearDown();
    void centrePatch();
    // Raises the windows the patch opened before the frame was on screen.
    void raiseReopenedWindows();

    NodletInstance* instance_;
    wxFileHistory fileHistory_{9, wxID_FILE1};
    PButton* parentButton_ = nullptr;
    PToolBar* toolBar_ = nullptr;
    std::array<int, 4> statusWidths_{};
    int stateFieldWidth_ = 0;
    // What the text in the state field needs beyond stateFieldWidth_; 0
    // while a state shows.
    int stateTextWidth_ = 0;
    // Beside the text: the field's frame and the size grip.
    static constexpr int kStateMargin = 40;
    PToggleButton* playButton_ = nullptr;
    NodletsTree* palette_ = nullptr;
    MainWindowParts parts_;
    std::unique_ptr<MainWindowCommands> commands_;

    std::unique_ptr<IntervalTimer> statusTimer_;
    std::unique_ptr<IntervalTimer> messageTimer_;
    std::unique_ptr<IntervalTimer> activityTimer_;
    PKeepAwake keepAwake_;
    wxTimer redrawTimer_;
    StatusTextQueue statusTexts_;
    ReopenedWindows reopened_;

    uint64_t processStartCount_ = 0;
    float lastDiskLoad_ = -1.0f;
    int32_t seenModifiedFlag_ = 0;
    bool autoSaveEnabled_ = false;
    bool skipSaveQuestion_ = false;
    double autoSaveElapsed_ = 0.0;
    double autoSavePeriod_ = 0.0;
    bool onlyShowFilename_ = false;
    int appleScriptSaveAnswer_ = 2;
    bool messagesPending_ = true;
    bool closing_ = false;
    // The shown patch was moved to the middle of the view once drawn.
    bool centred_ = false;
    int refreshRate_ = 35;

    // The menu commands' rows name the handlers above.
    friend std::span<const MenuCommand> menuCommands();
    // Binds every row of menuCommands() to its handler.
    void bindMenuCommands();

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
