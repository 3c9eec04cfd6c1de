/*
 * Runs the frame around one module: its bars on top, the module's own panel below them and a
 * status line at the bottom. A reported parameter change touches no widget; parameterChanged marks
 * the id, and OnIdle later takes the marks, updates the bar choices for built-in ids and hands the
 * module ids to the panel. User commands run the other way, from the bars through onBarCommand to
 * the module. Closing by the user hides the frame, and the destructor saves the geometry, leaves
 * the listener lists and then takes the panel down.
 */
#include "widgets/windows/ModuleWindow.h"

#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/Nodlet.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/preferences/Settings.h"
#include "widgets/windows/FloatingFrames.h"
#include "widgets/windows/ModuleWindowParts.h"
#include "widgets/KeptOuterSize.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/generic/GUIGeneric.h"

#include <wx/display.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// A null source gives an empty string, so the "None" entry, whose client data is null, can be
// compared like the others.
std::string uidOf(SyncSource* source)
{
    return source ? source->getSourceUID() : std::string();
}

} // namespace

// Gives GUIContainer the two functions that build this window and the generic panel; each turns
// the parent's WindowHandle back into a wxWindow.
void ModuleWindow::registerFactories()
{
    GUIContainer::setWindowFactory([](Nodlet* module, const NodletRect& rect, WindowHandle* parent) -> GUIContainer* {
        return new ModuleWindow(module, rect, windowOf(parent));
    });
    GUIContainer::setGenericPanelFactory([](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
        return new GUIGeneric(module, windowOf(parent));
    });
}

// The order of the steps matters: bars are added before the panel because the sizer's rows follow
// the order of adding, the sizer is fitted once its items are in, and placeFrame comes after that
// because it starts from the fitted size.
ModuleWindow::ModuleWindow(Nodlet* module, const NodletRect& saved, wxWindow* parent)
    : module_(module)
    , changedIds_(ChangedParameterIds::capacityFor(module))
    , parent_(parent)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN |
                 wxFRAME_NO_TASKBAR;
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    Create(parent, wxID_ANY, wxString::FromUTF8(module->getName()), wxDefaultPosition, wxDefaultSize, style,
           "frame");
    // Measured before the window manager told the decorations, the least
    // size leaves them out: the window is fitted again once they are known,
    // or it would open that much smaller than its content (and grow by it
    // at the next showing).
    keepOuterSize(this, wxDefaultSize, [this] { fitKeepingSize(); });
    FloatingFrames::add(this);
    // The close and move handlers below are bound for FrameId, and Create gave the frame an
    // arbitrary id, so without this line they would not be called.
    SetId(FrameId);
    applySkinBackground(this);

    int x = -1;
    int y = -1;
    bool useDefault = false;
    getPlacement(saved, x, y, useDefault);

    mainSizer_ = new wxFlexGridSizer(1, 0, 0);
    mainSizer_->AddGrowableCol(0);
    // The growable row is the panel's. With a presets bar the rows are presets 0, tools 1, panel
    // 2; without one they are tools 0, panel 1. addPanelBar moves it further down for each bar it
    // adds.
    if (module_->hasFlags(Nodlet::FlagPresets) || module_->hasFlags(Nodlet::FlagRandomize)) {
        mainSizer_->AddGrowableRow(2);
        buildPresetsBar();
        mainSizer_->Add(presetsBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    } else {
        mainSizer_->AddGrowableRow(1);
    }
    buildToolsBar();
    mainSizer_->Add(toolsBar_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);

    // addPanelBar takes bars only while panel_ is null, so a panel that wants bars of its own has
    // to add them before createGUI returns.
    panel_ = module_->createGUI(handleOf(this));
    if (auto* panelWindow = dynamic_cast<wxWindow*>(panel_)) {
        // Expanding only: with the toolkit's grid sizers a vertical
        // alignment would win over wxEXPAND and keep the panel from growing
        // with the window.
        mainSizer_->Add(panelWindow, 0, wxEXPAND, 0);
        // The panel's size at this point becomes its least size; fitToShownContent can raise it
        // once the window is up.
        mainSizer_->SetItemMinSize(panelWindow, panelWindow->GetSize());
    }
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
    SetSizer(mainSizer_);
    mainSizer_->SetSizeHints(this);
    Fit();
    placeFrame(saved, x, y, useDefault);

    Bind(wxEVT_CLOSE_WINDOW, &ModuleWindow::onClose, this, FrameId);
    Bind(wxEVT_MOVE, &ModuleWindow::onMove, this, FrameId);
    bindPresetCommands();
    // The bar's buttons arrive as menu events and its choices as choice events; one handler serves
    // both and tells them apart by id.
    Bind(wxEVT_MENU, &ModuleWindow::onBarCommand, this, RenameId);
    Bind(wxEVT_MENU, &ModuleWindow::onBarCommand, this, LearnId);
    Bind(wxEVT_CHOICE, &ModuleWindow::onBarCommand, this, ModeId);
    Bind(wxEVT_CHOICE, &ModuleWindow::onBarCommand, this, SyncId);
}

// Without a saved width the fitted size is used with a small margin: a fitted 300 x 200 opens at
// 320 x 201, and with a saved height of 150 at 320 x 151.
void ModuleWindow::placeFrame(const NodletRect& saved, int x, int y, bool useDefault)
{
    const wxSize fitted = GetSize();
    if (saved.w > 0.0f) {
        SetSize(static_cast<int>(saved.w), static_cast<int>(saved.h));
    } else {
        const int height = saved.h > 0.0f ? static_cast<int>(saved.h) : fitted.y;
        SetSize(fitted.x + 20, height + 1);
    }
    if (useDefault) {
        CentreOnParent(wxBOTH);
        const wxPoint at = GetPosition();
        // Centring on a parent near the top of the screen can put the caption too high: a y of 20
        // becomes 50, x stays.
        if (at.y < 50)
            Move(at.x, 50);
    } else {
        Move(x, y);
    }
}

void ModuleWindow::buildToolsBar()
{
    toolsBar_ = new PToolBar(this, wxID_ANY, wxSize(20, 24));
    toolsBar_->addControl(new PButton(toolsBar_, RenameId, _("Rename")));

    std::vector<Parameter*> visible;
    module_->getVisibleParameters(visible);
    // learnButton_ is not created for a module without visible parameters, so code that uses it
    // checks for null first.
    if (module_->hasFlags(Nodlet::FlagDefault4) && !visible.empty()) {
        learnButton_ = new PToggleButton(toolsBar_, LearnId, _("MIDI Learn"), _("Learning"));
        toolsBar_->addControl(learnButton_);
    }

    // Must come before the mode choice is filled: getControlParameter goes through modeModule,
    // which needs modeFromWrapper_ and the UID to find the right module. Keeping the UID and not a
    // pointer means the wrapper is looked up on each use.
    if (auto* group = dynamic_cast<NodletGroup*>(module_); group && group->wrapperMarked) {
        modeFromWrapper_ = true;
        wrapperUID_ = group->wrapperOwnerUID;
    }

    wxSizer* row = toolsBar_->GetSizer();
    if (module_->hasFlags(Nodlet::FlagModeAndFades)) {
        row->Add(2, 2);
        toolsBar_->addControl(new StaticText(toolsBar_, wxID_ANY, _("Mode")));
        modeChoice_ = new Choice(toolsBar_, ModeId);
        modeChoice_->listener = this;
        ModuleWindowParts::fillModeChoice(modeChoice_, getControlParameter(ModeId));
        toolsBar_->addControl(modeChoice_);
    }

    // A group gets the sync choice even without FlagSyncable. fillSyncChoice then hides it, and
    // sourceAdded can show it later without building anything.
    const bool isGroup = dynamic_cast<NodletGroup*>(module_) != nullptr;
    if (isGroup || module_->hasFlags(Nodlet::FlagSyncable)) {
        row->Add(2, 2);
        syncLabel_ = new StaticText(toolsBar_, SyncLabelId, _("Sync"));
        toolsBar_->addControl(syncLabel_);
        syncChoice_ = new Choice(toolsBar_, SyncId, wxSize(150, -1));
        toolsBar_->addControl(syncChoice_);
        fillSyncChoice();
    }
    toolsBar_->fitToRow();
}

// For a bar whose content changed its width: the bar takes its new size first, so that the window
// is then fitted to the right one.
void ModuleWindow::refitBar(PToolBar* bar)
{
    bar->fitToRow();
    fitKeepingSize();
}

// Entry 0 is "None" with null client data, and the entries from 1 on carry their SyncSource; the
// searches by UID elsewhere start at 1 for this reason. Without a context or a manager "None" is
// the sole entry and no listener is registered.
void ModuleWindow::fillSyncChoice()
{
    syncChoice_->Append(_("None"), static_cast<void*>(nullptr));
    int selected = 0;
    const std::string current = uidOf(module_->getSyncSource());
    NodletContext* context = module_->getContext();
    SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr;
    if (manager) {
        std::vector<SyncSource*> sources;
        manager->getSources(sources);
        NodletGroup* parentGroup = module_->getParentGroup();
        for (SyncSource* source : sources) {
            const std::string uid = source->getSourceUID();
            if (dynamic_cast<NodletGroup*>(source)) {
                // Of the groups, the module's own parent is the one offered, under a fixed label
                // in place of its name.
                if (!parentGroup || parentGroup->getUID() != uid)
                    continue;
                syncChoice_->Append(_("Same as group"), source);
            } else {
                // A module cannot be its own sync source.
                if (uid == module_->getUID())
                    continue;
                syncChoice_->Append(wxString::FromUTF8(source->getName()), source);
            }
            // The entry just appended is the last one: if it is the third in the list, the count
            // is 3 and the selection 2.
            if (!current.empty() && uid == current)
                selected = static_cast<int>(syncChoice_->GetCount()) - 1;
        }
    }
    if (module_->hasFlags(Nodlet::FlagSyncable)) {
        syncChoice_->SetSelection(selected);
    } else {
        syncChoice_->SetSelection(0);
        syncChoice_->Hide();
        syncLabel_->Hide();
    }
    if (manager) {
        manager->addSyncSourceListener(this);
        NameChangeBroadcaster::instance()->addListener(this);
        // Tells the destructor that there are registrations to undo; both are made together or not
        // at all.
        listenersRegistered_ = true;
    }
}

// The geometry is read first, while the frame still has its size, and a frame with a zero side is
// not saved. closing_ is set before the teardown, so that parameter changes reported during it are
// dropped and not marked.
ModuleWindow::~ModuleWindow()
{
    if (GetSize().x != 0 && GetSize().y != 0)
        module_->setGUIGeometry(getGeometry());
    closing_ = true;
    if (listenersRegistered_) {
        if (NodletContext* context = module_->getContext())
            if (SyncSourceManager* manager = context->getSyncSourceManager())
                manager->removeSyncSourceListener(this);
        NameChangeBroadcaster::instance()->removeListener(this);
    }
    if (learnSource_) {
        // The target is cleared while learnSource_ is still set; the life listener is removed and
        // the pointer dropped after that.
        setLearnTarget(nullptr);
        learnSource_->removeLifeListener(this);
        learnSource_ = nullptr;
    }
    if (NodletContext* context = module_->getContext())
        context->removeGuiIdleListener(this);
    Unbind(wxEVT_CLOSE_WINDOW, &ModuleWindow::onClose, this, FrameId);
    Unbind(wxEVT_MOVE, &ModuleWindow::onMove, this, FrameId);
    // The panel goes first through its interface; the toolkit then deletes
    // the remaining children with the frame.
    if (auto* panelWindow = dynamic_cast<wxWindow*>(panel_)) {
        // Taken out of the sizer before it is destroyed, so that mainSizer_ keeps no item for a
        // window that is gone.
        mainSizer_->Detach(panelWindow);
        panelWindow->Destroy();
    } else {
        // A panel that is no wxWindow is not a child of the frame, so the toolkit would not delete
        // it.
        delete panel_;
    }
    panel_ = nullptr;
}

int ModuleWindow::getWidth()
{
    return GetSize().x;
}

int ModuleWindow::getHeight()
{
    return GetSize().y;
}

int ModuleWindow::getX()
{
    return GetPosition().x;
}

int ModuleWindow::getY()
{
    return GetPosition().y;
}

// The base class decides first; when it refuses the rectangle the frame is left where it is.
bool ModuleWindow::setGeometry(const NodletRect& rect)
{
    if (!NodletGUI::setGeometry(rect))
        return false;
    SetSize(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w), static_cast<int>(rect.h));
    return true;
}

// Showing raises the frame and gives the focus to the panel. Hiding remembers the size for the
// next showing. A second hide changes nothing in closedSize_, because the size is taken only from
// a frame that is still shown.
void ModuleWindow::show(bool visible)
{
    if (visible) {
        // Shown again after a close, the window manager tells the
        // decorations anew; the window keeps the size it was closed at.
        if (!IsShown() && closedSize_.IsFullySpecified())
            keepOuterSize(this, closedSize_);
        Show(true);
        Raise();
        SetFocus();
        if (panel_)
            panel_->setFocus();
        // Done once, at the first showing. CallAfter puts the fitting off until control is back in
        // the event loop, because the controls can be measured properly only when the window is
        // up.
        if (!fittedOnScreen_) {
            fittedOnScreen_ = true;
            CallAfter(&ModuleWindow::fitToShownContent);
        }
    } else {
        // Full screen is left before the size is read, or the full-screen size would be kept; a
        // maximized size is not remembered either.
        if (IsFullScreen())
            ShowFullScreen(false);
        if (IsShown() && !IsMaximized())
            closedSize_ = GetSize();
        Hide();
    }
    shown = visible;
}

void ModuleWindow::addPanelBar(PToolBar* bar)
{
    if (!bar || panel_)
        return;
    // The panel is added after its bars, so the row it will take is the
    // next one both before and after the bar goes in.
    const size_t panelRow = mainSizer_->GetItemCount();
    if (mainSizer_->IsRowGrowable(panelRow))
        mainSizer_->RemoveGrowableRow(panelRow);
    mainSizer_->Add(bar, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    mainSizer_->SetItemMinSize(bar, bar->GetSize());
    mainSizer_->AddGrowableRow(panelRow + 1);
}

// Raises the panel's least size to what its controls need on screen and does not lower it: with
// 300 x 200 before and a best size of 280 x 240 the result is 300 x 240. Cached best sizes are
// dropped first, since they date from before the showing.
void ModuleWindow::fitToShownContent()
{
    auto* panelWindow = dynamic_cast<wxWindow*>(panel_);
    wxSizerItem* item = panelWindow ? mainSizer_->GetItem(panelWindow) : nullptr;
    if (!item)
        return;
    forgetBestSizes(panelWindow);
    const wxSize best = panelWindow->GetBestSize();
    const wxSize before = item->GetMinSize();
    const wxSize wanted(std::max(before.x, best.x), std::max(before.y, best.y));
    if (wanted != before) {
        mainSizer_->SetItemMinSize(panelWindow, wanted);
        fitKeepingSize();
    }
    // A window that keeps its size (one a paste or a patch brought) gives
    // its panel no new size, and the panel's controls would keep the room
    // they were measured for before the window was up: a value box a
    // quarter of its text wide.
    layOutAgain(panelWindow);
}

void ModuleWindow::fitKeepingSize()
{
    // The sizer's size hints fit the frame to its least size as well: the
    // frame keeps the size it had (the user's) where that still holds the
    // content. Its client size is not read after the fitting: until the
    // toolkit has settled the frame on screen it is the client size of
    // either frame size, and the frame would keep the size the patch asked
    // for or shrink to its least size by timing.
    const wxSize size = GetSize();
    mainSizer_->SetSizeHints(this);
    const wxSize fitted = GetSize();
    const wxSize least = GetMinSize();
    // Each side takes the largest of the three: a 400 x 300 frame whose content needs 320 x 340
    // ends at 400 x 340.
    SetSize(std::max({size.x, fitted.x, least.x}), std::max({size.y, fitted.y, least.y}));
    Layout();
}

void ModuleWindow::setTitle(const std::string& name)
{
    SetTitle(wxString::FromUTF8(name));
    if (panel_)
        panel_->nameChanged(name);
}

// Leaves all widget work to OnIdle, so many reports of one id between two ticks cost one refresh.
void ModuleWindow::parameterChanged(int id)
{
    if (closing_)
        return;
    changedIds_.mark(id);
}

WindowHandle* ModuleWindow::getParentWindow() const
{
    return handleOf(parent_);
}

void ModuleWindow::setStatusText(const std::string& text)
{
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(wxString::FromUTF8(text), 0);
}

std::string ModuleWindow::getStatusText() const
{
    wxStatusBar* bar = GetStatusBar();
    return bar ? bar->GetStatusText(0).utf8_string() : std::string();
}

// The prefix picks the receiver: "CONTAINER_" commands are for this window, "CONTAINED_" ones go
// to the panel with the prefix cut off. The argument is cast without a check, so its type must fit
// the command: a Preset for "CONTAINER_Preset_Add", a std::string for the panel's commands, where
// null stands for an empty text. Other "CONTAINER_" commands do nothing and still return true.
bool ModuleWindow::executeCommand(const std::string& command, void* argument)
{
    static const std::string container = "CONTAINER_";
    static const std::string contained = "CONTAINED_";
    if (command.compare(0, container.size(), container) == 0) {
        if (command.substr(container.size()) == "Preset_Add" && presetChoice_ && argument) {
            presetChoice_->Append(wxString::FromUTF8(static_cast<const Preset*>(argument)->getName()));
            // A count of 1 means the list was empty until now, so the preset commands have
            // something to work on from here.
            if (presetChoice_->GetCount() == 1)
                enablePresetCommands(true);
            refitBar(presetsBar_);
        }
        return true;
    }
    if (command.compare(0, contained.size(), contained) == 0) {
        if (!panel_)
            return false;
        const std::string text = argument ? *static_cast<const std::string*>(argument) : std::string();
        return panel_->handleCommand(command.substr(contained.size()), text);
    }
    return false;
}

// Built-in ids are handled here and go no further; the panel gets the module ids, in one set, and
// only when there are some. Its guiIdle runs on every tick, changed parameters or not.
void ModuleWindow::OnIdle(double elapsedMs)
{
    std::set<int> builtIn;
    std::set<int> modules;
    if (!closing_ && !changedIds_.empty())
        changedIds_.takeFor(module_, builtIn, modules);
    // A mark may name a built-in parameter this module does not have. handleBuiltInChange relies
    // on this check where it uses the preset number parameter without testing for null.
    for (int id : builtIn)
        if (module_->getParameter(id))
            handleBuiltInChange(id);
    if (panel_) {
        if (!modules.empty())
            panel_->parametersChanged(modules);
        panel_->guiIdle(elapsedMs);
    }
    pollLearnSource();
}

// Brings the bar's choices in line with the module. A choice that was not built is skipped, and a
// sync source that is not in the list leaves the selection as it was.
void ModuleWindow::handleBuiltInChange(int id)
{
    if (id == Nodlet::ParamSyncSource && syncChoice_) {
        const std::string uid = uidOf(module_->getSyncSource());
        if (uid.empty()) {
            syncChoice_->SetSelection(0);
            return;
        }
        for (unsigned i = 1; i < syncChoice_->GetCount(); ++i)
            if (uidOf(static_cast<SyncSource*>(syncChoice_->GetClientData(i))) == uid) {
                syncChoice_->SetSelection(static_cast<int>(i));
                return;
            }
    } else if (id == Nodlet::ParamMode && modeChoice_) {
        if (Parameter* mode = getControlParameter(ModeId)) {
            int value = 0;
            mode->getValue(value);
            ModuleWindowParts::selectEntry(modeChoice_, value);
        }
    } else if (id == Nodlet::ParamPresetNumber && presetChoice_) {
        int value = 0;
        module_->getParameter(id)->getValue(value);
        // The preset number can lie outside the list: with 5 entries a value of 5 or -1 is
        // ignored.
        if (value >= 0 && value < static_cast<int>(presetChoice_->GetCount()))
            presetChoice_->SetSelection(value);
    }
}

// The module whose mode the bar shows and sets: the wrapper's owner for a marked group, otherwise
// the window's own module. The lookup by UID may find nothing, so callers test for null.
Nodlet* ModuleWindow::modeModule() const
{
    return modeFromWrapper_ ? findNodletByUID(wrapperUID_) : module_;
}

Parameter* ModuleWindow::getControlParameter(int controlId)
{
    if (controlId == ModeId) {
        Nodlet* target = modeModule();
        return target ? target->getParameter(Nodlet::ParamMode) : nullptr;
    }
    if (controlId == PresetChoiceId)
        return module_->getParameter(Nodlet::ParamPresetNumber);
    return nullptr;
}

void ModuleWindow::onClose(wxCloseEvent& event)
{
    // Learning ends before the window is hidden, and the button is toggled back first so that it
    // does not show "Learning" at the next opening.
    if (learning_) {
        if (learnButton_ && learnButton_->isToggled())
            learnButton_->toggle();
        stopLearning();
    }
    ModuleWindowParts::closedByUser(module_);
    // Hidden here as well: the instance's hide may only come later (or,
    // without an instance, never).
    show(false);
    // The veto tells the caller of Close() that the frame lives on: it is hidden and can be shown
    // again.
    if (event.CanVeto())
        event.Veto();
}

void ModuleWindow::onMove(wxMoveEvent& event)
{
    ModuleWindowParts::moved(module_, GetPosition());
    // Skipped so that the toolkit's own handling of the move still runs.
    event.Skip();
}

void ModuleWindow::onBarCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case RenameId: {
        RenameDialog dialog(this, wxString::FromUTF8(module_->getName()));
        // This is a request to the module; the caption changes when setTitle is called.
        if (dialog.ShowModal() == wxID_OK)
            module_->requestRename(dialog.value.utf8_string());
        break;
    }
    case LearnId:
        if (learning_)
            stopLearning();
        else
            startLearning();
        break;
    case ModeId: {
        Nodlet* target = modeModule();
        Parameter* mode = target ? target->getParameter(Nodlet::ParamMode) : nullptr;
        if (!mode || modeChoice_->GetSelection() == wxNOT_FOUND)
            break;
        mode->setValue(modeChoice_->GetSelection());
        // While learning, using a control makes its parameter the one to be learned, and the mode
        // choice is no exception.
        if (learning_)
            setLearnTarget(mode);
        // Sent through the module that owns the parameter, which is not module_ when the mode
        // comes from a wrapper.
        target->fireParameterUpdate(mode, true);
        break;
    }
    case SyncId: {
        const int selected = syncChoice_->GetSelection();
        // "None" carries null client data, so choosing it and having no selection both clear the
        // module's sync source.
        auto* source = selected == wxNOT_FOUND ? nullptr : static_cast<SyncSource*>(syncChoice_->GetClientData(selected));
        module_->setSyncSource(source);
        if (source)
            source->addListener(module_);
        if (NodletContext* context = module_->getContext())
            context->pushEvent(InstanceEvent::Redraw, nullptr);
        break;
    }
    default:
        break;
    }
}

void ModuleWindow::sourceAdded(SyncSource* source)
{
    if (!syncChoice_ || !source)
        return;
    // A group is not appended to the list here. If it is this window's own module, the sync choice
    // is shown, and the bar is refitted because it needs more room.
    if (dynamic_cast<NodletGroup*>(source)) {
        if (source->getSourceUID() == module_->getUID()) {
            syncChoice_->Show();
            syncLabel_->Show();
            refitBar(toolsBar_);
        }
        return;
    }
    if (source->getSourceUID() != module_->getUID())
        syncChoice_->Append(wxString::FromUTF8(source->getName()), source);
}

// Mirrors sourceAdded: the module's own group hides the choice, another source loses its entry.
// The search reads the UID through the stored pointers, so the sources in the list must still be
// alive when this is called.
void ModuleWindow::sourceRemoved(SyncSource* source)
{
    if (!syncChoice_ || !source)
        return;
    if (dynamic_cast<NodletGroup*>(source)) {
        if (source->getSourceUID() == module_->getUID()) {
            syncChoice_->Hide();
            syncLabel_->Hide();
            refitBar(toolsBar_);
        }
        return;
    }
    const std::string uid = source->getSourceUID();
    for (unsigned i = 1; i < syncChoice_->GetCount(); ++i)
        if (uidOf(static_cast<SyncSource*>(syncChoice_->GetClientData(i))) == uid) {
            syncChoice_->Delete(i);
            syncChoice_->SetSelection(0);
            // Delete moves the later entries down by one, so the loop must not go on with the old
            // index.
            return;
        }
}

// Finds the entry by UID, not by the old name, since two sources may share a name. Groups are
// passed over because their entry has a fixed label.
void ModuleWindow::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    auto* source = dynamic_cast<SyncSource*>(object);
    if (!syncChoice_ || !source || dynamic_cast<NodletGroup*>(source))
        return;
    const std::string uid = source->getSourceUID();
    for (unsigned i = 1; i < syncChoice_->GetCount(); ++i)
        if (uidOf(static_cast<SyncSource*>(syncChoice_->GetClientData(i))) == uid) {
            syncChoice_->SetString(i, wxString::FromUTF8(newName));
            syncChoice_->SetClientData(i, source);
            return;
        }
}

} // namespace tarvik
