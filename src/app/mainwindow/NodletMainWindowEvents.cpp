#include "app/mainwindow/NodletMainWindow.h"

namespace tarvik {

// The window's own events and the recent files; every menu, tool-bar and
// key command is a row of menuCommands(), bound by bindMenuCommands().
// Ids no row carries go on to the frame's own handling.
wxBEGIN_EVENT_TABLE(NodletMainWindow, wxFrame)
    EVT_CLOSE(NodletMainWindow::onCloseWindowEvent)
    EVT_IDLE(NodletMainWindow::onIdle)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, NodletMainWindow::onRecentFile)
    EVT_SIZE(NodletMainWindow::onSize)
    EVT_TIMER(NodletMainWindow::kRedrawTimerId, NodletMainWindow::onRedrawTimer)
wxEND_EVENT_TABLE()

void NodletMainWindow::bindMenuCommands()
{
    for (const MenuCommand& command : menuCommands()) {
        if (command.window)
            Bind(wxEVT_MENU, command.window, this, command.id);
        else
            Bind(wxEVT_MENU, command.commands, commands_.get(), command.id);
    }
}

} // namespace tarvik
