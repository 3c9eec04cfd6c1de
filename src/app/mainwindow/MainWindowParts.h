#pragma once
#include <functional>
#include <map>

class wxFrame;
class wxTopLevelWindow;
class wxWindow;

namespace tarvik {

class EditHistory;
class NodletInstance;
class NodletsTree;
class Patchbay;

// What the main window's commands work on: the window, its canvas and
// tool windows, the open patch and its undo history. The main window fills
// it as it builds its parts; everything may be null while it is not built
// (the commands that need a part then do nothing). Not owning.
//
// GUI thread only.
struct MainWindowParts {
    wxFrame* frame = nullptr;
    NodletInstance* instance = nullptr;
    Patchbay* canvas = nullptr;
    EditHistory* history = nullptr;
    // The palette drawer.
    NodletsTree* palette = nullptr;
    // The tool bar's "Parent" button.
    wxWindow* parentButton = nullptr;
    // The tool windows by the command id that shows and hides them
    // (MenuIds::MediaPool, Parameters, GroupManager, ReWireDevices,
    // OSCServer, OSCClient, OSCMonitor). A window that does not exist
    // yet has no entry; its command is disabled in the menus.
    std::map<int, wxTopLevelWindow*> toolWindows;
    // The about box (modal, parented to the frame). Empty while there is
    // none: the About items are disabled.
    std::function<void(wxWindow* parent)> showAbout;
    // The main window is drawn translucent (Ghost Mode), at windowAlpha
    // (0 to 1; 1 opaque).
    bool ghostMode = false;
    double windowAlpha = 1.0;

    // The one point where a tool window comes in (or leaves, with null):
    // records it and enables or disables its menu item.
    void setToolWindow(int commandId, wxTopLevelWindow* window);
    wxTopLevelWindow* toolWindow(int commandId) const;
    // Enables each tool-window item of the frame's menu bar exactly when
    // its window exists, and About while there is an about box (the ReWire devices item is only ever disabled
    // here: the menu bar decides its start state).
    void updateToolWindowItems() const;
};

} // namespace tarvik
