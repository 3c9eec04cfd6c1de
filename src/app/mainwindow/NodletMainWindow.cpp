/*
 * Builds the main window around an instance, shows the state of its patch and takes everything
 * down again. The constructor fills in parts_, the record the commands work on, and buildGUI then
 * adds menu bar, status line, tool bar, canvas and tool windows, each step relying on earlier
 * ones. Show opens the module windows saved with the patch, and idle events later centre the patch
 * and bring those windows up again. Tool windows and dialogs come from makers registered by
 * command id, so registration has to precede buildGUI. The destructor detaches the window from the
 * application, the text boxes and the instance.
 */
#include "app/mainwindow/NodletMainWindow.h"
#include "app/mainwindow/ProblemStatusLine.h"

#include "app/MessageWindow.h"
#include "app/NodletApp.h"
#include "app/mainwindow/FrameGeometry.h"
#include "app/mainwindow/MainWindowRules.h"
#include "app/mainwindow/ProgramIcon.h"
#include "app/mainwindow/StackedMessages.h"
#include "app/menus/CommandManager.h"
#include "app/menus/MenuBar.h"
#include "devices/rewire/ReWireManager.h"
#include "editor/commands/history/EditHistory.h"
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/GuiIdleList.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/display.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace tarvik {

namespace {

constexpr int kCanvasMinSize = 100;

// A static inside a function is constructed on first use, so a maker can be registered even during
// static initialisation, whatever the order of the source files. dialogRunners works the same way.
std::map<int, NodletMainWindow::ToolWindowMaker>& toolWindowMakers()
{
    static std::map<int, NodletMainWindow::ToolWindowMaker> makers;
    return makers;
}

std::map<int, NodletMainWindow::DialogRunner>& dialogRunners()
{
    static std::map<int, NodletMainWindow::DialogRunner> runners;
    return runners;
}

bool slaveMode()
{
    NodletApp* app = NodletApp::current();
    return app && app->slaveMode;
}

// The tool windows by command id, in the order they are built and deleted.
constexpr int kToolWindowMenuIds[] = {1010, 1021, 1024, 1009, 1033, 1027, 1049};

// Uids are kept instead of pointers because the modules are looked up again only later, in
// raiseReopenedWindows, and may be gone by then.
std::vector<std::string> uidsOf(const std::vector<Nodlet*>& modules)
{
    std::vector<std::string> uids;
    for (const Nodlet* module : modules)
        uids.push_back(module->getUID());
    return uids;
}

} // namespace

// The parameter is set before the update is fired, so listeners find the new value in it. A module
// without the parameter is skipped, and clearing the caller's list keeps a second Show from
// opening the same windows again.
void NodletMainWindow::openSavedWindows(std::vector<Nodlet*>& modules)
{
    for (Nodlet* module : modules) {
        if (Parameter* open = module->getParameter(Nodlet::ParamOpenUI)) {
            module->setParameterBool(open, true);
            module->fireParameterUpdate(open, true);
        }
    }
    modules.clear();
}

// A second registration under the same id replaces the first. buildToolWindows reads the makers
// once, so one that is registered afterwards produces no window in a main window already built.
void NodletMainWindow::registerToolWindow(int commandId, ToolWindowMaker maker)
{
    toolWindowMakers()[commandId] = std::move(maker);
}

void NodletMainWindow::registerDialog(int commandId, DialogRunner runner)
{
    dialogRunners()[commandId] = std::move(runner);
}

NodletMainWindow::NodletMainWindow(NodletInstance* instance, const std::string& firstTitle)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(firstTitle), wxPoint(305, 25), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "TopFrame"),
      instance_(instance),
      redrawTimer_(this, kRedrawTimerId)
{
    // If wxWidgets is set to send idle events only to windows that ask for them, this style is
    // what makes the frame get them; onIdle depends on that.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    parts_.frame = this;
    parts_.instance = instance_;
    // Frame, instance and history are in parts_ before the command object is constructed from it.
    // The canvas, palette and tool windows follow during buildGUI.
    parts_.history = EditHistory::of(instance_);
    commands_ = std::make_unique<MainWindowCommands>(parts_);
    bindMenuCommands();
    Bind(wxEVT_SHOW, &NodletMainWindow::onShown, this);
    if (instance_)
        instance_->setMainWindow(this);
}

NodletMainWindow::~NodletMainWindow()
{
    Log::info("NodletMainWindow::~NodletMainWindow()");
    // Text boxes stop handing the shortcut of our Paste item back and forth.
    if (wxMenuItem* paste = TextBox::pasteMenuItem();
        paste && paste->GetMenu() && paste->GetMenu()->GetMenuBar() == GetMenuBar())
        TextBox::setPasteMenuItem(nullptr);
    // The menu bar is destroyed with the frame, so a paste item that belongs to it must not stay
    // registered. An item from another window's menu bar is left alone.
    if (NodletApp* app = NodletApp::current(); app && app->pasteMenuItem && GetMenuBar() &&
                                               app->pasteMenuItem->GetMenu()->GetMenuBar() == GetMenuBar())
        app->pasteMenuItem = nullptr;
    ProblemStatusLine::detach(this);
    // The frame's base part still exists while this body runs, so tearDown can still reach the
    // menu bar when it clears the tool windows.
    tearDown();
    int32_t keep = 0;
    readConfigIntValue("Application.keepAutosaveSetting", keep);
    if (keep != 0)
        writeConfigIntValue("Application.autosave", autoSaveEnabled_ ? 1 : 0);
    // The link is cleared only while it still points here, so a window that has taken over in the
    // meantime stays linked.
    if (instance_ && instance_->getMainWindowLink() == this)
        instance_->setMainWindow(nullptr);
}

NodletDocument* NodletMainWindow::document() const
{
    return instance_ ? dynamic_cast<NodletDocument*>(instance_->getDocument()) : nullptr;
}

Patchbay* NodletMainWindow::canvas() const
{
    return instance_ ? dynamic_cast<Patchbay*>(instance_->getCanvas()) : nullptr;
}

NodletGroup* NodletMainWindow::shownGroup() const
{
    Patchbay* view = canvas();
    return view ? view->getCurrentGroup() : nullptr;
}

// Call it once, before Show. The menu bar comes before the tool windows because setToolWindow
// enables items in it, and the tool bar before the canvas because the sizer stacks them in the
// order they are added. The saved modes and the processing state come late, as they check menu
// items and flip the play button.
void NodletMainWindow::buildGUI()
{
    Log::info("NodletMainWindow::buildGUI() in");
    int32_t onlyName = 0;
    readConfigIntValue("MainWindow.onlyShowFilename", onlyName);
    onlyShowFilename_ = onlyName == 1;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    buildMenuBar();
    buildStatusLine();
    buildToolBar();
    sizer->Add(toolBar_, 0, wxEXPAND);
    buildCanvas();
    // canvas() asks the instance, where buildCanvas has just stored the new view. Proportion 1
    // gives the canvas all the height the tool bar leaves.
    sizer->Add(canvas(), 1, wxEXPAND);
    buildToolWindows();
    if (const wxIconBundle icons = ProgramIcon::icons(); !icons.IsEmpty())
        SetIcons(icons);
    CommandManager* keys = CommandManager::instance();
    keys->buildAcceleratorTable();
    SetAcceleratorTable(keys->getAcceleratorTable());

    // The three timers start from the same moment.
    const double now = hostSeconds();
    statusTimer_ = std::make_unique<IntervalTimer>(0.5, now);
    messageTimer_ = std::make_unique<IntervalTimer>(5.0, now);
    activityTimer_ = std::make_unique<IntervalTimer>(100.0 / 3.0, now);
    if (HostGUITimer* timer = HostGUITimer::existing(); timer && timer->getGuiIdleList())
        timer->addGuiIdleListener(this);

    SetSizer(sizer);
    sizer->SetSizeHints(this);

    int32_t rate = 35;
    readConfigIntValue("Application.refreshRate", rate);
    refreshRate_ = MainWindowRules::refreshRate(rate);
    Log::info("GUI Refresh in use:%d Hz.", refreshRate_);

    // No deletion waits here for a timer of its own: the instance frees the
    // modules and cables an edit took out when the edit's hold ends (and
    // when it is itself deleted), and the GUI timer's 0.1 s pass
    // (HostGUITimer) runs what the modules leave for later.

    if (Patchbay* view = canvas())
        view->Refresh(true);
    checkOfflineCapable(instance_ && instance_->isOffline());
    applySavedModes();
    // The menu bar, the tool bar and the canvas exist: their items start
    // as the patch stands.
    if (Patchbay* view = canvas()) {
        view->updateEditMenus();
        view->enableParentButton(view->getCurrentGroup() && view->getCurrentGroup()->getParentGroup());
    }
    showProcessingState();
    const NodletApp* app = NodletApp::current();
    // The default rate of 35 gives int(1000 / 35) = 28 ms. When the GUI ticks are at least as
    // frequent as the refresh rate, the timer is never started.
    if (MainWindowRules::redrawTimerNeeded(refreshRate_, app ? app->guiTicksPerSecond() : 0.0))
        redrawTimer_.Start(int(1000.0f / float(refreshRate_)));
    Log::info("NodletMainWindow::buildGUI() out");
}

void NodletMainWindow::buildMenuBar()
{
    MenuBarOptions options;
    options.slaveMode = slaveMode();
    options.fileHistory = &fileHistory_;
    options.recentFiles = wxConfigBase::Get(false);
    if (parts_.history)
        options.commandProcessor = &parts_.history->processor();
    options.reWireDeviceCount = [] {
        // Asked through a callback, so the count is the one at the time of the call, and 0 while
        // no manager exists.
        ReWireManager* mixer = ReWireManager::existing();
        return mixer ? int(mixer->devices().size()) : 0;
    };
    wxMenuItem* paste = nullptr;
    SetMenuBar(MenuBar::build(options, paste));
    if (NodletApp* app = NodletApp::current())
        app->pasteMenuItem = paste;
    // While a text box has the focus, Ctrl+V pastes text into it rather than
    // running the patch's Paste.
    TextBox::setPasteMenuItem(paste);
    // The item can be used only if a dialog is registered under 1017, the key that onVersionCheck
    // looks up.
    if (GetMenuBar()->FindItem(1017))
        GetMenuBar()->Enable(1017, dialogRunners().count(1017) != 0);
}

void NodletMainWindow::buildStatusLine()
{
    wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, 0, "status_line");
    const int workers = DSPWorkerThreadPool::existing() ? DSPWorkerThreadPool::existing()->workerCount() : 0;
    // The lambda captures nothing, so it converts to the plain function pointer statusWidths
    // takes; the bar travels as the void pointer instead.
    const auto measure = [](const std::string& text, void* bar) {
        return static_cast<wxStatusBar*>(bar)->GetTextExtent(wxString::FromUTF8(text)).x;
    };
    statusWidths_ = MainWindowRules::statusWidths(workers, measure, status);
    // The state field holds its longest state text; the size grip sits in it.
    for (const wxString& state : {_("Playing"), _("Stopped"), _("CPU Overload")})
        stateFieldWidth_ = std::max(stateFieldWidth_, status->GetTextExtent(state).x + kStateMargin);
    fitStatusLine();
    setStatus(3, _("Stopped"));
}

void NodletMainWindow::fitStatusLine()
{
    if (wxStatusBar* status = GetStatusBar()) {
        // Room is what the load fields leave when they have pixel widths. With a client width of
        // 600, loads of 200 and 100 and a state text that needs 350, the state is limited to 300,
        // so a long text does not push the load figures out.
        const int room = GetClientSize().x - std::max(statusWidths_[1], 0) - std::max(statusWidths_[2], 0);
        const int state = std::max(stateFieldWidth_, std::min(stateTextWidth_, room));
        const std::array<int, 4> widths = MainWindowRules::statusWidthsFor(statusWidths_, GetClientSize().x, state);
        status->SetStatusWidths(4, widths.data());
    }
}

void NodletMainWindow::buildToolBar()
{
    // A repeated call keeps the existing bar.
    if (toolBar_)
        return;
    toolBar_ = new PToolBar(this, wxID_ANY, wxSize(20, 24));
    auto spacer = [this](int size) { toolBar_->GetSizer()->Add(size, size, 0, 0, 0); };
    auto button = [this](int id, const char* label) {
        return static_cast<PButton*>(toolBar_->addControl(new PButton(toolBar_, id, wxGetTranslation(label))));
    };
    spacer(2);
    button(1002, "New");
    button(1003, "Open");
    button(1004, "Save");
    spacer(10);
    button(wxID_UNDO, "Undo");
    button(wxID_REDO, "Redo");
    spacer(10);
    parentButton_ = button(1020, "Parent");
    parts_.parentButton = parentButton_;
    spacer(10);
    // This button and the next carry the ids of their tool windows, by which buildToolWindows
    // finds them to enable or disable them.
    button(1010, "Parameters");
    button(1009, "Media");
    button(1011, "Palette");
    spacer(10);
    playButton_ = new PToggleButton(toolBar_, 1008, wxGetTranslation("off"), wxGetTranslation("on"));
    toolBar_->addControl(playButton_);
}

// Needs instance_ to be set. Saved geometry replaces a default only where it is positive: x 40, y
// 0 and w 900 put the canvas at (40, 0) with width 900. The height given here is provisional, as
// the sizer sets the real one.
void NodletMainWindow::buildCanvas()
{
    wxPoint at(251, 0);
    wxSize size(600, 500);
    NodletDocument* doc = document();
    NodletGroup* root = doc ? doc->getRoot() : nullptr;
    if (root) {
        const NodletRect rect = root->getGeometry(0);
        if (rect.x > 0)
            at.x = int(rect.x);
        if (rect.y > 0)
            at.y = int(rect.y);
        if (rect.w > 0)
            size.x = int(rect.w);
        size.y = 100;
    }
    Log::info("NodletMainWindow::buildGUI() new Patchbay in");
    auto* view = new Patchbay(instance_, root, this, wxID_ANY, at, size, -1);
    instance_->setCanvas(view);
    // The frame takes its own size: a canvas as wide as the patch's saved
    // frame would widen the frame by its borders at every start.
    view->SetMinSize(wxSize(kCanvasMinSize, kCanvasMinSize));
    // Patches are opened and saved at the canvas's scale from now on.
    if (doc)
        doc->canvasScale = view->getBackingScale();
    parts_.canvas = view;
    Log::info("NodletMainWindow::buildGUI() new Patchbay out");
    view->SetName("Patchbay");
}

void NodletMainWindow::buildToolWindows()
{
    for (int id : kToolWindowMenuIds) {
        // Slave mode is tested first, so the ReWire manager is not asked for there. Otherwise the
        // window is left out when there is no manager or it has no devices.
        if (id == 1024 && slaveMode())
            continue;
        if (id == 1024 && (!ReWireManager::instance() || ReWireManager::instance()->devices().empty()))
            continue;
        auto maker = toolWindowMakers().find(id);
        if (maker == toolWindowMakers().end() || !maker->second)
            continue;
        // A maker may return null; the id then gets no entry and its menu item and button stay
        // disabled.
        if (wxFrame* window = maker->second(this)) {
            window->SetAutoLayout(true);
            window->Show(false);
            parts_.setToolWindow(id, window);
        }
        if (id == 1021) {
            Log::info("NodletMainWindow::buildGUI() palette in");
            palette_ = new NodletsTree(this, wxSize(265, 460));
            parts_.palette = palette_;
            Log::info("NodletMainWindow::buildGUI() palette out");
        }
    }
    // The loop skips to the next id when 1021 has no maker, before it reaches the palette, so the
    // palette is made here in that case.
    if (!palette_) {
        Log::info("NodletMainWindow::buildGUI() palette in");
        palette_ = new NodletsTree(this, wxSize(265, 460));
        parts_.palette = palette_;
        Log::info("NodletMainWindow::buildGUI() palette out");
    }
    // Needed even if no window was made, because setToolWindow has then not updated the items at
    // all.
    parts_.updateToolWindowItems();
    for (int id : kToolWindowMenuIds)
        if (wxWindow* button = toolBar_ ? toolBar_->FindWindow(id) : nullptr)
            button->Enable(toolWindow(id) != nullptr);
}

void NodletMainWindow::applySavedModes()
{
    int32_t keep = 0, autosave = 0;
    readConfigIntValue("Application.keepAutosaveSetting", keep);
    // The stored autosave state counts only while the user keeps that setting; the destructor
    // writes it under the same condition.
    if (keep != 0)
        readConfigIntValue("Application.autosave", autosave);
    if (keep != 0 && autosave != 0) {
        setAutoSave(true);
        checkMenuItem(1058, true);
    }
    int32_t ghost = 0;
    readConfigIntValue("MainWindow.ghostMode", ghost);
    if (ghost > 0) {
        checkMenuItem(1065, true);
        writeConfigIntValue("MainWindow.ghostMode", 1);
        int32_t alpha = 85;
        readConfigIntValue("MainWindow.ghostModeAlpha", alpha);
        commands_->setGhostMode(true, alpha);
    }
}

void NodletMainWindow::showProcessingState()
{
    if (processing(true)) {
        // flipPlayButton reverses the button, so it must be called only when the button does not
        // show "on" yet.
        if (playButton_ && !playButton_->isToggled())
            flipPlayButton();
        checkMenuItem(1031, true);
        setStatus(3, _("Playing"));
        processStartCount_ = DeviceManager::instance()->getProcessCount(instance_);
    } else {
        setStatus(3, _("Stopped"));
        setStatus(1, wxEmptyString);
        setStatus(2, wxEmptyString);
    }
}

bool NodletMainWindow::Show(bool show)
{
    // Under a window manager the toolkit shows the frame only once the
    // manager gave the size of its decorations, and on the way lays the
    // frame out once at 2 x 1 pixels: too small for the menu bar, which
    // therefore waits for the frame to be on screen.
    wxMenuBar* bar = GetMenuBar();
    if (show && !IsShown() && bar) {
        bar->Hide();
        Bind(wxEVT_SHOW, &NodletMainWindow::onFirstShown, this);
    }
    NodletDocument* doc = show ? document() : nullptr;
    // The uids are noted before the frame is shown, since showing it can already trigger onShown,
    // and before openSavedWindows empties the list they are read from.
    if (doc)
        reopened_.opened(uidsOf(doc->getPendingWindows()));
    const bool result = wxFrame::Show(show);
    if (!show)
        return result;
    if (doc)
        openSavedWindows(doc->getPendingWindows());
    int32_t paletteShown = 1;
    readConfigIntValue("Palette.shown", paletteShown);
    if (paletteShown != 0 && palette_) {
        palette_->setContentTop(toolBar_ ? toolBar_->GetSize().y : 20);
        if (!palette_->isOpen() && palette_->panel())
            palette_->panel()->SetFocus();
        palette_->toggle();
    }
    return result;
}

// A text in field 3 that needs more than the usual width widens the field for as long as it
// stands. With a usual width of 120, a text needing 150 sets stateTextWidth_ to 150; the next
// "Playing" sets it back to 0. The line is laid out again only when that value changes.
void NodletMainWindow::setStatus(int field, const wxString& text)
{
    wxStatusBar* status = GetStatusBar();
    if (!status || field >= status->GetFieldsCount())
        return;
    status->SetStatusText(text, field);
    if (field != 3)
        return;
    const int needed = status->GetTextExtent(text).x + kStateMargin;
    const int wider = needed > stateFieldWidth_ ? needed : 0;
    if (wider != stateTextWidth_) {
        stateTextWidth_ = wider;
        fitStatusLine();
    }
}

void NodletMainWindow::checkMenuItem(int id, bool checked)
{
    if (wxMenuBar* bar = GetMenuBar())
        if (wxMenuItem* item = bar->FindItem(id); item && item->IsCheckable())
            item->Check(checked);
}

bool NodletMainWindow::isMenuItemChecked(int id) const
{
    if (wxMenuBar* bar = GetMenuBar())
        if (wxMenuItem* item = bar->FindItem(id); item && item->IsCheckable())
            return item->IsChecked();
    return false;
}

int NodletMainWindow::getWidth()
{
    return GetSize().x;
}

int NodletMainWindow::getHeight()
{
    return GetSize().y;
}

int NodletMainWindow::getX()
{
    return GetPosition().x;
}

int NodletMainWindow::getY()
{
    return GetPosition().y;
}

bool NodletMainWindow::setGeometry(const NodletRect& rect)
{
    // The base class decides whether the rectangle is accepted. An accepted one without a positive
    // size, or one that arrives while the frame is maximized, leaves the frame as it is.
    const bool accepted = NodletGUI::setGeometry(rect);
    if (accepted && rect.w > 0 && rect.h > 0 && !IsMaximized())
        SetSize(int(rect.x), int(rect.y), int(rect.w), int(rect.h), wxSIZE_AUTO);
    return accepted;
}

WindowHandle* NodletMainWindow::getWindowHandle()
{
    return ModuleWindow::handleOf(this);
}

void NodletMainWindow::getScreenRect(int& x, int& y, int& width, int& height)
{
    x = getX();
    y = getY();
    width = getWidth();
    height = getHeight();
}

// Once the canvas has drawn (its scene exists then), the patch is moved to
// the middle of the view.
void NodletMainWindow::centrePatch()
{
    Patchbay* view = canvas();
    if (centred_ || !view || view->framesDrawn() < 1)
        return;
    // Set even for an empty scene, so modules added later do not make the view jump.
    centred_ = true;
    if (Scene* scene = view->getScene(); scene && !scene->getChildren().empty()) {
        const Scene::Bounds b = scene->computeContentBounds();
        // The scene moves by the negative midpoint of its content: bounds from 100 to 500 give
        // -300, which brings the middle to the origin.
        scene->position.x = float(-(b.minX + b.maxX) / 2.0);
        scene->position.y = float(-(b.minY + b.maxY) / 2.0);
        view->requestRedraw();
    }
}

void NodletMainWindow::onIdle(wxIdleEvent& event)
{
    centrePatch();
    raiseReopenedWindows();
    commands_->onIdle(event);
}

void NodletMainWindow::onRedrawTimer(wxTimerEvent&)
{
    if (instance_ && instance_->getGuiIdleList())
        instance_->getGuiIdleList()->run();
}

void NodletMainWindow::onSelectAll(wxCommandEvent& event)
{
    // Skipping the event leaves the key to the text control that has the focus, so it selects its
    // own text and not the modules.
    if (MainWindowCommands::focusTakesPlainKeys())
        event.Skip();
    else
        commands_->onSceneKey(event);
}

void NodletMainWindow::onVersionCheck(wxCommandEvent&)
{
    if (auto runner = dialogRunners().find(1017); runner != dialogRunners().end())
        runner->second(this);
}

void NodletMainWindow::onFirstShown(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown())
        return;
    // Needed for the first appearance only; Show binds the handler again if the frame is shown
    // after being hidden. The Skip above lets onShown, bound in the constructor, receive the event
    // too.
    Unbind(wxEVT_SHOW, &NodletMainWindow::onFirstShown, this);
    if (wxMenuBar* bar = GetMenuBar())
        bar->Show();
}

void NodletMainWindow::onShown(wxShowEvent& event)
{
    event.Skip();
    reopened_.mainWindowShown(event.IsShown());
}

void NodletMainWindow::raiseReopenedWindows()
{
    // Windows become due only when the stacked messages have been shown and the main loop is at
    // its own level, not inside a nested one such as a modal dialog's.
    for (const std::string& uid : reopened_.due(StackedMessages::shown() && atMainLoopLevel())) {
        Nodlet* module = findNodletByUID(uid);
        Parameter* open = module ? module->getParameter(Nodlet::ParamOpenUI) : nullptr;
        bool on = false;
        // A window the user has closed in the meantime has its parameter off and is not brought
        // back; a deleted module is not found at all.
        if (open && open->getValue(on) && on)
            module->showGUI(getWindowHandle());
    }
}

void NodletMainWindow::onSize(wxSizeEvent& event)
{
    fitStatusLine();
    if (palette_ && palette_->isOpen()) {
        // The layout has to run first, so that the tool bar height read next is the one for the
        // new frame size.
        Layout();
        palette_->setContentTop(toolBar_ ? toolBar_->GetSize().y : 20);
    }
    commands_->onSize(event);
}

void NodletMainWindow::tearDown()
{
    // The timers stop first, so no redraw tick arrives while the windows go. A second call finds
    // no entries and no palette and does nothing more to them.
    redrawTimer_.Stop();
    statusTimer_.reset();
    messageTimer_.reset();
    activityTimer_.reset();
    keepAwake_.release();
    for (int id : kToolWindowMenuIds) {
        if (wxTopLevelWindow* window = toolWindow(id)) {
            // The entry goes first, so no command or menu item refers to a window being destroyed.
            // The geometry is saved while the window still exists.
            parts_.setToolWindow(id, nullptr);
            FrameGeometry::save(window);
            window->Destroy();
        }
        // The palette is deleted at the place in the order where buildToolWindows makes it, and
        // the pointer in parts_ is cleared before the object goes.
        if (id == 1021 && palette_) {
            parts_.palette = nullptr;
            delete palette_;
            palette_ = nullptr;
        }
    }
}

} // namespace tarvik
