/*
 * Binds each command id to the handler that runs it and to its keyboard shortcuts. A row names a
 * member of MainWindowCommands, a member of NodletMainWindow, or both, and then lists its
 * shortcuts as a name, modifier bits and a key. Several ids may share one handler, as the canvas
 * keys do with onSceneKey and the tool windows with onToolWindow, so such a handler depends on the
 * id to know what was asked for. menuCommands gives out the whole table as a read-only view.
 */
#include "app/mainwindow/MainWindowCommands.h"
#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "app/menus/MenuCommand.h"

#include <wx/defs.h>

namespace tarvik {

// The table is built once, on the first call, and later calls return a view of the same rows.
// Select All is the row with both handlers: the window's onSelectAll first looks at where the
// focus is and passes the event to onSceneKey when no text control wants it.
std::span<const MenuCommand> menuCommands()
{
    using namespace MenuIds;
    using C = MainWindowCommands;
    using W = NodletMainWindow;
    // Modifier bits that are combined with |, as Redo does with kCommand and kShift. A modifier of
    // 0 means the bare key, which is how the arrow keys move the scene while kControl with Up or
    // Down zooms.
    constexpr int32_t kCommand = MenuKey::kCommand;
    constexpr int32_t kShift = MenuKey::kShift;
    constexpr int32_t kControl = MenuKey::kControl;
    // A row without a shortcut list has no key here, and a row may have more than one: Delete
    // answers to both Delete and Backspace. When adding a row, give the handler in the column of
    // its class, with nullptr in the first column for a window handler, and choose a key and
    // modifier pair that no other row uses. Undo and Redo, for example, share Z and differ only by
    // kShift.
    static const MenuCommand table[] = {
        // File
        {New, nullptr, &W::onNew, {{"New", kCommand, 'N'}}},
        {Open, nullptr, &W::onOpen, {{"Open", kCommand, 'O'}}},
        {Import, nullptr, &W::onImport},
        {Save, nullptr, &W::onSave, {{"Save", kCommand, 'S'}}},
        {SaveAs, nullptr, &W::onSaveAs},
        {SaveCopy, nullptr, &W::onSaveAs},
        {SetDefaultPatch, nullptr, &W::onSetAsDefault},
        {ClearFileHistory, nullptr, &W::onClearFileHistory},
        {AutoSave, nullptr, &W::onAutoSave},
        {Quit, &C::onQuit, nullptr, {{"Quit", kCommand, 'Q'}}},
        // Processing
        {PlayButton, nullptr, &W::onPlayButton},
        {PlayStop, nullptr, &W::onPlayKey, {{"Play - Stop", kControl, WXK_SPACE}}},
        {Processing, nullptr, &W::onPlayMenu},
        {OfflineProcessing, nullptr, &W::onOfflineProcessing},
        // Edit
        {Undo, &C::onUndo, nullptr, {{"Undo", kCommand, 'Z'}}},
        {Redo, &C::onRedo, nullptr, {{"Redo", kCommand | kShift, 'Z'}}},
        {Cut, &C::onCut, nullptr, {{"Cut", kCommand, 'X'}}},
        {Copy, &C::onCopy, nullptr, {{"Copy", kCommand, 'C'}}},
        {Paste, &C::onPaste, nullptr, {{"Paste", kCommand, 'V'}}},
        {CopyPaste, &C::onCopyPaste, nullptr, {{"Copy+Paste", kCommand, 'D'}}},
        {ClearReWireStatus, &C::onClearReWireStatus},
        // Canvas keys
        {Delete, &C::onDelete, nullptr, {{"Delete", 0, WXK_DELETE}, {"Delete2", 0, WXK_BACK}}},
        {SelectAll, &C::onSceneKey, &W::onSelectAll, {{"Select All", kCommand, 'A'}}},
        {SceneLeft, &C::onSceneKey, nullptr, {{"Scene Left", 0, WXK_LEFT}}},
        {SceneRight, &C::onSceneKey, nullptr, {{"Scene Right", 0, WXK_RIGHT}}},
        {SceneUp, &C::onSceneKey, nullptr, {{"Scene Up", 0, WXK_UP}}},
        {SceneDown, &C::onSceneKey, nullptr, {{"Scene Down", 0, WXK_DOWN}}},
        {ZoomIn, &C::onSceneKey, nullptr, {{"Scene Zoom In", kControl, WXK_UP}, {"Scene Zoom In 2", 0, WXK_PAGEUP}}},
        {ZoomOut, &C::onSceneKey, nullptr,
         {{"Scene Zoom Out", kControl, WXK_DOWN}, {"Scene Zoom Out 2", 0, WXK_PAGEDOWN}}},
        {SceneHome, &C::onSceneKey, nullptr, {{"Scene Home", 0, WXK_HOME}}},
        {UnselectAll, &C::onSceneKey, nullptr, {{"Scene Unselect All", 0, WXK_ESCAPE}}},
        {SceneParent, &C::onSceneKey, nullptr, {{"Scene Parent", 0, WXK_TAB}}},
        {Rename, &C::onRename, nullptr, {{"Scene Rename", 0, WXK_F2}}},
        {Find, &C::onFind, nullptr, {{"Find nodlet", kCommand, 'F'}}},
        {ModeProcessing, &C::onSelectionMode, nullptr, {{"Mode Processing", kCommand, '1'}}},
        {ModeMute, &C::onSelectionMode, nullptr, {{"Mode Mute", kCommand, '2'}}},
        {ModeBypass, &C::onSelectionMode, nullptr, {{"Mode Bypass", kCommand, '3'}}},
        {GroupProperties, &C::onGroupProperties, nullptr, {{"Group Properties", kCommand, '9'}}},
        {GroupParameters, &C::onGroupParameters, nullptr, {{"Group Parameters", kCommand, '0'}}},
        {Monitoring, &C::onMonitoring, nullptr, {{"Monitoring", kCommand, '8'}}},
        {LocateSource, &C::onLocate, nullptr, {{"Locate Parameters Source", kCommand, '['}}},
        {LocateTarget, &C::onLocate, nullptr, {{"Locate Parameters Target", kCommand, ']'}}},
        {GroupSelected, &C::onGroupSelected, nullptr, {{"Group Selected Nodlets", kCommand, 'G'}}},
        {Parent, &C::onParent},
        // Tools
        {ScanPlugins, &C::onScanPlugins},
        {ScanGroups, &C::onScanGroups},
        {UpdatePluginsAndGroups, &C::onUpdatePluginsAndGroups},
        {ResetHistory, &C::onResetHistory},
        {GhostMode, &C::onGhostMode},
        {HideCables, &C::onHideCables},
        {MenuIds::MediaPool, &C::onToolWindow, nullptr, {{"Media Pool", kCommand, 'E'}}},
        {Parameters, &C::onToolWindow, nullptr, {{"Parameter Pool", kCommand, 'P'}}},
        {GroupManager, &C::onToolWindow},
        {ReWireDevices, &C::onToolWindow},
        {MenuIds::OSCServer, &C::onToolWindow},
        {MenuIds::OSCClient, &C::onToolWindow},
        {MenuIds::OSCMonitor, &C::onToolWindow},
        {Palette, &C::onPalette, nullptr, {{"Palette", kCommand, 'B'}}},
        // Application and Window menus, help
        {About, &C::onAbout},
        {AboutSkin, &C::onAboutSkin},
        {Preferences, &C::onPreferences},
        {MenuIds::VersionCheck, nullptr, &W::onVersionCheck},
        {Hide, &C::onHide},
        {HideOthers, &C::onHideOthers},
        {ShowAll, &C::onShowAll},
        {Minimize, &C::onMinimize},
        {Zoom, &C::onZoom},
        {BringAllToFront, &C::onBringAllToFront},
        {CloseWindow, &C::onCloseWindow},
        {CascadeWindows, &C::onCascadeWindows},
        {TileWindows, &C::onTileWindows},
    };
    // The span does not own the rows; it stays valid after the return because the array is static.
    return table;
}

} // namespace tarvik
