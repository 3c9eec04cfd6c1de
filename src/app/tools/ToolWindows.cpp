/*
 * Maps three menu ids to functions that build the matching tool window. Registering creates no
 * window: each lambda captures nothing and makes a new frame for the parent it receives when it is
 * called.
 */
#include "app/tools/ToolWindows.h"

#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "app/tools/CatalogGUI.h"
#include "app/tools/MediaPoolGUI.h"
#include "app/tools/ReWireDevicesConfigGUI.h"

namespace tarvik {

void installToolWindows()
{
    NodletMainWindow::registerToolWindow(MenuIds::MediaPool, [](wxWindow* parent) -> wxFrame* {
        return new MediaPoolGUI(parent, wxDefaultPosition, wxSize(600, 400));
    });
    NodletMainWindow::registerToolWindow(MenuIds::GroupManager,
                                         [](wxWindow* parent) -> wxFrame* { return new CatalogGUI(parent); });
    NodletMainWindow::registerToolWindow(MenuIds::ReWireDevices, [](wxWindow* parent) -> wxFrame* {
        return new ReWireDevicesConfigGUI(parent, wxDefaultPosition, wxSize(300, 400));
    });
}

} // namespace tarvik
