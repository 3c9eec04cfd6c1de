/*
 * Builds the presets bar and carries out its commands on the module's preset list. The rows of
 * presetChoice_ mirror that list by index, so code that adds, removes or renames a preset changes
 * both sides, or rebuilds the choice from the module. The current preset is the module's "Preset
 * Number" parameter; handlers set it and then fire an update so that others hear of it. Menu items
 * and bar buttons reach their handlers through bindPresetCommands, and the ones that need answers
 * open a modal dialog before they act.
 */
#include "widgets/windows/ModuleWindow.h"

#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/presets/PresetFiles.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/windows/DeletePresetsDialog.h"
#include "widgets/windows/PresetsDialog.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/dialogs/SelectedIntegerEntryDialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <filesystem>

namespace tarvik {

void ModuleWindow::buildPresetsBar()
{
    presetsBar_ = new PToolBar(this, wxID_ANY, wxSize(20, 24));
    if (module_->hasFlags(Nodlet::FlagPresets)) {
        // The choice is empty until the first preset is added: its caption
        // tells what it lists.
        presetsBar_->addControl(new StaticText(presetsBar_, wxID_ANY, _("Preset")));
        presetChoice_ = new Choice(presetsBar_, PresetChoiceId);
        presetChoice_->listener = this;
        presetsBar_->addControl(presetChoice_);

        auto* menu = new wxMenu;
        renameItem_ = menu->Append(PresetRenameId, _("Rename"));
        menu->AppendSeparator();
        menu->Append(PresetAddId, _("Add"));
        menu->Append(PresetAddNId, _("Add N"));
        menu->Append(PresetAddCopyId, _("Add Copy"));
        menu->Append(PresetAddCopyReadOnlyId, _("Add Copy (read-only)"));
        menu->Append(PresetAddNCopiesId, _("Add N copies"));
        menu->AppendSeparator();
        removeItem_ = menu->Append(PresetRemoveId, _("Remove"));
        menu->AppendSeparator();
        menu->Append(PresetLoadId, _("Load"));
        saveItem_ = menu->Append(PresetSaveId, _("Save"));
        menu->AppendSeparator();
        organizeItem_ = menu->Append(PresetOrganizeId, _("Organize"));
        removeMultipleItem_ = menu->Append(PresetRemoveMultipleId, _("Remove multiple"));
        presetsButton_ = new PPullUpButton(presetsBar_, wxID_ANY, _("Presets"));
        presetsButton_->menu = menu;
        presetsBar_->addControl(presetsButton_);

        const auto& presets = module_->getPresets();
        for (const auto& preset : presets)
            presetChoice_->Append(wxString::FromUTF8(preset->getName()));
        if (!presets.empty()) {
            // Stays 0 when the module has no preset number, which selects the first row.
            int value = 0;
            if (Parameter* number = module_->getParameter(Nodlet::ParamPresetNumber))
                number->getValue(value);
            // A number outside the list selects nothing: with 3 rows, 0 to 2 are accepted and 3 is
            // not.
            if (value >= 0 && value < static_cast<int>(presetChoice_->GetCount()))
                presetChoice_->SetSelection(value);
        } else {
            // With no presets, the commands that need one are greyed, while the add commands and
            // Load stay usable so that the list can be filled.
            enablePresetCommands(false);
        }
        presetsBar_->GetSizer()->Add(2, 2);
    }
    // Independent of the presets above: a module with only this flag gets the four buttons and no
    // choice, so presetChoice_ and the menu items stay null.
    if (module_->hasFlags(Nodlet::FlagRandomize)) {
        presetsBar_->addControl(new PButton(presetsBar_, ParamsId, _("Params")));
        presetsBar_->addControl(new PButton(presetsBar_, LockId, _("Lock")));
        presetsBar_->addControl(new PButton(presetsBar_, RandomId, _("Random")));
        presetsBar_->addControl(new PButton(presetsBar_, MutateId, _("Mutate")));
    }
    // Comes last, when the bar holds all its controls and its full width can be measured.
    presetsBar_->fitToRow();
}

// Null for a module without presets, since the button and its menu are then not built.
wxMenu* ModuleWindow::getPresetsMenu() const
{
    return presetsButton_ ? presetsButton_->menu : nullptr;
}

// Callable for a bar without presets too: the items and the choice are each tested, as they exist
// only with FlagPresets.
void ModuleWindow::enablePresetCommands(bool enable)
{
    for (wxMenuItem* item : {renameItem_, removeItem_, saveItem_, organizeItem_, removeMultipleItem_})
        if (item)
            item->Enable(enable);
    if (presetChoice_)
        presetChoice_->Enable(enable);
}

// Call it after the module has added the preset, as the name is read from the module's list. The
// row goes to the end, so index must be that of the newest preset for rows and presets to stay
// aligned.
void ModuleWindow::appendPreset(uint32_t index)
{
    const auto& presets = module_->getPresets();
    if (!presetChoice_ || index >= presets.size())
        return;
    // Index 0 means the list was empty until now, so the commands greyed for an empty list become
    // available.
    if (index == 0)
        enablePresetCommands(true);
    presetChoice_->Append(wxString::FromUTF8(presets[index]->getName()));
    refitBar(presetsBar_);
}

// Makes a preset the current one through the parameter and its update; the choice's own selection
// is not touched here.
void ModuleWindow::announcePreset(int32_t index)
{
    Parameter* number = module_->getParameter(Nodlet::ParamPresetNumber);
    if (!number)
        return;
    module_->setParameterInt(number, index);
    module_->fireParameterUpdate(number, true);
}

// The preset that copies are taken from. A choice that is not visible on screen counts as no
// selection, so a copy command then adds a preset without copying into it.
int ModuleWindow::sourcePreset() const
{
    if (!presetChoice_ || !presetChoice_->IsShownOnScreen())
        return wxNOT_FOUND;
    return presetChoice_->GetSelection();
}

std::string ModuleWindow::presetsStartFolder() const
{
    const std::string folder = PresetFiles::presetsFolder();
    // With an error code the test reports a missing or unreadable folder as false instead of
    // throwing, and the dialogs then get an empty start folder.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : std::string();
}

void ModuleWindow::updatePresetControls()
{
    if (!presetChoice_)
        return;
    // Clearing also loses the selection, so it is restored below from the preset number once the
    // rows are back.
    presetChoice_->Clear();
    const auto& presets = module_->getPresets();
    enablePresetCommands(!presets.empty());
    for (const auto& preset : presets)
        presetChoice_->Append(wxString::FromUTF8(preset->getName()));
    int value = 0;
    if (Parameter* number = module_->getParameter(Nodlet::ParamPresetNumber))
        number->getValue(value);
    if (value >= 0 && value < static_cast<int>(presetChoice_->GetCount()))
        presetChoice_->SetSelection(value);
    refitBar(presetsBar_);
}

void ModuleWindow::addPresets(int count, bool copies)
{
    if (count <= 0)
        return;
    // Read once before the loop, so all the copies come from the same preset however many are
    // added.
    const int source = copies ? sourcePreset() : wxNOT_FOUND;
    int first = -1;
    for (int k = 0; k < count; ++k) {
        // The result less one serves as the new preset's index, so 0 becomes -1 and means that
        // none was added. Starting from 3 presets with count 2, the results 4 and 5 give indexes 3
        // and 4.
        const int i = module_->addPreset(false, true) - 1;
        if (i < 0)
            return;
        if (first < 0)
            first = i;
        if (!copies)
            module_->resetPresetToDefaults(static_cast<uint32_t>(i));
        else if (source != wxNOT_FOUND)
            module_->copyPreset(static_cast<uint32_t>(source), static_cast<uint32_t>(i));
        appendPreset(static_cast<uint32_t>(i));
    }
    // The first of the new presets becomes the current one, index 3 in a run that added 3 and 4.
    announcePreset(first);
}

bool ModuleWindow::loadPresetsFrom(const std::string& path)
{
    PresetFiles* files = PresetFiles::installed();
    if (!files)
        return false;
    // Checked before anything is read into the module, so a file for another type changes neither
    // the presets nor the choice.
    if (!files->presetsBelongsToNodlet(*module_, path)) {
        UserMessenger::message(_("Presets are not for this type of nodlet").utf8_string(), UserMessenger::Error);
        return false;
    }
    // The store replaces the presets only once the whole file was read, so
    // a damaged file leaves every preset as it was.
    if (!files->loadPresetsFromFile(*module_, path)) {
        UserMessenger::message(_("Could not read the presets file").utf8_string() + " : " + path,
                               UserMessenger::Error);
        return false;
    }
    // From here the module holds the new presets, and the old rows no longer match them.
    presetChoice_->Clear();
    const auto& presets = module_->getPresets();
    for (const auto& preset : presets)
        presetChoice_->Append(wxString::FromUTF8(preset->getName()));
    refitBar(presetsBar_);
    if (!presets.empty()) {
        // The module is told before the preset number is set and fired, so it has dealt with the
        // new list when the change to preset 0 arrives.
        module_->presetsLoaded();
        presetChoice_->SetSelection(0);
        if (Parameter* number = module_->getParameter(Nodlet::ParamPresetNumber)) {
            number->setValue(0);
            module_->fireParameterUpdate(number, true);
        }
    }
    enablePresetCommands(!presets.empty());
    return true;
}

bool ModuleWindow::savePresetsTo(const std::string& path)
{
    PresetFiles* files = PresetFiles::installed();
    if (!files)
        return false;
    // Has to come before the write, otherwise the file would miss values changed since the current
    // preset was last stored.
    module_->preparePresetsForSave();
    files->savePresetsToFile(*module_, path);
    return true;
}

// Each handler is tied to a control id, so a new menu item or button does nothing until it is
// bound here. Bar buttons arrive as menu events like the menu items. Where two ids share a
// handler, it tells them apart by event.GetId().
void ModuleWindow::bindPresetCommands()
{
    Bind(wxEVT_CHOICE, &ModuleWindow::onPresetChosen, this, PresetChoiceId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetRename, this, PresetRenameId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetAdd, this, PresetAddId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetAddCopy, this, PresetAddCopyId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetAddCopy, this, PresetAddCopyReadOnlyId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetAddN, this, PresetAddNId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetAddN, this, PresetAddNCopiesId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetRemove, this, PresetRemoveId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetLoad, this, PresetLoadId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetSave, this, PresetSaveId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetOrganize, this, PresetOrganizeId);
    Bind(wxEVT_MENU, &ModuleWindow::onPresetRemoveMultiple, this, PresetRemoveMultipleId);
    Bind(wxEVT_MENU, &ModuleWindow::onRandomOrMutate, this, RandomId);
    Bind(wxEVT_MENU, &ModuleWindow::onRandomOrMutate, this, MutateId);
    Bind(wxEVT_MENU, &ModuleWindow::onLock, this, LockId);
    Bind(wxEVT_MENU, &ModuleWindow::onParams, this, ParamsId);
}

int ModuleWindow::selectedPreset() const
{
    return presetChoice_ ? presetChoice_->GetSelection() : wxNOT_FOUND;
}

void ModuleWindow::onPresetChosen(wxCommandEvent&)
{
    const int selected = selectedPreset();
    Parameter* number = module_->getParameter(Nodlet::ParamPresetNumber);
    if (!number || selected == wxNOT_FOUND)
        return;
    number->setValue(selected);
    // While learning, choosing a preset also makes the preset number the learn target, so a
    // controller can be linked to preset switching.
    if (learning_)
        setLearnTarget(number);
    module_->fireParameterUpdate(number, true);
}

void ModuleWindow::onPresetRename(wxCommandEvent&)
{
    const int selected = selectedPreset();
    if (selected == wxNOT_FOUND)
        return;
    // The dialog starts with the current name, and anything but OK leaves both the row and the
    // preset unchanged.
    RenameDialog dialog(this, presetChoice_->GetString(static_cast<unsigned>(selected)));
    if (dialog.ShowModal() != wxID_OK)
        return;
    presetChoice_->SetString(static_cast<unsigned>(selected), dialog.value);
    presetChoice_->SetSelection(selected);
    refitBar(presetsBar_);
    module_->renamePreset(static_cast<uint32_t>(selected), dialog.value.utf8_string());
}

void ModuleWindow::onPresetAdd(wxCommandEvent&)
{
    const int i = module_->addPreset(false, true) - 1;
    if (i < 0)
        return;
    // Clears whatever addPreset put into the new preset, so that a plain "Add" starts from the
    // default values.
    module_->resetPresetToDefaults(static_cast<uint32_t>(i));
    appendPreset(static_cast<uint32_t>(i));
    announcePreset(i);
}

void ModuleWindow::onPresetAddCopy(wxCommandEvent& event)
{
    // Taken before the preset is added and announced, since the selection may change once the new
    // one becomes current.
    const int source = sourcePreset();
    // Both copy commands come here; only the read-only id passes true as the first argument.
    const int i = module_->addPreset(event.GetId() == PresetAddCopyReadOnlyId, true) - 1;
    if (i < 0)
        return;
    if (source != wxNOT_FOUND)
        module_->copyPreset(static_cast<uint32_t>(source), static_cast<uint32_t>(i));
    appendPreset(static_cast<uint32_t>(i));
    announcePreset(i);
}

void ModuleWindow::onPresetAddN(wxCommandEvent& event)
{
    SelectedIntegerEntryDialog dialog(_("Add Presets"), _("Number of presets"));
    // Zero or a negative number needs no check here, because addPresets ignores it.
    if (dialog.ShowModal() == wxID_OK)
        addPresets(dialog.number, event.GetId() == PresetAddNCopiesId);
}

void ModuleWindow::onPresetRemove(wxCommandEvent&)
{
    const int selected = selectedPreset();
    if (selected == wxNOT_FOUND)
        return;
    // The same index removes the preset and its row, and the returned count of remaining presets
    // decides whether the commands stay enabled.
    const uint32_t left = module_->deletePreset(static_cast<uint32_t>(selected));
    presetChoice_->Delete(static_cast<unsigned>(selected));
    if (left == 0)
        enablePresetCommands(false);
}

void ModuleWindow::onPresetLoad(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(presetsStartFolder()), wxString(),
                        "Nodlet Presets files (*.nprs)|*.nprs", wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        loadPresetsFrom(dialog.GetPath().utf8_string());
}

void ModuleWindow::onPresetSave(wxCommandEvent&)
{
    // Suggests the module's type id plus the extension as the file name, and the dialog itself
    // asks before an existing file is replaced.
    wxFileDialog dialog(this, _("Select a file"), wxString::FromUTF8(presetsStartFolder()),
                        wxString::FromUTF8(module_->getTypeId() + ".nprs"), "Nodlet Presets files (*.nprs)|*.nprs",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        savePresetsTo(dialog.GetPath().utf8_string());
}

void ModuleWindow::onPresetOrganize(wxCommandEvent&)
{
    // The module refreshes the choice itself when the order changes.
    PresetsDialog dialog(this, module_);
    dialog.ShowModal();
}

void ModuleWindow::onPresetRemoveMultiple(wxCommandEvent&)
{
    // The dialog's result is not used; a changed count shows that presets were removed. With 5
    // before and 3 after, the choice is rebuilt, and with 5 and 5 its rows and selection stay.
    const size_t before = module_->getPresets().size();
    DeletePresetsDialog dialog(this, module_);
    dialog.ShowModal();
    if (module_->getPresets().size() != before)
        updatePresetControls();
}

void ModuleWindow::onRandomOrMutate(wxCommandEvent& event)
{
    // One handler serves both buttons, as they differ only in the parameter they switch on; a
    // module without that parameter ignores the press.
    Parameter* p = module_->getParameter(event.GetId() == RandomId ? Nodlet::ParamRandomize : Nodlet::ParamMutate);
    if (!p)
        return;
    module_->setParameterBool(p, true);
    // The target is set before the update is fired, so a press during a learn offers this
    // parameter for linking as well as triggering it.
    if (learning_)
        setLearnTarget(p);
    module_->fireParameterUpdate(p, true);
}

void ModuleWindow::onLock(wxCommandEvent&)
{
    LockedParametersDialog dialog(this, module_);
    dialog.ShowModal();
}

void ModuleWindow::onParams(wxCommandEvent&)
{
    ParameterPropertiesDialog dialog(this, module_);
    dialog.ShowModal();
}

} // namespace tarvik
