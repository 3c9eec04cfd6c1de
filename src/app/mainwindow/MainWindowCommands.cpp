/*
 * Carries out the main window's menu commands by passing each to the part that does the work: the
 * edit history, the canvas and its scene, the palette, the settings or the window arrangement.
 * Handlers reach those parts through one shared set of pointers, read anew at every call, and do
 * nothing for an optional part that is null. Edit commands first look at the keyboard focus, then
 * submit undoable steps to the history. Canvas commands go either as key codes to the scene or as
 * menu events to the canvas. After steps that can change the selection or the history, the edit
 * menus are refreshed.
 */
#include "app/mainwindow/MainWindowCommands.h"

#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/WindowArrangement.h"
#include "app/menus/MenuBar.h"
#include "app/menus/MenuCommand.h"
#include "app/preferences/PrefDialog.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/gl/GLObject.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/GuiIdleList.h"
#include "model/context/InstanceEvent.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "widgets/dialogs/SelectedTextEntryDialog.h"
#include "widgets/skin/Skin.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tarvik {

namespace {

// The key and the scene's modifier bits (1 zoom, 8 Command) of the canvas
// key commands.
struct SceneKey {
    int id;
    int key;
    int bits;
};

// The codes are wxWidgets key codes: 314 to 317 are left, up, right and down, 313 is Home. Zooming
// shares the up and down arrows with scrolling and differs only in bit 1, so ZoomIn sends 315 with
// 1 and SceneUp sends 315 with 0.
constexpr SceneKey kSceneKeys[] = {
    {MenuIds::Delete, 127, 0},       {MenuIds::SelectAll, 65, 8},   {MenuIds::SceneLeft, 314, 0},
    {MenuIds::SceneRight, 316, 0},   {MenuIds::SceneUp, 315, 0},    {MenuIds::SceneDown, 317, 0},
    {MenuIds::ZoomIn, 315, 1},       {MenuIds::ZoomOut, 317, 1},    {MenuIds::SceneHome, 313, 0},
    {MenuIds::UnselectAll, 27, 0},   {MenuIds::SceneParent, 9, 0},
};

// Gives a pointer into the static table, or null for an id that has no row; callers must test for
// null.
const SceneKey* sceneKey(int id)
{
    for (const SceneKey& k : kSceneKeys)
        if (k.id == id)
            return &k;
    return nullptr;
}

// Commands bound to keys without Command: while a text, tree or list
// control has the focus the key is that control's.
bool isPlainKeyCommand(int id)
{
    // The range test depends on the numeric order of MenuIds: an id inserted between SceneLeft and
    // Rename becomes a plain key command and is withheld from the patch while a control has the
    // focus.
    return id == MenuIds::Delete || (id >= MenuIds::SceneLeft && id <= MenuIds::Rename);
}

// The text field that has the keyboard focus: the edit commands act on its
// text then, never on the patch.
wxTextEntry* focusedText()
{
    // Null both when nothing has the focus and when the focused window is no text entry, as
    // dynamic_cast passes a null pointer through.
    return dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
}

// Takes the check mark from the menu bar when it has the item, and otherwise from the event, so a
// command sent without a menu bar still carries its state. FindItem comes first because IsChecked
// needs an existing item.
bool checkState(wxFrame* frame, int id, const wxCommandEvent& event)
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (bar && bar->FindItem(id))
        return bar->IsChecked(id);
    return event.IsChecked();
}

} // namespace

// The lambda looks up the frame each time it is called, so the frame may be set after this object
// is built. The parts are held by reference and must outlive this object.
MainWindowCommands::MainWindowCommands(MainWindowParts& parts)
    : parts_(parts), closeKey_([this]() -> wxTopLevelWindow* { return parts_.frame; })
{
    // The text is written only on OK; after a cancel the caller's string is unchanged.
    askFindText = [](wxWindow* parent, std::string& text) {
        SelectedTextEntryDialog dialog(parent, _("Name :"), _("Highlight nodlet by name"), wxString());
        if (dialog.ShowModal() != wxID_OK)
            return false;
        text = dialog.value.utf8_string();
        return true;
    };
}

void MainWindowCommands::bindTo(wxEvtHandler& window)
{
    // Table rows with a null handler belong to no method here and are left unbound. The window
    // keeps a plain pointer to this object as the event sink, so this object must live as long as
    // the window can send events.
    for (const MenuCommand& command : menuCommands())
        if (command.commands)
            window.Bind(wxEVT_MENU, command.commands, this, command.id);
    window.Bind(wxEVT_IDLE, &MainWindowCommands::onIdle, this);
    window.Bind(wxEVT_MENU_OPEN, &MainWindowCommands::onMenuOpen, this);
    window.Bind(wxEVT_SIZE, &MainWindowCommands::onSize, this);
}

// Edit

void MainWindowCommands::onUndo(wxCommandEvent&)
{
    if (wxTextEntry* text = focusedText()) {
        // A focused text field claims the command even when it has nothing to undo; the patch's
        // history is not tried as a fallback.
        if (text->CanUndo())
            text->Undo();
    } else if (parts_.history && parts_.history->canUndo()) {
        parts_.history->undo();
        if (parts_.canvas)
            parts_.canvas->updateEditMenus();
    }
}

void MainWindowCommands::onRedo(wxCommandEvent&)
{
    if (wxTextEntry* text = focusedText()) {
        if (text->CanRedo())
            text->Redo();
    } else if (parts_.history) {
        parts_.history->redo();
        if (parts_.canvas)
            parts_.canvas->updateEditMenus();
    }
}

void MainWindowCommands::cutOrCopy(int mode)
{
    Patchbay* canvas = parts_.canvas;
    if (!canvas || !parts_.history)
        return;
    std::vector<GLObject*> selection;
    // The selection is gathered from the scene at the moment of the command, so both the check
    // below and the command work on the same list.
    GLObject::collectSelected(canvas->getScene(), selection);
    // Nothing to act on records no step and leaves the clipboard alone.
    if (!CutSelectionCommand::actsOn(selection))
        return;
    const wxString name = mode == CutSelectionCommand::Cut ? _("Cut Selection") : _("Copy Selection");
    parts_.history->submit(
        new CutSelectionCommand(canvas->getCurrentGroup(), selection, parts_.instance, mode, name));
    // A cut restarts the count at 0 and a copy at 1, and each onPaste adds one: a copy followed by
    // two pastes leaves 3.
    canvas->pasteCount = mode == CutSelectionCommand::Cut ? 0 : 1;
    canvas->updateEditMenus();
}

void MainWindowCommands::onCut(wxCommandEvent&)
{
    if (wxTextEntry* text = focusedText())
        text->Cut();
    else
        cutOrCopy(CutSelectionCommand::Cut);
}

void MainWindowCommands::onCopy(wxCommandEvent&)
{
    if (wxTextEntry* text = focusedText())
        text->Copy();
    else
        cutOrCopy(CutSelectionCommand::Copy);
}

void MainWindowCommands::onPaste(wxCommandEvent&)
{
    if (wxTextEntry* text = focusedText()) {
        text->Paste();
        return;
    }
    Patchbay* canvas = parts_.canvas;
    if (!canvas || !parts_.history)
        return;
    parts_.history->submit(new PasteSelectionCommand(canvas->getCurrentGroup(), parts_.instance));
    // Raised only after the submit, so a command that runs during the submit still sees the count
    // from before this paste.
    ++canvas->pasteCount;
    canvas->updateEditMenus();
}

void MainWindowCommands::onCopyPaste(wxCommandEvent&)
{
    Patchbay* canvas = parts_.canvas;
    if (!canvas || !parts_.history)
        return;
    std::vector<GLObject*> selection;
    GLObject::collectSelected(canvas->getScene(), selection);
    if (!CutSelectionCommand::actsOn(selection))
        return;
    {
        // Run directly and dropped: only the paste is undoable.
        CutSelectionCommand copy(canvas->getCurrentGroup(), selection, parts_.instance,
                                 CutSelectionCommand::Copy, _("Copy Selection"));
        copy.Do();
    }
    // Set before the paste is submitted, so that paste starts from the same count a separate Copy
    // leaves behind.
    canvas->pasteCount = 1;
    parts_.history->submit(new PasteSelectionCommand(canvas->getCurrentGroup(), parts_.instance));
    canvas->updateEditMenus();
}

// Canvas keys

bool MainWindowCommands::focusTakesPlainKeys()
{
    // The focus can sit in an inner child of a tree or list control, so the parents are searched
    // too. The walk ends at the first top-level window, which keeps a dialog from being judged by
    // the window that owns it.
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent()) {
        if (dynamic_cast<wxTextEntry*>(window) || dynamic_cast<wxTextCtrl*>(window) ||
            dynamic_cast<wxTreeCtrl*>(window) || dynamic_cast<wxListCtrl*>(window) ||
            dynamic_cast<wxListBox*>(window))
            return true;
        if (window->IsTopLevel())
            break;
    }
    return false;
}

// False when there is no canvas or scene, or when the scene does not use the key; in those cases
// no redraw is posted and the menus stay as they are. A scene was found only through a canvas, so
// the canvas needs no second test further down.
bool MainWindowCommands::forwardKey(int key, int bits)
{
    Scene* scene = parts_.canvas ? parts_.canvas->getScene() : nullptr;
    if (!scene || !scene->onKeyDown(bits, key))
        return false;
    if (parts_.instance)
        parts_.instance->pushEvent(InstanceEvent::Redraw, nullptr);
    // The keys select, deselect and delete.
    parts_.canvas->updateEditMenus();
    return true;
}

void MainWindowCommands::onDelete(wxCommandEvent& event)
{
    // The focus test comes first and short-circuits, so the scene never sees the key while a
    // control owns it. Unlike onSceneKey, this also passes the event on when the scene had no use
    // for the key.
    if (focusTakesPlainKeys() || !forwardKey(127, 0))
        event.Skip();
}

void MainWindowCommands::onSceneKey(wxCommandEvent& event)
{
    const SceneKey* key = sceneKey(event.GetId());
    if (!key)
        return;
    // Select All has Command as its modifier and is meant to reach the scene whatever has the
    // focus, so only ids that count as plain keys are held back. Skip lets the event travel on to
    // the control; without it the key would be swallowed.
    if (isPlainKeyCommand(key->id) && focusTakesPlainKeys()) {
        event.Skip();
        return;
    }
    forwardKey(key->key, key->bits);
    if (key->id >= MenuIds::SceneLeft && key->id <= MenuIds::ZoomOut)
        event.Skip(false);
}

void MainWindowCommands::sendToCanvas(int id)
{
    if (!parts_.canvas)
        return;
    // The event is built with the canvas as its source and processed at once, so the canvas's
    // handler has finished when this returns.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(parts_.canvas);
    parts_.canvas->GetEventHandler()->ProcessEvent(command);
}

void MainWindowCommands::onRename(wxCommandEvent& event)
{
    if (focusTakesPlainKeys()) {
        event.Skip();
        return;
    }
    sendToCanvas(CanvasMenuIds::Rename);
}

void MainWindowCommands::onMonitoring(wxCommandEvent&)
{
    sendToCanvas(CanvasMenuIds::Monitor);
}

void MainWindowCommands::onSelectionMode(wxCommandEvent& event)
{
    if (!parts_.canvas)
        return;
    // The mode is the id's distance from ModeProcessing, so the mode ids must stay consecutive and
    // in the canvas's mode order: ModeProcessing gives 0, the id two above it gives 2.
    parts_.canvas->setSelectionMode(event.GetId() - MenuIds::ModeProcessing);
    parts_.canvas->requestRedraw();
}

void MainWindowCommands::onGroupProperties(wxCommandEvent&)
{
    sendToCanvas(CanvasMenuIds::GroupProperties);
}

void MainWindowCommands::onGroupParameters(wxCommandEvent&)
{
    sendToCanvas(CanvasMenuIds::GroupParameters);
}

void MainWindowCommands::onLocate(wxCommandEvent& event)
{
    // Any id other than LocateTarget is treated as locating the source.
    sendToCanvas(event.GetId() == MenuIds::LocateTarget ? CanvasMenuIds::LocateTarget : CanvasMenuIds::LocateSource);
}

void MainWindowCommands::onGroupSelected(wxCommandEvent&)
{
    sendToCanvas(CanvasMenuIds::GroupSelection);
}

void MainWindowCommands::onParent(wxCommandEvent&)
{
    Patchbay* canvas = parts_.canvas;
    if (!canvas || !canvas->getCurrentGroup())
        return;
    NodletGroup* shown = canvas->getCurrentGroup();
    // A group without a parent is the outermost one: no step is recorded, but the button below is
    // still brought up to date.
    if (NodletGroup* owner = shown->getParentGroup(); owner && parts_.history)
        parts_.history->submit(new ChangeGroupCommand(shown, owner, parts_.instance));
    if (parts_.parentButton) {
        // The current group is read again because the submitted command may have changed it; the
        // button stays enabled only while there is a further parent to go to.
        NodletGroup* now = canvas->getCurrentGroup();
        parts_.parentButton->Enable(now && now->getParentGroup());
    }
}

// Tools

void MainWindowCommands::onScanPlugins(wxCommandEvent&)
{
    Factory::instance()->refreshPluginFactories();
}

void MainWindowCommands::onScanGroups(wxCommandEvent&)
{
    Factory::instance()->refreshGroupFactories();
}

void MainWindowCommands::onUpdatePluginsAndGroups(wxCommandEvent&)
{
    Factory::instance()->refreshPluginAndGroupFactories();
}

void MainWindowCommands::onResetHistory(wxCommandEvent&)
{
    if (wxConfigBase* config = wxConfigBase::Get()) {
        // The leading slash makes the path absolute, so the config object's current path does not
        // matter. Flush writes the deletion out now instead of when the config object is
        // destroyed.
        config->DeleteGroup("/History");
        config->Flush();
    }
    if (parts_.palette)
        parts_.palette->clearHistory();
}

void MainWindowCommands::onFind(wxCommandEvent&)
{
    std::string text;
    // An empty std::function would throw when called, so it is tested first; a cancelled prompt
    // leaves the selection alone.
    if (!askFindText || !askFindText(parts_.frame, text))
        return;
    if (parts_.canvas && parts_.canvas->getScene()) {
        parts_.canvas->getScene()->selectByName(text);
        parts_.canvas->updateEditMenus();
    }
}

void MainWindowCommands::setGhostMode(bool on, int alphaPercent)
{
    // The state is recorded before the frame is looked at, so it is kept even when there is no
    // window yet to apply it to.
    parts_.ghostMode = on;
    parts_.windowAlpha = on ? alphaPercent * 0.01 : 1.0;
    if (!parts_.frame)
        return;
    // Only the value handed to the window is limited to 0 to 1; windowAlpha keeps the unlimited
    // one. Adding 0.5 rounds to the nearest byte: 85 percent gives 216.75, then 217.25, stored as
    // 217, while 150 percent is clamped to 1 and gives 255.
    const double alpha = std::clamp(parts_.windowAlpha, 0.0, 1.0);
    parts_.frame->SetTransparent(wxByte(alpha * 255.0 + 0.5));
}

void MainWindowCommands::onGhostMode(wxCommandEvent& event)
{
    const bool on = checkState(parts_.frame, MenuIds::GhostMode, event);
    // Only the on or off choice is saved here; the translucency percentage is read from its own
    // key and never written by this command.
    writeConfigIntValue("MainWindow.ghostMode", on ? 1 : 0);
    int32_t alpha = 85;
    readConfigIntValue("MainWindow.ghostModeAlpha", alpha);
    setGhostMode(on, alpha);
}

void MainWindowCommands::onHideCables(wxCommandEvent& event)
{
    const bool hidden = checkState(parts_.frame, MenuIds::HideCables, event);
    if (!parts_.canvas || !parts_.canvas->getScene())
        return;
    parts_.canvas->getScene()->setCablesHidden(hidden);
    parts_.canvas->requestRedraw();
}

void MainWindowCommands::onClearReWireStatus(wxCommandEvent&)
{
    const std::string path = getNodletTempDir() + "/nodlet.params";
    if (std::remove(path.c_str()) != 0) {
        UserMessenger::message(
            std::string(_("Cannot clear the status. Please try to delete the nodlet.params file manually").utf8_str()),
            UserMessenger::Information);
        return;
    }
    // The menu item is disabled only once the file has been removed; after a failure it stays
    // available for another try.
    if (wxMenuBar* bar = parts_.frame ? parts_.frame->GetMenuBar() : nullptr; bar && bar->FindItem(MenuIds::ClearReWireStatus))
        bar->Enable(MenuIds::ClearReWireStatus, false);
    UserMessenger::message(
        std::string(_("You need to restart Nodlet to have standalone mode available again").utf8_str()),
        UserMessenger::Information);
}

void MainWindowCommands::onToolWindow(wxCommandEvent& event)
{
    wxTopLevelWindow* window = parts_.toolWindow(event.GetId());
    if (!window)
        return;
    if (window->IsShown()) {
        window->Hide();
    } else {
        // Show alone can leave the window behind others, so it is raised as well. Hiding keeps the
        // window object, and the next command shows the same one again.
        window->Show();
        window->Raise();
    }
}

void MainWindowCommands::onPalette(wxCommandEvent&)
{
    if (parts_.palette)
        parts_.palette->toggle();
}

// Application and Window menus

void MainWindowCommands::onHide(wxCommandEvent&)
{
    WindowArrangement::hideAll();
}

void MainWindowCommands::onHideOthers(wxCommandEvent&)
{
    // Other programs' windows are not this program's to hide.
}

void MainWindowCommands::onShowAll(wxCommandEvent&)
{
    WindowArrangement::showAll();
}

void MainWindowCommands::onMinimize(wxCommandEvent&)
{
    if (wxTopLevelWindow* window = WindowArrangement::activeWindow(parts_.frame))
        window->Iconize(true);
}

void MainWindowCommands::onZoom(wxCommandEvent&)
{
    if (wxTopLevelWindow* window = WindowArrangement::activeWindow(parts_.frame))
        window->Maximize(!window->IsMaximized());
}

void MainWindowCommands::onBringAllToFront(wxCommandEvent&)
{
    WindowArrangement::bringAllToFront();
}

void MainWindowCommands::onCloseWindow(wxCommandEvent&)
{
    // No main window is handed in here, unlike in Minimize and Zoom; when no window comes back,
    // nothing is closed. Close(false) lets the window's close handler refuse.
    if (wxTopLevelWindow* window = WindowArrangement::activeWindow(nullptr))
        window->Close(false);
}

void MainWindowCommands::onCascadeWindows(wxCommandEvent&)
{
    WindowArrangement::cascadeWindows(parts_.frame);
}

void MainWindowCommands::onTileWindows(wxCommandEvent&)
{
    WindowArrangement::tileWindows(parts_.frame);
}

void MainWindowCommands::onPreferences(wxCommandEvent&)
{
    PrefDialog::run(parts_.frame, parts_.instance, parts_.canvas);
}

void MainWindowCommands::onAbout(wxCommandEvent&)
{
    if (parts_.showAbout)
        parts_.showAbout(parts_.frame);
}

void MainWindowCommands::onAboutSkin(wxCommandEvent&)
{
    const Skin* skin = Skin::instance();
    UserMessenger::message(std::string(_("About Skin").utf8_str()) + "\n" + skin->name() +
                               std::string(_(" by ").utf8_str()) + skin->author() + "\n\n" + skin->description(),
                           UserMessenger::Information);
}

void MainWindowCommands::onQuit(wxCommandEvent&)
{
    // Quitting goes through the main window's own close handling, which can still veto it, for
    // example when the user cancels.
    if (parts_.frame)
        parts_.frame->Close(false);
}

// Events

void MainWindowCommands::onMenuOpen(wxMenuEvent& event)
{
    // Whatever changed the selection since, a menu opens as it stands.
    if (parts_.canvas)
        parts_.canvas->updateEditMenus();
    // Skip lets other handlers of the event, wxWidgets' own included, still run.
    event.Skip();
}

void MainWindowCommands::onIdle(wxIdleEvent& event)
{
    // Runs the instance's idle list once for each idle event and asks for no further idle events
    // itself, so the next run waits until the event loop becomes idle again.
    if (parts_.instance)
        if (GuiIdleList* group = parts_.instance->getGuiIdleList())
            group->run();
    event.Skip();
}

void MainWindowCommands::onSize(wxSizeEvent& event)
{
    // A closed drawer is not refitted.
    if (parts_.palette && parts_.palette->isOpen())
        parts_.palette->refit();
    // Without Skip the window's default size handling, which lays out its sizer, would not run.
    event.Skip();
}

} // namespace tarvik
