#pragma once
#include <functional>
#include <string>

class wxCommandEvent;
class wxEvtHandler;
class wxIdleEvent;
class wxSizeEvent;
class wxTimerEvent;
class wxWindow;

namespace tarvik {

struct MainWindowParts;

// The main window's commands other than the document, processing and
// version-check ones: Edit (undo, redo, cut, copy, paste,
// copy+paste), the canvas keys, Parent, the Tools menu, the tool windows
// and the palette drawer, the application and Window menus, about, quit,
// and the idle, deletion-timer and size events. The main window's event
// table calls these; each works on the parts the window hands in.
//
// Unmodified keys (Backspace, Delete, Tab, arrows, Home, Page Up/Down, Esc,
// F2) never act on the patch while a text, tree or list control has the
// keyboard focus: the event is passed on to that control.
//
// GUI thread only.
class MainWindowCommands {
public:
    explicit MainWindowCommands(MainWindowParts& parts);

    // Routes every command id, the idle and size events and timer 1022 of
    // the window to the handlers below (for windows that do not route them
    // in an event table of their own).
    void bindTo(wxEvtHandler& window);

    // --- Edit ----------------------------------------------------------------
    void onUndo(wxCommandEvent& event);         // 5007
    void onRedo(wxCommandEvent& event);         // 5008
    void onCut(wxCommandEvent& event);          // 5031
    void onCopy(wxCommandEvent& event);         // 5032
    void onPaste(wxCommandEvent& event);        // 5033
    void onCopyPaste(wxCommandEvent& event);    // 1028

    // --- canvas keys -----------------------------------------------------------
    void onDelete(wxCommandEvent& event);       // 1034
    // 1035 to 1044: the key and modifier bits handed to the scene.
    void onSceneKey(wxCommandEvent& event);
    void onRename(wxCommandEvent& event);       // 1045
    void onMonitoring(wxCommandEvent& event);   // 1064
    void onSelectionMode(wxCommandEvent& event);  // 1059, 1060, 1061
    void onGroupProperties(wxCommandEvent& event);  // 1062
    void onGroupParameters(wxCommandEvent& event);  // 1063
    void onLocate(wxCommandEvent& event);       // 1068, 1069
    void onGroupSelected(wxCommandEvent& event);  // 1070
    void onParent(wxCommandEvent& event);       // 1020

    // --- Tools -------------------------------------------------------------------
    void onScanPlugins(wxCommandEvent& event);  // 1016
    void onScanGroups(wxCommandEvent& event);   // 1029
    void onUpdatePluginsAndGroups(wxCommandEvent& event);  // 1047
    void onResetHistory(wxCommandEvent& event);  // 1018
    void onFind(wxCommandEvent& event);         // 1046
    void onGhostMode(wxCommandEvent& event);    // 1065
    void onHideCables(wxCommandEvent& event);   // 1071
    void onClearReWireStatus(wxCommandEvent& event);  // 1026
    // 1009, 1010, 1021, 1024, 1027, 1033, 1049: shows or hides the window.
    void onToolWindow(wxCommandEvent& event);
    void onPalette(wxCommandEvent& event);      // 1011

    // --- application and Window menus, help ---------------------------------------
    void onHide(wxCommandEvent& event);         // 1051
    void onHideOthers(wxCommandEvent& event);   // 1052
    void onShowAll(wxCommandEvent& event);      // 1053
    void onMinimize(wxCommandEvent& event);     // 1054
    void onZoom(wxCommandEvent& event);         // 1055
    void onBringAllToFront(wxCommandEvent& event);  // 1056
    void onCloseWindow(wxCommandEvent& event);  // 1057
    void onCascadeWindows(wxCommandEvent& event);  // 1066
    void onTileWindows(wxCommandEvent& event);  // 1067
    void onAbout(wxCommandEvent& event);        // 1013
    void onPreferences(wxCommandEvent& event);  // 1015: the preferences dialog
    void onQuit(wxCommandEvent& event);         // 1001

    // --- events ------------------------------------------------------------------
    void onIdle(wxIdleEvent& event);
    void onFlushTimer(wxTimerEvent& event);     // timer 1022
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
};

} // namespace tarvik
