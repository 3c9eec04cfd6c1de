#include "app/mainwindow/NodletMainWindow.h"

namespace tarvik {

// Every command of the menu bar, the tool bar and the key table reaches its
// handler here; menu items and keys with one id share the handler.
wxBEGIN_EVENT_TABLE(NodletMainWindow, wxFrame)
    EVT_CLOSE(NodletMainWindow::onCloseWindowEvent)
    EVT_IDLE(NodletMainWindow::onIdle)
    EVT_MENU(1003, NodletMainWindow::onOpen)
    EVT_MENU(1002, NodletMainWindow::onNew)
    EVT_MENU(1004, NodletMainWindow::onSave)
    EVT_MENU(1005, NodletMainWindow::onSaveAs)
    EVT_MENU(1050, NodletMainWindow::onSaveAs)
    EVT_MENU(1006, NodletMainWindow::onSetAsDefault)
    EVT_MENU(1008, NodletMainWindow::onPlayButton)
    EVT_MENU(1030, NodletMainWindow::onPlayKey)
    EVT_MENU(1031, NodletMainWindow::onPlayMenu)
    EVT_MENU(1019, NodletMainWindow::onImport)
    EVT_MENU(1025, NodletMainWindow::onOfflineProcessing)
    EVT_MENU(1058, NodletMainWindow::onAutoSave)
    EVT_MENU(1048, NodletMainWindow::onClearFileHistory)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, NodletMainWindow::onRecentFile)
    EVT_TIMER(NodletMainWindow::kFlushTimerId, NodletMainWindow::onDeferredDeleteTimer)
    EVT_TIMER(NodletMainWindow::kRedrawTimerId, NodletMainWindow::onRedrawTimer)
    EVT_SIZE(NodletMainWindow::onSize)
wxEND_EVENT_TABLE()

} // namespace tarvik
