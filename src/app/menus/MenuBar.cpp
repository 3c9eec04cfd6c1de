#include "app/menus/MenuBar.h"

#include <wx/cmdproc.h>
#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/intl.h>
#include <wx/menu.h>

namespace tarvik {

namespace {

// Items are appended in order; check marks none.
void add(wxMenu* menu, int id, const wxString& label, const wxString& help = wxString(),
         wxItemKind kind = wxITEM_NORMAL)
{
    menu->Append(id, label, help, kind);
}

wxMenu* buildFileMenu(wxMenu* recent)
{
    auto* menu = new wxMenu;
    add(menu, MenuIds::New, _("&New\tCtrl-N"), _("Create a new nodlet layout"));
    add(menu, MenuIds::Open, _("&Open\tCtrl-O"), _("Open a nodlet layout"));
    add(menu, MenuIds::Import, _("&Import\tCtrl-I"), _("Import a nodlet layout in current one"));
    menu->Append(MenuIds::RecentFiles, _("Recent files"), recent, "AAA");
    menu->AppendSeparator();
    add(menu, MenuIds::ClearFileHistory, _("Clear File History"));
    menu->AppendSeparator();
    add(menu, MenuIds::Save, _("&Save\tCtrl-S"), _("Save layout to file."));
    add(menu, MenuIds::SaveAs, _("Save &As\tShift-Ctrl-S"), _("Save layout to another file."));
    add(menu, MenuIds::SaveCopy, _("Save Copy..."), _("Save copy of layout to file."));
    menu->AppendSeparator();
    add(menu, MenuIds::CloseWindow, _("Close Window\tCtrl-W"), _("Close window."));
    menu->AppendSeparator();
    add(menu, MenuIds::Quit, _("&Quit\tCtrl-Q"));
    return menu;
}

wxMenu* buildEditMenu(bool slaveMode, wxMenuItem*& pasteMenuItem)
{
    auto* menu = new wxMenu;
    add(menu, MenuIds::Undo, _("Undo"));
    add(menu, MenuIds::Redo, _("Redo"));
    menu->AppendSeparator();
    add(menu, MenuIds::Cut, _("Cut\tCtrl-X"));
    add(menu, MenuIds::Copy, _("Copy\tCtrl-C"));
    pasteMenuItem = menu->Append(MenuIds::Paste, _("Paste\tCtrl-V"));
    add(menu, MenuIds::CopyPaste, _("Copy+Paste\tCtrl-D"));
    menu->AppendSeparator();
    add(menu, MenuIds::AutoSave, _("Auto-save"), wxString(), wxITEM_CHECK);
    menu->AppendSeparator();
    add(menu, MenuIds::Processing, _("Processing"), wxString(), wxITEM_CHECK);
    if (!slaveMode) {
        menu->AppendSeparator();
        add(menu, MenuIds::OfflineProcessing, _("&Offline Processing"), wxString(), wxITEM_CHECK);
    }
    menu->AppendSeparator();
    add(menu, MenuIds::GhostMode, _("Ghost Mo&de"), wxString(), wxITEM_CHECK);
    menu->AppendSeparator();
    add(menu, MenuIds::HideCables, _("Hide Cables"), wxString(), wxITEM_CHECK);
    menu->AppendSeparator();
    add(menu, MenuIds::Preferences, _("&Preferences\tCtrl-,"));
    add(menu, MenuIds::ScanPlugins, _("&Scan plugins"));
    add(menu, MenuIds::ScanGroups, _("Scan &groups"));
    add(menu, MenuIds::UpdatePluginsAndGroups, _("&Update plugins and groups"));
    menu->AppendSeparator();
    add(menu, MenuIds::ResetHistory, _("&Reset history"));
    menu->AppendSeparator();
    add(menu, MenuIds::SetDefaultPatch,
        slaveMode ? _("Set &current patch as ReWire default") : _("Set &current patch as default"));
    if (slaveMode) {
        menu->AppendSeparator();
        add(menu, MenuIds::ClearReWireStatus, _("C&lear ReWire Mode status"),
            _("Clears the status if you are always stuck in ReWire mode"));
    }
    return menu;
}

wxMenu* buildToolsMenu(const MenuBarOptions& options)
{
    auto* menu = new wxMenu;
    add(menu, MenuIds::MediaPool, _("MediaPool\tCtrl-E"));
    add(menu, MenuIds::Parameters, _("Parameters\tCtrl-P"));
    add(menu, MenuIds::Palette, _("Palette\tCtrl-B"));
    add(menu, MenuIds::GroupManager, _("Group Manager"));
    add(menu, MenuIds::ReWireDevices, _("ReWire Devices Config"));
    add(menu, MenuIds::OSCServer, _("OSC Server"));
    add(menu, MenuIds::OSCClient, _("OSC Client"));
    add(menu, MenuIds::OSCMonitor, _("OSC Monitor"));
    // The device window exists only for a master that found devices.
    const bool devices = !options.slaveMode && options.reWireDeviceCount && options.reWireDeviceCount() != 0;
    menu->Enable(MenuIds::ReWireDevices, devices);
    menu->AppendSeparator();
    add(menu, MenuIds::Find, _("Find/Highlight..."));
    return menu;
}

wxMenu* buildWindowMenu()
{
    auto* menu = new wxMenu;
    add(menu, MenuIds::Minimize, "Minimize\tCtrl-M");
    add(menu, MenuIds::Zoom, "Zoom");
    menu->AppendSeparator();
    add(menu, MenuIds::BringAllToFront, "Bring All To Front");
    menu->AppendSeparator();
    add(menu, MenuIds::CascadeWindows, "Cascade Windows");
    add(menu, MenuIds::TileWindows, "Tile Windows");
    menu->AppendSeparator();
    return menu;
}

wxMenu* buildHelpMenu()
{
    auto* menu = new wxMenu;
    add(menu, MenuIds::VersionCheck, _("&Latest version check"));
    add(menu, MenuIds::About, _("&About Tarvik Nodlet"));
    add(menu, MenuIds::AboutSkin, _("About &Skin"));
    return menu;
}

} // namespace

wxMenuBar* MenuBar::build(const MenuBarOptions& options, wxMenuItem*& pasteMenuItem)
{
    auto* bar = new wxMenuBar;
    auto* recent = new wxMenu;
    bar->Append(buildFileMenu(recent), _("&File"));

    wxMenu* edit = buildEditMenu(options.slaveMode, pasteMenuItem);
    bar->Append(edit, _("&Edit"));
    if (options.commandProcessor) {
        options.commandProcessor->SetEditMenu(edit);
        // The items read and enable as the history stands, empty or not.
        options.commandProcessor->SetMenuStrings();
    }

    bar->Append(buildToolsMenu(options), _("&Tools"));
    bar->Append(buildWindowMenu(), _("Window"));
    bar->Append(buildHelpMenu(), _("&Help"));

    if (wxFileHistory* history = options.fileHistory) {
        if (!history->GetMenus().Member(recent))
            history->UseMenu(recent);
        wxConfigBase* store = options.recentFiles ? options.recentFiles : wxConfigBase::Get();
        if (store)
            history->Load(*store);  // fills the menus it uses
    }
    return bar;
}

} // namespace tarvik
