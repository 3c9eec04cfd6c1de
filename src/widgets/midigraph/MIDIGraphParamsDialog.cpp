/*
 * Builds the modal form for a ramp and turns its selections into plain numbers. The constructor
 * fills the choices so that each list index is itself the value, which lets onOK read the results
 * straight from the selections. The results are written before the modal loop ends, so a caller
 * can read them as soon as it sees the OK id.
 */
#include "widgets/midigraph/MIDIGraphParamsDialog.h"

#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

namespace midi_graph_dialog {

// Appends 0 to 127 in order, so that the index of an entry equals its number; byteOf depends on
// this.
CachedChoice* byteChoice(wxWindow* parent, int selection)
{
    auto* choice = new CachedChoice(parent, wxID_ANY, "0127");
    for (int i = 0; i < 128; ++i)
        choice->Append(wxString::Format("%3d", i));
    choice->SetSelection(selection);
    return choice;
}

uint8_t byteOf(const wxChoice* choice)
{
    // With nothing selected wxChoice reports -1, which the clamp turns into 0 before the narrowing
    // cast.
    return static_cast<uint8_t>(std::clamp(choice->GetSelection(), 0, 127));
}

} // namespace midi_graph_dialog

MIDIGraphParamsDialog::MIDIGraphParamsDialog(wxWindow* parent)
    : ModalDialog(parent, _("Graph Settings").utf8_string())
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    applySkinBackground(panel);
    auto* top = new wxFlexGridSizer(1, 5, 5);
    top->AddGrowableCol(0);
    top->AddGrowableRow(0);
    // Four columns hold label and choice twice per row: the start pair, then the end pair, then
    // the function alone.
    auto* grid = new wxFlexGridSizer(4, 5, 5);
    const auto label = [&](const wxString& text) { grid->Add(new StaticText(panel, wxID_ANY, text), 1); };
    label(_("Start Point "));
    startPointChoice = midi_graph_dialog::byteChoice(panel, 0);
    grid->Add(startPointChoice, 0);
    label(_("Value "));
    startValueChoice = midi_graph_dialog::byteChoice(panel, 0);
    grid->Add(startValueChoice, 0);
    label(_("End Point "));
    endPointChoice = midi_graph_dialog::byteChoice(panel, 127);
    grid->Add(endPointChoice, 0);
    label(_("Value "));
    endValueChoice = midi_graph_dialog::byteChoice(panel, 127);
    grid->Add(endValueChoice, 0);
    label(_("Function "));
    functionChoice = new Choice(panel, wxID_ANY);
    // The order must match MIDIGraphMaths::Ramp, because only the index is stored: "log10" is
    // entry 2, as is Ramp::Log10.
    for (const char* name : {"linear", "exponential", "log10"})
        functionChoice->Append(name);
    functionChoice->SetSelection(0);
    grid->Add(functionChoice, 0);
    top->Add(grid, 1, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(panel, kCancelId, _("Cancel")), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new PButton(panel, kOkId, _("OK")), 0, wxEXPAND | wxALL, 5);
    top->Add(buttons, 1, wxALIGN_CENTER | wxALL, 5);
    panel->SetSizerAndFit(top);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel, 1, wxEXPAND);
    SetSizer(whole);
    fitToContents(true);

    // The handlers listen for menu events under the button ids; a wxEVT_BUTTON would not reach
    // them.
    Bind(wxEVT_MENU, &MIDIGraphParamsDialog::onOK, this, kOkId);
    Bind(wxEVT_MENU, &MIDIGraphParamsDialog::onCancel, this, kCancelId);
}

void MIDIGraphParamsDialog::onOK(wxCommandEvent&)
{
    startPoint = midi_graph_dialog::byteOf(startPointChoice);
    startValue = midi_graph_dialog::byteOf(startValueChoice);
    endPoint = midi_graph_dialog::byteOf(endPointChoice);
    endValue = midi_graph_dialog::byteOf(endValueChoice);
    // The lower bound also covers an empty selection, which becomes 0, "linear".
    function = std::clamp(functionChoice->GetSelection(), 0, 2);
    EndModal(kOkId);
}

void MIDIGraphParamsDialog::onCancel(wxCommandEvent&)
{
    EndModal(kCancelId);
}

} // namespace tarvik
