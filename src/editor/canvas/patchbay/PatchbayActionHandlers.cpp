// The module actions of the context menus: each handler hands its item to
// the canvas's PatchbayActions, which submits the commands.
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/dialogs/GroupConfigDialog.h"
#include "editor/parameters/ParameterPoolWindow.h"
#include "model/module/Nodlet.h"
#include "widgets/parameters/VirtualParametersDialog.h"

#include <wx/app.h>

namespace tarvik {

// The canvas passes itself twice: as the command canvas, from which the actions read the scene and
// the shown group, and as the parent window of their dialogs. Actions set through setModuleActions
// before the first call are kept, and the default ones are then not made.
PatchbayActions& Patchbay::moduleActions()
{
    if (!moduleActions_)
        moduleActions_ = std::make_unique<PatchbayActions>(instance_, this, this);
    return *moduleActions_;
}

void Patchbay::installModuleActions()
{
    // An asker that is already installed stays. The lambda captures nothing of the canvas and
    // looks up the top window at each call, so it does not depend on this canvas staying open.
    if (!groupSettingsAsker())
        installGroupSettingsAsker([](NodletGroup* group, GroupSettings& settings) {
            return GroupConfigDialog::ask(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, group, settings);
        });
}

void Patchbay::OnReplace(wxCommandEvent& event)
{
    // The context is made current before the command is submitted, so that OpenGL calls made while
    // it runs reach this canvas.
    makeCurrent();
    // ReInit passes no type because replace() then takes each module's own. For other ids an empty
    // result of menuTypeId makes replace() look the id up by its position in the registry.
    moduleActions().replace(event.GetId(), event.GetId() == CanvasMenuIds::ReInit ? std::string() : menuTypeId(event.GetId()));
    updateEditMenus();
}

void Patchbay::onReplaceWithPaste(wxCommandEvent&)
{
    makeCurrent();
    moduleActions().replaceWithPaste();
    updateEditMenus();
}

void Patchbay::onAlign(wxCommandEvent& event)
{
    moduleActions().align(event.GetId());
}

void Patchbay::onGroupSelection(wxCommandEvent&)
{
    makeCurrent();
    const Vec3f at = canvasPointAt(float(lastMouseX), float(lastMouseY));
    // Only the corner is given, the canvas point under the last mouse position; width and height
    // stay zero.
    moduleActions().groupSelection(NodletRect{at.x, at.y, 0.0f, 0.0f});
}

void Patchbay::onSaveCurrentGroup(wxCommandEvent&)
{
    moduleActions().saveCurrentGroup();
}

void Patchbay::onSaveSelectedGroup(wxCommandEvent&)
{
    moduleActions().saveSelectedGroup();
}

void Patchbay::onGroupProperties(wxCommandEvent&)
{
    moduleActions().groupProperties();
}

void Patchbay::onCurrentGroupProperties(wxCommandEvent&)
{
    moduleActions().currentGroupProperties();
}

void Patchbay::onSelectAll(wxCommandEvent&)
{
    moduleActions().selectAll();
    updateEditMenus();
}

void Patchbay::onExpand(wxCommandEvent&)
{
    moduleActions().expand();
}

void Patchbay::onParentGroup(wxCommandEvent&)
{
    moduleActions().parentGroup();
}

// Not undoable: the dialog changes the group's exports itself on OK.
void Patchbay::onGroupParameters(wxCommandEvent&)
{
    // Null, for no suitable group or a read-only one, opens no dialog.
    if (NodletGroup* group = moduleActions().parametersGroup()) {
        VirtualParametersDialog dialog(this, group);
        dialog.ShowModal();
    }
}

void Patchbay::onPolyphonicAdapter(wxCommandEvent&)
{
    moduleActions().polyphonicAdapter();
}

void Patchbay::onDSPAdapter(wxCommandEvent& event)
{
    moduleActions().dspAdapter(event.GetId());
}

void Patchbay::onColour(wxCommandEvent& event)
{
    moduleActions().colour(event.GetId());
}

// Shows the one selected module in the main window's link window, among the
// sources (CanvasMenuIds::LocateSource) or the targets (CanvasMenuIds::LocateTarget).
void Patchbay::onLocate(wxCommandEvent& event)
{
    wxWindow* main = GetParent();
    if (!main || main->GetName() != "TopFrame")
        return;
    ParameterPoolWindow* window = nullptr;
    // Only direct children are searched, and the last match is used.
    for (wxWindow* child : main->GetChildren())
        if (auto* found = dynamic_cast<ParameterPoolWindow*>(child))
            window = found;
    const std::vector<Nodlet*> modules = selectedModules();
    if (window && modules.size() == 1)
        window->locate(modules[0]->getUID(), event.GetId() == CanvasMenuIds::LocateTarget);
}

} // namespace tarvik
