/*
 * Lays out preference rows and gives the pages helpers to load and save integer settings. The add
 * helpers read the stored value, create a field with it and pass it to addField, which takes
 * ownership and places label and control in the grid. A page's apply later asks the same fields
 * what changed.
 */
#include "app/preferences/PrefPane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/sizer.h>

namespace tarvik {

PrefPane::PrefPane(wxWindow* parent, const std::string& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      name_(name)
{
    grid_ = new wxFlexGridSizer(0, 2, 5, 5);
    grid_->AddGrowableCol(0, 1);
    grid_->AddGrowableCol(1, 1);
    grid_->SetFlexibleDirection(wxBOTH);
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    page->Add(grid_, 1, wxALL | wxEXPAND, 10);
    SetSizer(page);
}

// Defined here, where PrefField is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete.
PrefPane::~PrefPane() = default;

void PrefPane::addField(PrefField* field)
{
    keepField(field);
    auto* label = new StaticText(this, wxID_ANY, wxString::FromUTF8(field->label));
    wxWindow* control = field->getControl();
    grid_->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    grid_->Add(control, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    if (!field->help.empty()) {
        label->SetToolTip(wxString::FromUTF8(field->help));
        control->SetToolTip(wxString::FromUTF8(field->help));
    }
}

void PrefPane::keepField(PrefField* field)
{
    // The page deletes the field from now on, so a field must be added once only: passing it to
    // addField and keepField would delete it twice.
    fields_.emplace_back(field);
}

int PrefPane::readInt(const std::string& key, int fallback)
{
    // Preset with the fallback, which remains when the key is missing.
    int32_t value = fallback;
    readConfigIntValue(key, value);
    return value;
}

CheckBoxPrefField* PrefPane::addCheckBox(const std::string& label, const std::string& key, int fallback,
                                         const std::string& help)
{
    // Only 1 shows as checked; a stored 2 appears unchecked and is kept until the user toggles the
    // box.
    auto* field = new CheckBoxPrefField(this, label, readInt(key, fallback) == 1, help);
    addField(field);
    return field;
}

ChoicePrefField* PrefPane::addNumberChoice(const std::string& label, const std::string& key, int fallback,
                                           const std::vector<std::string>& values, const std::string& help)
{
    // The values double as labels, which lets getIntValue return the chosen number.
    auto* field = new ChoicePrefField(this, label, values, values, std::to_string(readInt(key, fallback)), help);
    addField(field);
    return field;
}

bool PrefPane::writeCheck(CheckBoxPrefField* field, const std::string& key)
{
    // A null field counts as unchanged. Writing does not move the field's start value, so a second
    // call would write again.
    if (!field || !field->hasChanged())
        return false;
    writeConfigIntValue(key, field->isChecked() ? 1 : 0);
    return true;
}

} // namespace tarvik
