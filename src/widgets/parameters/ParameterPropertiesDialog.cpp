/*
 * Shows a module's parameters in a list and edits the range, mutation factor and lock of the
 * selected ones. Selection events keep selectedRows up to date, and rowParameters leads from a row
 * to its parameter. The fields are loaded from the first row selected; apply and reset then go
 * through all selected rows, hand each parameter to ParameterPropertiesRules and show the texts
 * that come back. The allPresets flag is how the two preset buttons reuse these same loops.
 */
#include "widgets/parameters/ParameterPropertiesDialog.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/dialogs/DialogLayout.h"
#include "widgets/parameters/ParameterPropertiesRules.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

namespace tarvik {

ParameterPropertiesDialog::ParameterPropertiesDialog(wxWindow* parent, Nodlet* m)
    : ModalDialog(parent, _("Parameters properties").utf8_string())
    , module(m)
{
    // Must come before the list is filled, since it creates parameterList. It also reads module
    // through enableControls, which the initialiser list has already set.
    topSizer = buildLayout();

    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    // Counts listed parameters only, so the row index, the item data and the key in rowParameters
    // are the same number. The selection handlers look up by row index and depend on this; sorting
    // or deleting rows would break it.
    int64_t row = 0;
    for (Parameter* p : parameters) {
        if (!p || !isListed(*p))
            continue;
        const long index = parameterList->InsertItem(static_cast<long>(row), wxString::FromUTF8(p->getName()));
        parameterList->SetItemData(index, static_cast<long>(row));
        rowParameters[row] = p;
        ++row;
    }

    CentreOnParent(wxBOTH);
    // Keeps the title bar reachable: a dialog centred above y = 50 is moved down to 50.
    if (GetPosition().y < 50)
        Move(GetPosition().x, 50);

    Bind(wxEVT_MENU, &ParameterPropertiesDialog::onOK, this, wxID_OK);
    Bind(wxEVT_MENU, &ParameterPropertiesDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_MENU, &ParameterPropertiesDialog::apply, this, kApplyId);
    Bind(wxEVT_MENU, &ParameterPropertiesDialog::reset, this, kResetId);
    Bind(wxEVT_MENU, &ParameterPropertiesDialog::onApplyToAllPresets, this, kApplyAllId);
    Bind(wxEVT_MENU, &ParameterPropertiesDialog::onResetAllPresets, this, kResetAllId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &ParameterPropertiesDialog::onParameterSelected, this, kListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &ParameterPropertiesDialog::onParameterDeselected, this, kListId);
}

ParameterPropertiesDialog::~ParameterPropertiesDialog()
{
    // Only the lookups are dropped; the parameters are not deleted here.
    rowParameters.clear();
    selectedRows.clear();
}

bool ParameterPropertiesDialog::isListed(const Parameter& parameter)
{
    // A parameter needs an id of 0 or more and a name, and must be neither a string nor of kind 8,
    // the media-pool shortcut. Without a name its row would be blank.
    return parameter.getId() >= 0 && parameter.getType() != Parameter::StringType && parameter.getGUIKind() != 8 &&
        !parameter.getName().empty();
}

wxSizer* ParameterPropertiesDialog::buildLayout()
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    applySkinBackground(panel);
    auto* top = new wxFlexGridSizer(1, 0, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* listBox = new wxStaticBox(panel, wxID_ANY, _("Parameters"), wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* listSizer = new wxStaticBoxSizer(listBox, wxVERTICAL);
    parameterList = new wxListCtrl(listBox, kListId, wxDefaultPosition, wxSize(205, 320), wxLC_REPORT | wxSUNKEN_BORDER,
                                   wxDefaultValidator, "listCtrl");
    parameterList->SetFont(GuiFonts::smallSystemFont());
    parameterList->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT);
    parameterList->SetColumnWidth(0, 200);
    listSizer->Add(parameterList, 1, wxEXPAND | wxALL, 5);
    row->Add(listSizer, 0, wxEXPAND | wxALL, 0);
    row->AddSpacer(10);

    auto* propertiesBox = new wxStaticBox(panel, wxID_ANY, _("Properties"), wxDefaultPosition, wxDefaultSize, 0,
                                          "groupBox");
    auto* propertiesSizer = new wxStaticBoxSizer(propertiesBox, wxVERTICAL);
    // Three columns: caption, control, and range or unit. The helpers below must be called in that
    // order, one call per cell, as the grid fills from left to right.
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    auto caption = [&](const wxString& text) {
        grid->Add(new StaticText(propertiesBox, wxID_ANY, text), 1, wxALIGN_CENTER_VERTICAL);
    };
    auto field = [&](wxWindow* control) {
        grid->Add(control, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT, 5);
    };
    auto third = [&](wxWindow* control) { grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5); };
    // The labels start empty and get their text on selection, so a width of 70 pixels is reserved
    // for them now.
    auto label = [&]() { return new StaticText(propertiesBox, wxID_ANY, "", wxSize(70, -1)); };

    minField = new TextBox(propertiesBox, wxID_ANY, "0");
    maxField = new TextBox(propertiesBox, wxID_ANY, "0");
    mutationField = new TextBox(propertiesBox, wxID_ANY, "0");
    minRangeLabel = label();
    maxRangeLabel = label();
    incrementLabel = label();
    lockedCheck = new CheckBox(propertiesBox, wxID_ANY, "");

    caption(_("Min Value"));
    field(minField);
    third(minRangeLabel);
    caption(_("Max Value"));
    field(maxField);
    third(maxRangeLabel);
    caption(_("Mutation Factor"));
    field(mutationField);
    third(new StaticText(propertiesBox, wxID_ANY, "%"));
    caption(_("Locked"));
    field(lockedCheck);
    // An empty spacer takes the third cell. Without it the next caption would land there and the
    // rows after it would shift.
    grid->Add(1, 1);
    caption(_("Increment"));
    field(incrementLabel);
    grid->Add(1, 1);
    propertiesSizer->Add(grid, 3, wxALL | wxALIGN_CENTER, 5);

    auto* buttons = new wxFlexGridSizer(2, 3, 3);
    resetButton = new PButton(propertiesBox, kResetId, _("Reset"));
    applyButton = new PButton(propertiesBox, kApplyId, _("Apply"));
    resetAllButton = new PButton(propertiesBox, kResetAllId, _("Reset All Presets"));
    applyAllButton = new PButton(propertiesBox, kApplyAllId, _("Apply to All Presets"));
    for (PButton* button : {resetButton, applyButton, resetAllButton, applyAllButton})
        buttons->Add(button, 1, wxALL | wxALIGN_BOTTOM, 5);
    propertiesSizer->Add(buttons, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    row->Add(propertiesSizer, 1, wxALL, 0);
    top->Add(row, 0, wxALL, 5);

    top->Add(DialogLayout::skinnedCancelOkRow(panel), 1, wxALL | wxALIGN_CENTER, 5);

    panel->SetSizer(top);
    top->Fit(panel);
    SetMinClientSize(top->GetMinSize());
    SetClientSize(top->GetMinSize());
    // Has to follow the creation of every control, because it calls Enable on all of the fields
    // and buttons. The dialog starts with no row selected, hence disabled.
    enableControls(false);
    return top;
}

void ParameterPropertiesDialog::enableControls(bool enable)
{
    // The element type is spelled out because the controls have different classes and a plain
    // braced list would not deduce a common one.
    for (wxWindow* control : std::initializer_list<wxWindow*>{minField, minRangeLabel, maxField, maxRangeLabel,
                                                              mutationField, lockedCheck, applyButton, resetButton})
        control->Enable(enable);
    // The preset buttons need a selection and at least one preset in the module.
    const bool presets = enable && !module->getPresets().empty();
    applyAllButton->Enable(presets);
    resetAllButton->Enable(presets);
}

void ParameterPropertiesDialog::onParameterSelected(wxListEvent& event)
{
    // Rows are kept in the order they were selected, which is also the order in which apply and
    // reset handle them.
    selectedRows.push_back(event.GetIndex());
    // Only a selection that starts from nothing loads the fields. With row 2 selected and row 5
    // added, the size is 2 and the fields keep their content, so typed values can be applied to
    // both.
    if (selectedRows.size() != 1)
        return;
    auto it = rowParameters.find(selectedRows.front());
    if (it == rowParameters.end())
        return;
    enableControls(true);
    const Parameter& p = *it->second;
    const auto fields = ParameterPropertiesRules::loadedFields(p);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    minField->ChangeValue(wxString::FromUTF8(fields.minimum));
    maxField->ChangeValue(wxString::FromUTF8(fields.maximum));
    mutationField->ChangeValue(wxString::FromUTF8(fields.mutation));
    // The two labels show the parameter's own limits beside the editable ones, formatted by the
    // rules for this parameter.
    minRangeLabel->SetLabel(wxString::FromUTF8(ParameterPropertiesRules::shownText(p, p.getMin())));
    maxRangeLabel->SetLabel(wxString::FromUTF8(ParameterPropertiesRules::shownText(p, p.getMax())));
    std::string step;
    PDoubleToString(step, p.getStep(), false);
    incrementLabel->SetLabel(wxString::FromUTF8(step));
    lockedCheck->SetValue(p.isLockedForRandom());
}

void ParameterPropertiesDialog::onParameterDeselected(wxListEvent& event)
{
    // The event's index is widened to the stored type so that std::find compares like with like. A
    // row that was not recorded is ignored.
    auto it = std::find(selectedRows.begin(), selectedRows.end(), static_cast<int64_t>(event.GetIndex()));
    if (it != selectedRows.end())
        selectedRows.erase(it);
    // While another row stays selected, the fields and buttons are left as they are; the clearing
    // below waits for the last one.
    if (!selectedRows.empty())
        return;
    // Returns the fields to the state buildLayout gave them, so no values of a parameter that is
    // no longer selected stay on view.
    for (TextBox* field : {minField, maxField, mutationField})
        field->ChangeValue("0");
    for (wxStaticText* label : {minRangeLabel, maxRangeLabel, incrementLabel})
        label->SetLabel(" ");
    lockedCheck->SetValue(false);
    enableControls(false);
}

void ParameterPropertiesDialog::apply(wxCommandEvent&)
{
    // With nothing selected the loop does not run, so OK can call this at any time.
    for (int64_t row : selectedRows) {
        auto it = rowParameters.find(row);
        if (it == rowParameters.end())
            continue;
        // Each parameter reads the fields as the one before rewrote them.
        const ParameterPropertiesRules::Fields typed{minField->GetValue().utf8_string(),
                                                     maxField->GetValue().utf8_string(),
                                                     mutationField->GetValue().utf8_string()};
        // The returned texts go back into the fields and may differ from what was typed. They are
        // also the input for the next row, so with several rows selected the result depends on the
        // selection order.
        const auto shown =
            ParameterPropertiesRules::apply(*module, *it->second, typed, lockedCheck->GetValue(), allPresets);
        minField->ChangeValue(wxString::FromUTF8(shown.minimum));
        maxField->ChangeValue(wxString::FromUTF8(shown.maximum));
        mutationField->ChangeValue(wxString::FromUTF8(shown.mutation));
    }
}

void ParameterPropertiesDialog::reset(wxCommandEvent&)
{
    for (int64_t row : selectedRows) {
        auto it = rowParameters.find(row);
        if (it == rowParameters.end())
            continue;
        // Takes nothing from the fields, unlike apply; each parameter is reset independently and
        // the fields end up showing the last one.
        const auto shown = ParameterPropertiesRules::reset(*module, *it->second, allPresets);
        minField->ChangeValue(wxString::FromUTF8(shown.minimum));
        maxField->ChangeValue(wxString::FromUTF8(shown.maximum));
        mutationField->ChangeValue(wxString::FromUTF8(shown.mutation));
        // Inside the loop, so the box is cleared only if at least one selected row was found.
        lockedCheck->SetValue(false);
    }
}

void ParameterPropertiesDialog::onApplyToAllPresets(wxCommandEvent& event)
{
    // Raised just for this call and lowered right after it. If it stayed on, a later Apply or OK
    // would be passed on as a change to all presets.
    allPresets = true;
    apply(event);
    allPresets = false;
}

void ParameterPropertiesDialog::onResetAllPresets(wxCommandEvent& event)
{
    // The same pattern as for applying: reset reads the flag for each row, so it has to hold until
    // the whole loop is done.
    allPresets = true;
    reset(event);
    allPresets = false;
}

void ParameterPropertiesDialog::onOK(wxCommandEvent& event)
{
    // Applies what the fields hold to the selected rows before closing, so pressing Apply first is
    // not needed. allPresets is false here, so the presets are not asked for.
    apply(event);
    EndModal(wxID_OK);
}

void ParameterPropertiesDialog::onCancel(wxCommandEvent&)
{
    // Just closes the dialog. It does not undo anything that Apply or Reset did while the dialog
    // was open.
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
