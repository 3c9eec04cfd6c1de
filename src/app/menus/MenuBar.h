#pragma once
#include <functional>

class wxCommandProcessor;
class wxConfigBase;
class wxFileHistory;
class wxMenuBar;
class wxMenuItem;

namespace tarvik {

// Command ids of the main window's menus, tool bar and keys. The event
// table of the main window routes each to its handler.
namespace MenuIds {
enum : int {
    Quit = 1001,
    New = 1002,
    Open = 1003,
    Save = 1004,
    SaveAs = 1005,
    SetDefaultPatch = 1006,
    RecentFiles = 1007,
    PlayButton = 1008,
    MediaPool = 1009,
    Parameters = 1010,
    Palette = 1011,
    Help = 1012,
    About = 1013,
    AboutSkin = 1014,
    Preferences = 1015,
    ScanPlugins = 1016,
    VersionCheck = 1017,
    ResetHistory = 1018,
    Import = 1019,
    Parent = 1020,
    GroupManager = 1021,
    ReWireDevices = 1024,
    OfflineProcessing = 1025,
    ClearReWireStatus = 1026,
    OSCServer = 1027,
    CopyPaste = 1028,
    ScanGroups = 1029,
    PlayStop = 1030,
    Processing = 1031,
    OSCClient = 1033,
    Delete = 1034,
    SelectAll = 1035,
    SceneLeft = 1036,
    SceneRight = 1037,
    SceneUp = 1038,
    SceneDown = 1039,
    ZoomIn = 1040,
    ZoomOut = 1041,
    SceneHome = 1042,
    UnselectAll = 1043,
    SceneParent = 1044,
    Rename = 1045,
    Find = 1046,
    UpdatePluginsAndGroups = 1047,
    ClearFileHistory = 1048,
    OSCMonitor = 1049,
    SaveCopy = 1050,
    Hide = 1051,
    HideOthers = 1052,
    ShowAll = 1053,
    Minimize = 1054,
    Zoom = 1055,
    BringAllToFront = 1056,
    CloseWindow = 1057,
    AutoSave = 1058,
    ModeProcessing = 1059,
    ModeMute = 1060,
    ModeBypass = 1061,
    GroupProperties = 1062,
    GroupParameters = 1063,
    Monitoring = 1064,
    GhostMode = 1065,
    CascadeWindows = 1066,
    TileWindows = 1067,
    LocateSource = 1068,
    LocateTarget = 1069,
    GroupSelected = 1070,
    HideCables = 1071,
    Undo = 5007,   // wxID_UNDO
    Redo = 5008,   // wxID_REDO
    Cut = 5031,    // wxID_CUT
    Copy = 5032,   // wxID_COPY
    Paste = 5033,  // wxID_PASTE
};
} // namespace MenuIds

// What the menu bar depends on when it is built.
struct MenuBarOptions {
    // A ReWire slave: no offline processing, the ReWire default patch and
    // the status reset in Edit, no ReWire device window.
    bool slaveMode = false;
    // The recent-files history: it takes the "Recent files" submenu and
    // loads its entries from recentFiles (null: the toolkit's current
    // configuration). May be null (no history).
    wxFileHistory* fileHistory = nullptr;
    wxConfigBase* recentFiles = nullptr;
    // Gets the Edit menu so that it keeps the Undo and Redo labels
    // current. May be null.
    wxCommandProcessor* commandProcessor = nullptr;
    // The number of ReWire devices the mixer side found; asked only
    // outside slave mode. Null counts as none.
    std::function<int()> reWireDeviceCount;
};

// Builds the main window's menu bar: File (ending with Quit), Edit (with
// Preferences), Tools, Window and Help (with About), as GTK programs place
// them. There is no application menu: its Hide, Hide Others and Show All
// have no place here (hiding every window leaves nothing to show them again
// from), so ids 1051-1053 have no item. The caller installs it on its frame.
//
// GUI thread only.
class MenuBar {
public:
    // The new menu bar (owned by the caller until installed); the Edit
    // menu's Paste item goes to pasteMenuItem, which text boxes give and
    // take its key.
    static wxMenuBar* build(const MenuBarOptions& options, wxMenuItem*& pasteMenuItem);
};

} // namespace tarvik
