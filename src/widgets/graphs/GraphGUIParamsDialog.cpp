/*
 * Asks for the two ends of a ramp and the function between them. OK reads the fields into the
 * members and checks them; the modal result tells the caller whether they may be used, 5100 for
 * yes and 5101 for no.
 */
#include "widgets/graphs/GraphGUIParamsDialog.h"

#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/sizer.h>

#include <cmath>

namespace tarvik {

GraphGUIParamsDialog::GraphGUIParamsDialog(wxWindow* parent, int pointCount)
    : ModalDialog(parent, _("Graph Settings").ToStdString()), count(pointCount)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    applySkinBackground(panel);
    auto* grid = new wxFlexGridSizer(4, 5, 5);
    auto label = [&](const wxString& text) { grid->Add(new StaticText(panel, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL); };
    auto box = [&](const wxString& text) {
        auto* t = new TextBox(panel, wxID_ANY, text, wxSize(80, -1));
        grid->Add(t, 0, wxEXPAND);
        return t;
    };
    label(_("Start Point "));
    startIndexText = box("0");
    label(_("Value "));
    startValueText = box("-1.0");
    label(_("End Point "));
    // The defaults span the whole table: with 512 points the ramp runs from point 0 at -1.0 to
    // point 511 at 1.0.
    endIndexText = box(wxString::Format("%d", count - 1));
    label(_("Value "));
    endValueText = box("1.0");
    label(_("Function "));
    // The selection index is cast to GraphTableMaths::Ramp in onButton, so this order must match
    // the enumerators.
    wxString functions[] = {"linear", "exponential", "log10"};
    functionChoice = new Choice(panel, wxID_ANY, wxDefaultSize, 3, functions);
    functionChoice->SetSelection(0);
    grid->Add(functionChoice, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(panel, 5101, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new PButton(panel, 5100, _("OK")), 0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 10);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    panel->SetSizer(column);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    SetSizer(top);
    fitToContents(true);
    // PButtons send their clicks as menu commands; the second binding takes ordinary button events
    // with the same ids.
    Bind(wxEVT_MENU, &GraphGUIParamsDialog::onButton, this, 5100, 5101);
    Bind(wxEVT_BUTTON, &GraphGUIParamsDialog::onButton, this, 5100, 5101);
}

void GraphGUIParamsDialog::onButton(wxCommandEvent& event)
{
    if (event.GetId() != 5100) {
        EndModal(5101);
        return;
    }
    auto index = [&](TextBox* t) {
        // The limits keep the number within int for the cast. Text that is no whole number counts
        // as 0.
        auto v = GraphTableMaths::readWholeNumber(t->GetValue().ToStdString(), -2147483647L, 2147483647L);
        return v ? static_cast<int>(*v) : 0;
    };
    auto value = [&](TextBox* t) {
        double v = PStrtod(t->GetValue().utf8_str().data());
        // Infinity and NaN become 0, so the range check below sees finite numbers.
        return std::isfinite(v) ? v : 0.0;
    };
    startIndex = index(startIndexText);
    endIndex = index(endIndexText);
    startValue = value(startValueText);
    endValue = value(endValueText);
    // No selection gives -1, which max turns into the first function.
    function = static_cast<GraphTableMaths::Ramp>(std::max(0, functionChoice->GetSelection()));
    // Values outside the range are refused, not clamped: with 512 points an end point of 512
    // closes the dialog with the same result as Cancel. The members are already overwritten by
    // then, so the caller must go by the result. The order of the two points is not checked here.
    bool ok = startIndex >= 0 && startIndex < count && endIndex >= 0 && endIndex < count && startValue >= -1 &&
              startValue <= 1 && endValue >= -1 && endValue <= 1;
    EndModal(ok ? 5100 : 5101);
}

} // namespace tarvik
