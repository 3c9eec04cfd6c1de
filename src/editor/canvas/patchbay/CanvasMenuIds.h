#pragma once

namespace tarvik {

// Command ids of the patch canvas's context menus and keys. They lie above
// the main window's command ids (MenuIds) and the listings of module types
// (ContextMenuListing), which end below First.
namespace CanvasMenuIds {
enum : int {
    First = 60000,
    Rename = 60000,
    Delete = 60001,
    Cut = 60003,
    Copy = 60004,
    Paste = 60005,
    Monitor = 60006,
    SyncTo = 60007,
    Unsync = 60008,
    ProcessingMode = 60009,
    GroupSelection = 60010,
    SaveCurrentGroup = 60011,
    GroupMenu = 60012,
    SaveSelectedGroup = 60014,
    GroupProperties = 60015,
    CurrentGroupProperties = 60016,
    SelectAll = 60017,
    Expand = 60018,
    ParentGroup = 60019,
    GroupParameters = 60020,
    // Alignment: the modes of AlignCommand in this order.
    AlignLeft = 60021,
    AlignRight = 60022,
    AlignTop = 60023,
    AlignBottom = 60024,
    CenterHorizontally = 60025,
    CenterVertically = 60026,
    DistributeHorizontally = 60027,
    DistributeVertically = 60028,
    Alignment = 60029,
    PolyphonicAdapter = 60030,
    HideAllWindows = 60031,
    ReInit = 60032,
    MIDIFeedback = 60033,
    SendToOSC = 60034,
    ControlFromMIDI = 60035,
    WorkerAssignment = 60036,
    DSPAdapter = 60037,
    ReplaceWithPaste = 60038,
    ReplaceItem = 60039,
    ChangeColour = 60040,
    ResetColour = 60041,
    // The DSP adapter's sample-rate factors, one id each.
    DSPAdapterRateFirst = 60042,
    DSPAdapterRateLast = 60049,
    // "Assign to" a worker: worker 1 to 15.
    WorkerFirst = 60050,
    WorkerLast = 60064,
    DSPAdapterRates = 60081,
    LocateSource = 60082,
    LocateTarget = 60083,
    // The palette's submenus in the canvas menu and in Replace: the top
    // level and the nested ones.
    CanvasSubmenu = 60100,
    CanvasNestedSubmenu = 60101,
    ReplaceSubmenu = 60102,
    ReplaceNestedSubmenu = 60103,
};
} // namespace CanvasMenuIds

} // namespace tarvik
