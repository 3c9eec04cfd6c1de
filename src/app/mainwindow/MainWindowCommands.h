#pragma once
#include "app/mainwindow/CloseWindowKey.h"

#include <functional>
#include <string>

class wxCommandEvent;
class wxEvtHandler;
class wxIdleEvent;
class wxMenuEvent;
class wxSizeEvent;
class wxWindow;

namespace tarvik {

struct MainWindowParts;

// The main window's commands other than the document, processing and
// version-check ones: Edit (undo, redo, cut, copy, paste,
// copy+paste), the canvas keys, Parent, the Tools menu, the tool windows
// and the palette drawer, the application and Window menus, about, quit,
// and the idle and size events. The main window's event
// table calls these; each works on the parts the window hands in.
//
// Unmodified keys (Backspace, Delete, Tab, arrows, Home, Page Up/Down, Esc,
// F2) never act on the patch while a text, tree or list control has the
// keyboard focus: the event is passed on to that control. Undo, Redo, Cut,
// Copy and Paste act on the text of a focused text field instead of the
// patch.
//
// GUI thread only.
class MainWindowCommands {
public:
    explicit MainWindowCommands(MainWindowParts& parts);

    // Routes the menu commands these handlers carry out (menuCommands())
    // and the idle and size events of the window to the handlers below
    // (for windows other than the main window).
    void bindTo(wxEvtHandler& window);

    // Edit
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void onCut(wxCommandEvent& event);
    void onCopy(wxCommandEvent& event);
    void onPaste(wxCommandEvent& event);
    void onCopyPaste(wxCommandEvent& event);

    // Canvas keys
    void onDelete(wxCommandEvent& event);
    // The scene keys (Select All to Scene Parent): the key and modifier
    // bits handed to the scene.
    void onSceneKey(wxCommandEvent& event);
    void onRename(wxCommandEvent& event);
    void onMonitoring(wxCommandEvent& event);
    void onSelectionMode(wxCommandEvent& event);
    void onGroupProperties(wxCommandEvent& event);
    void onGroupParameters(wxCommandEvent& event);
    void onLocate(wxCommandEvent& event);
    void onGroupSelected(wxCommandEvent& event);
    void onParent(wxCommandEvent& event);

    // Tools
    void onScanPlugins(wxCommandEvent& event);
    void onScanGroups(wxCommandEvent& event);
    void onUpdatePluginsAndGroups(wxCommandEvent& event);
    void onResetHistory(wxCommandEvent& event);
    void onFind(wxCommandEvent& event);
    void onGhostMode(wxCommandEvent& event);
    void onHideCables(wxCommandEvent& event);
    void onClearReWireStatus(wxCommandEvent& event);
    // The tool windows' commands: shows or hides the window.
    void onToolWindow(wxCommandEvent& event);
    void onPalette(wxCommandEvent& event);

    // Application and Window menus, help
    void onHide(wxCommandEvent& event);
    void onHideOthers(wxCommandEvent& event);
    void onShowAll(wxCommandEvent& event);
    void onMinimize(wxCommandEvent& event);
    void onZoom(wxCommandEvent& event);
    void onBringAllToFront(wxCommandEvent& event);
    void onCloseWindow(wxCommandEvent& event);
    void onCascadeWindows(wxCommandEvent& event);
    void onTileWindows(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    // The skin's name, author and description, as an information message.
    void onAboutSkin(wxCommandEvent& event);
    // The preferences dialog.
    void onPreferences(wxCommandEvent& event);
    void onQuit(wxCommandEvent& event);

    // Events
    void onIdle(wxIdleEvent& event);
    void onMenuOpen(wxMenuEvent& event);
    void onSize(wxSizeEvent& event);

    // Draws the main window translucent at alphaPercent (on) or opaque.
    void setGhostMode(bool on, int alphaPercent);

    // The Find prompt: true with the text on OK. Tests replace it.
    std::function<bool(wxWindow* parent, std::string& text)> askFindText;

    // True while the keyboard focus is in a control that takes plain keys
    // itself (text entry, tree, list).
    static bool focusTakesPlainKeys();

private:
    // Submits the Cut or Copy of the selection (mode 0 or 1).
    void cutOrCopy(int mode);
    // Hands a key to the scene; posts the redraw event when it was used.
    bool forwardKey(int key, int bits);
    // Sends a command of the canvas's context menu to the canvas.
    void sendToCanvas(int id);

    MainWindowParts& parts_;
    CloseWindowKey closeKey_;
};

} // namespace tarvik
