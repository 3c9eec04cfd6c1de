#include "app/mainwindow/MainWindowCommands.h"

#include "app/mainwindow/MainWindowParts.h"

#include <wx/event.h>
#include <wx/timer.h>

namespace tarvik {

MainWindowCommands::MainWindowCommands(MainWindowParts& parts) : parts_(parts) {}

void MainWindowCommands::onUndo(wxCommandEvent&) {}
void MainWindowCommands::onRedo(wxCommandEvent&) {}
void MainWindowCommands::onCut(wxCommandEvent&) {}
void MainWindowCommands::onCopy(wxCommandEvent&) {}
void MainWindowCommands::onPaste(wxCommandEvent&) {}
void MainWindowCommands::onCopyPaste(wxCommandEvent&) {}
void MainWindowCommands::onDelete(wxCommandEvent&) {}
void MainWindowCommands::onSceneKey(wxCommandEvent&) {}
void MainWindowCommands::onRename(wxCommandEvent&) {}
void MainWindowCommands::onMonitoring(wxCommandEvent&) {}
void MainWindowCommands::onSelectionMode(wxCommandEvent&) {}
void MainWindowCommands::onGroupProperties(wxCommandEvent&) {}
void MainWindowCommands::onGroupParameters(wxCommandEvent&) {}
void MainWindowCommands::onLocate(wxCommandEvent&) {}
void MainWindowCommands::onGroupSelected(wxCommandEvent&) {}
void MainWindowCommands::onParent(wxCommandEvent&) {}
void MainWindowCommands::onScanPlugins(wxCommandEvent&) {}
void MainWindowCommands::onScanGroups(wxCommandEvent&) {}
void MainWindowCommands::onUpdatePluginsAndGroups(wxCommandEvent&) {}
void MainWindowCommands::onResetHistory(wxCommandEvent&) {}
void MainWindowCommands::onFind(wxCommandEvent&) {}
void MainWindowCommands::onGhostMode(wxCommandEvent&) {}
void MainWindowCommands::onHideCables(wxCommandEvent&) {}
void MainWindowCommands::onClearReWireStatus(wxCommandEvent&) {}
void MainWindowCommands::onToolWindow(wxCommandEvent&) {}
void MainWindowCommands::onPalette(wxCommandEvent&) {}
void MainWindowCommands::onHide(wxCommandEvent&) {}
void MainWindowCommands::onHideOthers(wxCommandEvent&) {}
void MainWindowCommands::onShowAll(wxCommandEvent&) {}
void MainWindowCommands::onMinimize(wxCommandEvent&) {}
void MainWindowCommands::onZoom(wxCommandEvent&) {}
void MainWindowCommands::onBringAllToFront(wxCommandEvent&) {}
void MainWindowCommands::onCloseWindow(wxCommandEvent&) {}
void MainWindowCommands::onCascadeWindows(wxCommandEvent&) {}
void MainWindowCommands::onTileWindows(wxCommandEvent&) {}
void MainWindowCommands::onAbout(wxCommandEvent&) {}
void MainWindowCommands::onQuit(wxCommandEvent&) {}
void MainWindowCommands::onIdle(wxIdleEvent& event) { event.Skip(); }
void MainWindowCommands::onFlushTimer(wxTimerEvent&) {}
void MainWindowCommands::onSize(wxSizeEvent& event) { event.Skip(); }
void MainWindowCommands::setGhostMode(bool, int) {}
bool MainWindowCommands::focusTakesPlainKeys() { return false; }

} // namespace tarvik
