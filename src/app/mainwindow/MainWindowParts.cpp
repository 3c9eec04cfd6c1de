/*
 * Records which tool windows exist, by command id, and keeps the frame's menu items in step with
 * that record. setToolWindow changes the map and then has updateToolWindowItems read it back
 * through toolWindow; the same pass sets the About items from showAbout.
 */
#include "app/mainwindow/MainWindowParts.h"

#include "app/menus/MenuBar.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace tarvik {

namespace {

constexpr int kToolWindowIds[] = {MenuIds::MediaPool, MenuIds::Parameters, MenuIds::GroupManager,
                                  MenuIds::OSCServer, MenuIds::OSCClient, MenuIds::OSCMonitor};

} // namespace

void MainWindowParts::setToolWindow(int commandId, wxTopLevelWindow* window)
{
    // Null erases the entry rather than storing it, so a stored pointer means an existing window.
    if (window)
        toolWindows[commandId] = window;
    else
        toolWindows.erase(commandId);
    updateToolWindowItems();
}

wxTopLevelWindow* MainWindowParts::toolWindow(int commandId) const
{
    auto found = toolWindows.find(commandId);
    return found == toolWindows.end() ? nullptr : found->second;
}

void MainWindowParts::updateToolWindowItems() const
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return;
    // wxMenuBar::Enable expects an id the bar holds, so a bar built without one of these items is
    // passed over by asking FindItem first.
    for (int id : kToolWindowIds)
        if (bar->FindItem(id))
            bar->Enable(id, toolWindow(id) != nullptr);
    // The device window exists only for a master whose mixer found devices.
    if (bar->FindItem(MenuIds::ReWireDevices))
        bar->Enable(MenuIds::ReWireDevices, toolWindow(MenuIds::ReWireDevices) != nullptr);
    // Both About items (application menu and Help) share the id.
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
            if (item->GetId() == MenuIds::About)
                item->Enable(bool(showAbout));
}

} // namespace tarvik
