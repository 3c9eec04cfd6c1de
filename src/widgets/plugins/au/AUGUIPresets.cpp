// The unit window's presets: the pull-up menu, choosing, Rename, Load and
// Save of preset files.
#include "widgets/plugins/au/AUGUI.h"

#include "hosts/au/NodletAU.h"
#include "model/parameters/Parameter.h"
#include "util/Log.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/plugins/au/AUPresetMenuTree.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>

namespace tarvik {

namespace {

// chosen goes in as the proposed file name and comes out as the full path. A cancelled dialog
// leaves it untouched.
bool runPresetFileDialog(wxWindow* parent, bool save, const wxString& title, const std::string& folder,
                         std::string& chosen)
{
    wxFileDialog dialog(parent, title, wxString::FromUTF8(folder),
                        wxString::FromUTF8(chosen), "Preset files (*.aupreset)|*.aupreset",
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().utf8_string();
    return true;
}

// Walks the tree depth first, so a submenu is complete before it is appended. The parent menu then
// owns it, and deleting the top menu frees them all.
void appendPresetMenu(wxMenu* menu, const AUPresetMenuTree::Node& node)
{
    for (const auto& child : node.children) {
        if (child->folder) {
            auto* sub = new wxMenu;
            appendPresetMenu(sub, *child);
            // The toolkit takes item ids below 0x7fff only: a folder's item
            // sends no command, so it gets one of the toolkit's own ids in
            // place of 35100 or 35101.
            menu->Append(wxID_ANY, wxString::FromUTF8(child->text), sub);
        } else {
            menu->Append(child->id, wxString::FromUTF8(child->text), wxEmptyString, wxITEM_NORMAL);
        }
    }
}

} // namespace

AUPresetPanel AUGUI::loadPanel_;
AUPresetPanel AUGUI::savePanel_;

void AUGUI::setPresetPanels(AUPresetPanel load, AUPresetPanel save)
{
    loadPanel_ = std::move(load);
    savePanel_ = std::move(save);
}

wxString AUGUI::savePanelTitle(const PAUComponent* component)
{
    std::string unit;
    if (PgetAUNames(component, &unit, nullptr) != 0)
        return wxEmptyString;
    return _("Save preset file for") + " " + wxString::FromUTF8(unit);
}

void AUGUI::presetsChanged(const std::map<int32_t, std::string>& menuPaths)
{
    // Read before the block below clears the flag; otherwise the first fill would never reach
    // selectPreset.
    const bool opening = firstPresetFill_;
    AUPresetMenuTree::fill(presetPaths_, menuPaths);
    // An empty fill leaves the flag set, so the next fill with entries still counts as the opening
    // one.
    if (firstPresetFill_ && !menuPaths.empty()) {
        currentPresetIndex_ = menuPaths.begin()->first;
        firstPresetFill_ = false;
    }
    presetButton_->Enable(!presetPaths_.empty());
    buildPresetMenu();
    // Later fills come with a "Preset Number" change the tick shows.
    if (!opening || !module_)
        return;
    // The lowest preset index is the fallback; the module's preset parameter, when there is one,
    // overwrites it.
    int index = currentPresetIndex_;
    if (Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber))
        preset->getValue(index);
    selectPreset(index);
}

void AUGUI::buildPresetMenu()
{
    // The button lets go of the menu before it is deleted, so it never points at a freed one.
    presetButton_->menu = nullptr;
    delete presetMenu_;
    // Each id bound by the previous build is unbound while the old list still exists. Skipping
    // this would leave two handlers on an id that returns, and one click would choose the preset
    // twice.
    for (int id : presetItemIds_)
        presetRow_->Unbind(wxEVT_MENU, &AUGUI::onPresetItem, this, id);
    presetItemIds_.clear();

    const AUPresetMenuTree tree(presetPaths_);
    presetMenu_ = new wxMenu;
    appendPresetMenu(presetMenu_, tree.root());
    presetItemIds_ = tree.itemIds();
    for (int id : presetItemIds_)
        presetRow_->Bind(wxEVT_MENU, &AUGUI::onPresetItem, this, id);
    // A current index without an item, such as -1 before the first fill, keeps the label as it
    // was.
    if (const AUPresetMenuTree::Node* current = tree.findItem(currentPresetIndex_))
        setPresetLabel(current->label);
    presetButton_->menu = presetMenu_;
}

void AUGUI::setPresetLabel(const std::string& label)
{
    presetLabel_ = label;
    presetButton_->setLabel(wxString::FromUTF8(label));
}

// With 5 paths only index 4 enables the two buttons; with none, no index does.
void AUGUI::enableUserButtons(int32_t index)
{
    const bool user = AUPresetMenuTree::isUserSlot(index, presetPaths_.size());
    getPresetRenameButton()->Enable(user);
    getLoadButton()->Enable(user);
}

// Shows a preset without writing the parameter, which is what lets presetNumberChanged call it
// without setting off another change. Index 3 looks for item 1003; when there is no such item the
// label stays, but the index and the buttons still follow.
void AUGUI::selectPreset(int32_t index)
{
    currentPresetIndex_ = index;
    if (presetMenu_)
        if (wxMenuItem* item = presetMenu_->FindItem(AUPresetMenuTree::kFirstItemId + index))
            setPresetLabel(AUPresetMenuTree::withoutMnemonics(item->GetItemLabel().utf8_string()));
    enableUserButtons(index);
}

void AUGUI::onPresetItem(wxCommandEvent& event)
{
    // Skip() passes the event on to the row's own handler for that id; without it this binding
    // would swallow the command.
    if (isRowId(event.GetId()))
        event.Skip();
    else if (module_)
        choosePreset(event.GetId());
}

// The user's choice, which does write the parameter, unlike selectPreset. The caller has checked
// module_. Without a preset parameter nothing changes, not even the label.
void AUGUI::choosePreset(int id)
{
    Parameter* preset = module_->getParameter(Nodlet::ParamPresetNumber);
    if (!preset)
        return;
    if (wxMenuItem* item = presetMenu_ ? presetMenu_->FindItem(id) : nullptr)
        setPresetLabel(AUPresetMenuTree::withoutMnemonics(item->GetItemLabel().utf8_string()));
    // Undoes the item numbering: id 1003 is preset 3.
    const int index = id - AUPresetMenuTree::kFirstItemId;
    currentPresetIndex_ = index;
    preset->setValue(index);
    commit(preset);
    enableUserButtons(index);
}

void AUGUI::loadPreset()
{
    PAUUnit* unit = module_->getUnit();
    if (!unit)
        return;
    const AUPresetPanel panel = loadPanel_ ? loadPanel_ : [this](const std::string& folder, std::string& chosen) {
        return runPresetFileDialog(this, false, _("Select a file"), folder, chosen);
    };
    // A result other than 0 is logged and the label stays; only a successful load takes over the
    // name the module adopts.
    const int32_t rc = CustomRestoreAUPresetFile(unit, module_->getComponent(), panel);
    if (rc != 0) {
        Log::error("Error with CustomRestoreAUPresetFile: %d", rc);
        return;
    }
    setPresetLabel(module_->adoptLoadedPresetName());
}

void AUGUI::savePreset()
{
    std::string folder;
    // On failure the folder is emptied, so the panel gets no half-filled path.
    if (PfindAUPresetFolder(module_->getComponent(), aupreset::kDomainUser, true, folder) != 0)
        folder.clear();
    std::string chosen = presetFileNameOf(presetLabel_.empty() ? std::string("Untitled") : presetLabel_);
    const bool confirmed = savePanel_ ? savePanel_(folder, chosen)
                                      : runPresetFileDialog(this, true, savePanelTitle(module_->getComponent()),
                                                            folder, chosen);
    // A replaced panel may confirm without giving a name, so both are tested before a path is
    // built.
    if (!confirmed || chosen.empty())
        return;
    // The file keeps the extension whatever name was typed.
    wxFileName name(wxString::FromUTF8(chosen));
    // GetName() drops the directory and the extension, so "/p/Warm.aupreset" gives "Warm" before
    // presetFileNameOf makes the file name again.
    const std::string file = presetFileNameOf(name.GetName().utf8_string());
    // GetPath() ends without a separator, so one is added between folder and file.
    const std::string path = (name.GetPath() + wxFileName::GetPathSeparator()).utf8_string() + file;
    module_->savePresetFile(path);
}

} // namespace tarvik
