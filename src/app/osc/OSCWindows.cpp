/*
 * Hands the main window one maker per OSC tool window, keyed by menu command; no window is
 * constructed here, because each lambda builds its frame only when it is called with a parent.
 */
#include "app/osc/OSCWindows.h"

#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "app/osc/OSCClientGUI.h"
#include "app/osc/OSCGUI.h"
#include "app/osc/OSCMonitorGUI.h"

namespace tarvik {

void installOSCWindows()
{
    // The lambda captures nothing, so it stays valid however late it is called.
    NodletMainWindow::registerToolWindow(MenuIds::OSCServer,
                                         [](wxWindow* parent) -> wxFrame* { return new OSCGUI(parent); });
    NodletMainWindow::registerToolWindow(MenuIds::OSCClient,
                                         [](wxWindow* parent) -> wxFrame* { return new OSCClientGUI(parent); });
    NodletMainWindow::registerToolWindow(MenuIds::OSCMonitor,
                                         [](wxWindow* parent) -> wxFrame* { return new OSCMonitorGUI(parent); });
}

} // namespace tarvik
