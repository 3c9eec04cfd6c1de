// The canvas's adding of modules and its edit actions (rename, delete, cut,
// copy, paste, monitor): the structural ones go through the undoable
// commands of the instance's history.
#include "editor/canvas/patchbay/Patchbay.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "engine/NodletInstance.h"
#include "engine/services/DeviceControl.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/module/PinInfo.h"
#include "model/registry/Factory.h"
#include "model/registry/InstantiationException.h"
#include "util/Log.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/meters/MonitorGUI.h"

#include <wx/frame.h>
#include <wx/menu.h>

namespace tarvik {

namespace {


// Ids of the main window's menu-bar items, as opposed to the context-menu ids in CanvasMenuIds.
// updateEditMenus finds the items by these numbers, and an id the bar does not know is passed over
// silently.
constexpr int kMenuCut = 5031;
constexpr int kMenuCopy = 5032;
constexpr int kMenuPaste = 5033;
constexpr int kMenuCopyPaste = 1028;
// The main window's tool-bar button that shows the enclosing group.
constexpr int kParentButton = 1020;

} // namespace

void Patchbay::showArrowCursor()
{
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

// Takes a window position counted from the top and flips it for unprojectPoint, which counts from
// the bottom: in a viewport 600 high, y = 100 becomes 500. Subtracting the scene's position then
// removes the view offset, so the result stays right when the canvas has been scrolled. Modules
// lie in the plane, hence z = 0.
Vec3f Patchbay::canvasPointAt(float x, float y) const
{
    const float height = float(scene_->getViewport().height);
    Vec3f point = scene_->unprojectPoint(x, height - y);
    point.x -= scene_->position.x;
    point.y -= scene_->position.y;
    point.z = 0.0f;
    return point;
}

// Makes a module of the type, places it at the window position and submits it to the history as
// one undoable step. With knownOnly, as used for dropped text, a type the registry does not list
// is refused before newInstance sees it. The caller's name serves only the log lines.
bool Patchbay::createNodletAt(const std::string& typeId, float x, float y, const char* caller, bool knownOnly)
{
    // Nothing chosen (an entry of no type): the registry is not asked.
    if (typeId.empty()) {
        Log::error("%s: no nodlet type given", caller);
        return false;
    }
    const std::string cannot = std::string(_("Cannot create nodlet").utf8_str());
    // Making the module marks the patch modified: the command keeps the
    // flag from before, so that its undo leaves an unmodified patch so.
    const int32_t modifiedBefore = instance_ ? instance_->getModifiedFlag() : 0;
    Nodlet* module = nullptr;
    try {
        if (!knownOnly || Factory::instance()->findEntry(typeId))
            module = Factory::instance()->newInstance(instance_, typeId, "");
    } catch (const InstantiationException& e) {
        // Only a failed instantiation is shown to the user, since the exception carries a reason;
        // a null module is just logged below.
        UserMessenger::message(cannot + "\n" + e.what(), UserMessenger::Error, 2, false);
        Log::error("%s: cannot create nodlet %s %s", caller, typeId.c_str(), e.what());
        return false;
    }
    if (!module) {
        if (knownOnly)
            Log::error("%s: cannot create nodlet 0 : %s", caller, typeId.c_str());
        else
            Log::error("%s: cannot create nodlet %s", caller, typeId.c_str());
        return false;
    }
    const Vec3f at = canvasPointAt(x, y);
    // The position must be set before the module goes to the command. The size is left at zero, as
    // only the place is known here.
    module->setGeometry(NodletRect{at.x, at.y, 0.0f, 0.0f}, 0);
    // Clears the old selection before the new module joins the scene, so that the next edit does
    // not act on the modules selected earlier.
    scene_->deselectAll();
    if (EditHistory* history = EditHistory::of(instance_))
        history->submit(new AddNodletCommand(currentGroup_, module, instance_, modifiedBefore));
    else
        delete module;
    return true;
}

// Places the module at the last mouse position and then shifts that position by dx and dy, so that
// a series of calls can lay modules out in steps: with (20, 20) the second one starts 20 further
// on each axis. A failed creation leaves the position alone.
void Patchbay::addNodlet(const std::string& typeId, int dx, int dy)
{
    if (!createNodletAt(typeId, float(lastMouseX), float(lastMouseY), "addNodlet", false))
        return;
    lastMouseX += dx;
    lastMouseY += dy;
}

void Patchbay::onNewNodlet(wxCommandEvent& event)
{
    // The type the entry stood for when the menu was built: a registry that
    // changed since cannot turn the click into another type.
    const std::string typeId = menuTypeId(event.GetId());
    if (typeId.empty())
        return;
    addNodlet(typeId, 0, 0);
    updateEditMenus();
}

// Writes name only when the dialog is confirmed; on cancel it keeps what the caller had in it.
bool Patchbay::askName(const std::string& current, std::string& name)
{
    RenameDialog dialog(this, wxString::FromUTF8(current));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    name = dialog.value.utf8_string();
    return true;
}

void Patchbay::onEditCommand(wxCommandEvent& event)
{
    makeCurrent();
    std::vector<GLObject*> selection;
    GLObject::collectSelected(scene_, selection);
    // The first module in the selection supplies the name proposed for Rename. It stays null when
    // only cables are selected, which makes Rename and Monitor do nothing.
    Body* first = nullptr;
    for (GLObject* object : selection)
        if ((first = dynamic_cast<Body*>(object)))
            break;
    EditHistory* history = EditHistory::of(instance_);

    switch (event.GetId()) {
    case CanvasMenuIds::Rename: {
        std::string name;
        if (!first || !askName(first->module->getName(), name))
            return;
        first->module->requestRename(name);
        // The user is asked once and the answer goes to each selected module; the first has had
        // its request already.
        for (GLObject* object : selection)
            if (auto* body = dynamic_cast<Body*>(object); body && body != first)
                body->module->requestRename(name);
        return;
    }
    case CanvasMenuIds::Delete:
    case CanvasMenuIds::Cut:
    case CanvasMenuIds::Copy: {
        // Nothing to act on records no step and leaves the clipboard alone.
        if (!history || !CutSelectionCommand::actsOn(selection))
            return;
        const int id = event.GetId();
        const int32_t mode = id == CanvasMenuIds::Delete ? CutSelectionCommand::Delete
                             : id == CanvasMenuIds::Cut  ? CutSelectionCommand::Cut
                                           : CutSelectionCommand::Copy;
        const wxString name = id == CanvasMenuIds::Delete ? _("Delete Selection")
                              : id == CanvasMenuIds::Cut  ? _("Cut Selection")
                                            : _("Copy Selection");
        history->submit(new CutSelectionCommand(currentGroup_, selection, instance_, mode, name));
        // A cut starts the count at 0 and a copy at 1, and each paste adds one: the first paste
        // after a cut leaves 1, after a copy 2. Delete does not touch the count, because it puts
        // nothing on the clipboard.
        if (id != CanvasMenuIds::Delete)
            pasteCount = id == CanvasMenuIds::Cut ? 0 : 1;
        updateEditMenus();
        return;
    }
    case CanvasMenuIds::Paste: {
        if (!history)
            return;
        auto* command = new PasteSelectionCommand(currentGroup_, instance_);
        const Vec3f at = canvasPointAt(float(lastMouseX), float(lastMouseY));
        // The position has to be set before submit, which hands the command to the history; it is
        // not touched afterwards.
        command->setPastePosition(at.x, at.y);
        history->submit(command);
        ++pasteCount;
        updateEditMenus();
        return;
    }
    case CanvasMenuIds::Monitor: {
        DeviceControl* devices = DeviceControl::installed();
        // Monitors are opened only while the device is playing this instance.
        if (!first || !devices || !devices->isPlaying(instance_, false))
            return;
        int x = -1;
        int y = -1;
        bool withoutPins = false;
        for (GLObject* object : selection) {
            auto* body = dynamic_cast<Body*>(object);
            if (!body)
                continue;
            Nodlet* module = body->module;
            // Slots 0 and 2 count the sample and MIDI pins of getConnectors(0), slots 1 and 3
            // those of getConnectors(1). Pins of other types are not counted, so a module that has
            // only such pins is treated as having nothing to monitor.
            uint32_t counts[4] = {};
            for (const PinInfo& pin : module->getConnectors(0))
                counts[0] += pin.type == SignalSample, counts[2] += pin.type == SignalMIDI;
            for (const PinInfo& pin : module->getConnectors(1))
                counts[1] += pin.type == SignalSample, counts[3] += pin.type == SignalMIDI;
            if (!counts[0] && !counts[1] && !counts[2] && !counts[3]) {
                withoutPins = true;
                continue;
            }
            if (module->isMonitoring())
                continue;
            auto* monitor = new MonitorGUI(this, module, counts[0], counts[1], counts[2], counts[3], x, y);
            // Staggers the windows: the first gets (-1, -1), the next (24, 24), then (49, 49).
            // Modules that were skipped do not use up a step.
            x += 25;
            y += 25;
            monitor->Show();
            monitor->Raise();
            monitor->SetFocus();
        }
        // One message after the loop, however many modules lacked pins; the monitors of the others
        // are open by then.
        if (withoutPins) {
            const wxString text = _("Monitor") + "\n" + _("At least one module doesn't have audio or MIDI connectors");
            UserMessenger::message(text.utf8_string(), UserMessenger::Error, 2, false);
        }
        return;
    }
    default:
        return;
    }
}

void Patchbay::enableParentButton(bool enabled)
{
    wxWindow* top = wxGetTopLevelParent(this);
    if (wxWindow* button = top && top != this ? top->FindWindow(kParentButton) : nullptr)
        button->Enable(enabled);
}

void Patchbay::updateEditMenus()
{
    // Enabled exactly when the command would act: a module or a cable.
    std::vector<GLObject*> selection;
    GLObject::collectSelected(scene_, selection);
    const bool selected = CutSelectionCommand::actsOn(selection);
    // The menu bar is found only when the canvas is a direct child of the frame; otherwise just
    // the module menu is updated.
    auto* frame = wxDynamicCast(GetParent(), wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    auto enable = [](wxMenuItem* item, bool on) {
        if (item)
            item->Enable(on);
    };
    if (bar) {
        enable(bar->FindItem(kMenuCut), selected);
        enable(bar->FindItem(kMenuCopy), selected);
        enable(bar->FindItem(kMenuCopyPaste), selected);
    }
    wxMenuItem* paste = moduleMenu_ ? moduleMenu_->FindItem(CanvasMenuIds::Paste) : nullptr;
    wxMenuItem* cut = moduleMenu_ ? moduleMenu_->FindItem(CanvasMenuIds::Cut) : nullptr;
    wxMenuItem* copy = moduleMenu_ ? moduleMenu_->FindItem(CanvasMenuIds::Copy) : nullptr;
    wxMenuItem* remove = moduleMenu_ ? moduleMenu_->FindItem(CanvasMenuIds::Delete) : nullptr;
    const bool hasText = Clipboard::current()->hasText();
    if (bar)
        enable(bar->FindItem(kMenuPaste), hasText);
    // The module menu may not be built yet. Its four items are updated together or not at all.
    if (!paste || !cut || !copy || !remove)
        return;
    enable(cut, selected);
    enable(copy, selected);
    enable(remove, selected);
    enable(paste, hasText);
}

} // namespace tarvik
