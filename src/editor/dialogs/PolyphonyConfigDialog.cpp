/*
 * Edits the voice count, note protection, stealing priority and retrigger flag of a polyphonic
 * adapter without changing the module. Both constructors end in build, which creates the controls
 * from a settings value and binds the events. The button pressed decides the modal result, and
 * settings reads the controls, so the caller has to take the values before the dialog is
 * destroyed. Limits, ids, labels of the rows and the retrigger rule come from
 * PolyphonyDialogRules.
 */
#include "editor/dialogs/PolyphonyConfigDialog.h"

#include "modules/adapters/PolyphonicNodlet.h"
#include "modules/adapters/PolyphonyDialogRules.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

namespace tarvik {

namespace {
using Rules = PolyphonyDialogRules;

// A null module, or one that is not a PolyphonicNodlet, gives a null cast and so the group
// defaults.
EditPolyphonyCommand::Settings settingsOf(Nodlet* module)
{
    if (auto* poly = dynamic_cast<PolyphonicNodlet*>(module))
        return {poly->getPolyphony(), poly->getNoteProtection(), poly->getStealingPriority(), poly->getRetrigger()};
    return PolyphonyConfigDialog::groupDefaults();
}

// The index is the value; the translated label is for display only. An index outside the list
// selects the first entry: with three items, both -1 and 3 select 0.
wxChoice* choiceOf(wxWindow* parent, const std::vector<std::string>& items, int32_t selected)
{
    wxArrayString labels;
    for (const std::string& item : items)
        labels.Add(wxGetTranslation(wxString::FromUTF8(item)));
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
    choice->SetSelection(selected >= 0 && size_t(selected) < items.size() ? selected : 0);
    return choice;
}
} // namespace

PolyphonyConfigDialog::PolyphonyConfigDialog(wxWindow* parent, Nodlet* module)
    : ModalDialog(parent, std::string(_("Polyphonic Adapter").utf8_str()),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // The second argument is true only for an existing adapter, the one case in which this
    // constructor enables the Unpolyphonize button.
    build(settingsOf(module), dynamic_cast<PolyphonicNodlet*>(module) != nullptr);
}

PolyphonyConfigDialog::PolyphonyConfigDialog(wxWindow* parent, const EditPolyphonyCommand::Settings& current,
                                             bool adapter)
    : ModalDialog(parent, std::string(_("Polyphonic Adapter").utf8_str()),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    build(current, adapter);
}

void PolyphonyConfigDialog::build(const EditPolyphonyCommand::Settings& current, bool adapter)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    applySkinBackground(panel);
    auto* outer = new wxFlexGridSizer(1, 5, 5);

    unpolyphonizeButton = new PButton(panel, Rules::Unpolyphonize, _(Rules::kUnpolyphonize));
    auto* cancel = new PButton(panel, Rules::Cancel, _("Cancel"));
    auto* ok = new PButton(panel, Rules::Confirm, _("OK"));
    unpolyphonizeButton->Enable(adapter);

    // The toolkit refuses window ids above 32767, so the voice count's
    // events are told apart by their control rather than by id 50000.
    voicesCtrl = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, int(Rules::kMinVoices), int(Rules::kMaxVoices),
                                int(current.voices));
    protectionChoice = choiceOf(panel, Rules::protectionChoices(), current.protection);
    stealingChoice = choiceOf(panel, Rules::priorityChoices(), current.stealing);
    retriggerBox = new ::CheckBox(panel, wxID_ANY, wxEmptyString);
    retriggerBox->SetValue(current.retrigger);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Adds the label at once, so each call has to come right before its control: the two-column
    // grid fills row by row.
    auto label = [&](const char* text) {
        grid->Add(new ::StaticText(panel, wxID_ANY, _(text)), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    };
    label(Rules::kVoicesLabel);
    grid->Add(voicesCtrl, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    label(Rules::kProtectionLabel);
    grid->Add(protectionChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    label(Rules::kPriorityLabel);
    grid->Add(stealingChoice, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    label(Rules::kRetriggerLabel);
    grid->Add(retriggerBox, 0, wxALIGN_CENTER);
    // Set once here because onVoices runs only on events of the voice count. It asks the control
    // rather than current.voices, so the box matches the number shown.
    retriggerBox->Enable(Rules::retriggerEnabled(voicesCtrl->GetValue()));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (PButton* button : {unpolyphonizeButton, static_cast<PButton*>(cancel), static_cast<PButton*>(ok)})
        buttons->Add(button, 1, wxEXPAND | wxALL, 5);
    outer->Add(grid, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    outer->Add(buttons, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    panel->SetSizer(outer);
    auto* fill = new wxBoxSizer(wxVERTICAL);
    fill->Add(panel, 1, wxEXPAND);
    SetSizer(fill);
    fitToContents(true);

    voicesCtrl->SetFocus();
    // The pair -1, -1 selects the whole text, so typing replaces the count.
    voicesCtrl->SetSelection(-1, -1);

    Bind(wxEVT_MENU, &PolyphonyConfigDialog::onOK, this, Rules::Confirm);
    Bind(wxEVT_MENU, &PolyphonyConfigDialog::onCancel, this, Rules::Cancel);
    Bind(wxEVT_MENU, &PolyphonyConfigDialog::onUnpolyphonize, this, Rules::Unpolyphonize);
    voicesCtrl->Bind(wxEVT_SPINCTRL, &PolyphonyConfigDialog::onVoices, this);
}

// Disabling the retrigger box does not clear it, so a box ticked earlier still reports true here
// while it is greyed out.
EditPolyphonyCommand::Settings PolyphonyConfigDialog::settings() const
{
    return {uint64_t(voicesCtrl->GetValue()), protectionChoice->GetSelection(), stealingChoice->GetSelection(),
            retriggerBox->GetValue()};
}

// The result is worked out from the voice count, so a caller has to go by confirmResult and not
// just compare with the Confirm id.
void PolyphonyConfigDialog::onOK(wxCommandEvent&)
{
    EndModal(Rules::confirmResult(voicesCtrl->GetValue()));
}

void PolyphonyConfigDialog::onCancel(wxCommandEvent&)
{
    EndModal(Rules::Cancel);
}

void PolyphonyConfigDialog::onUnpolyphonize(wxCommandEvent&)
{
    EndModal(Rules::Unpolyphonize);
}

void PolyphonyConfigDialog::onVoices(wxSpinEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == voicesCtrl)
        retriggerBox->Enable(Rules::retriggerEnabled(voicesCtrl->GetValue()));
}

} // namespace tarvik
