/*
 * Edits the output parameter's two range bounds and its module's value list from three text boxes.
 * onText sorts the events by control id: bounds go to onBound, which checks, stores and announces
 * them, and the list goes straight to commitTextArea. shownMin and shownMax remember the bounds
 * last put on display, so that parametersChanged can tell a moved bound from a report that leaves
 * the range as it was.
 */
#include "widgets/notes/MIDINoteOnToValueListGUI.h"

#include "model/module/Nodlet.h"
#include "model/module/PatchModified.h"
#include "model/parameters/Parameter.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextAreas.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/math/BoundEntry.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

MIDINoteOnToValueListGUI::MIDINoteOnToValueListGUI(Nodlet& valueList, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module(valueList)
{
    dressAsPanel();
    minId = takeControlIds(window, 3);
    maxId = minId + 1;
    valuesId = minId + 2;
    // Without an output parameter both fields start at 0, and onBound later ignores what is typed.
    const Parameter* output = module.getParameter(Modulation);
    shownMin = output ? output->getUserMin() : 0.0;
    shownMax = output ? output->getUserMax() : 0.0;

    auto* sizer = new wxFlexGridSizer(2, 5, 5);
    sizer->Add(new StaticText(this, wxID_ANY, _("Min")), 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT, 5);
    minBox = new TextBox(this, minId, wxString::FromUTF8(BoundEntry::clipText(shownMin)), wxDefaultSize,
                         wxTE_PROCESS_ENTER);
    sizer->Add(minBox, 1, wxEXPAND | wxTOP | wxRIGHT, 5);
    sizer->Add(new StaticText(this, wxID_ANY, _("Max")), 1,
               wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxBOTTOM | wxLEFT, 5);
    maxBox = new TextBox(this, maxId, wxString::FromUTF8(BoundEntry::clipText(shownMax)), wxDefaultSize,
                         wxTE_PROCESS_ENTER);
    sizer->Add(maxBox, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);
    sizer->AddGrowableCol(1);
    // Rows count from 0, so row 2 is the list below Min and Max, and it takes the spare height.
    sizer->AddGrowableRow(2);
    const Parameter* list = module.getParameter(Values);
    sizer->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(list ? list->getName() : "")), 1,
               wxALL | wxALIGN_RIGHT, 5);
    values = newTextArea(this, valuesId, list ? list->getStringValue() : std::string(),
                         wxTE_MULTILINE | wxTE_RICH | wxTE_PROCESS_ENTER | wxTE_AUTO_URL);
    sizer->Add(values, 1, wxEXPAND | wxALL, 5);
    takeSizer(sizer);

    // The bounds are taken on Return or lost focus, not on each keystroke: a half-typed entry such
    // as a lone minus sign would be refused and overwritten while the user is still typing.
    for (TextBox* box : {minBox, maxBox}) {
        box->Bind(wxEVT_TEXT_ENTER, &MIDINoteOnToValueListGUI::onText, this, box->GetId());
        box->Bind(EVT_TEXTBOX_FOCUS_LOST, &MIDINoteOnToValueListGUI::onText, this, box->GetId());
    }
    values->Bind(wxEVT_TEXT_ENTER, &MIDINoteOnToValueListGUI::onText, this, valuesId);
    values->Bind(wxEVT_TEXT, &MIDINoteOnToValueListGUI::onText, this, valuesId);
    values->Bind(EVT_TEXTBOX_FOCUS_LOST, &MIDINoteOnToValueListGUI::onText, this, valuesId);
}

void MIDINoteOnToValueListGUI::onText(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == minId || id == maxId) {
        onBound(id == maxId);
    } else if (id == valuesId) {
        if (Parameter* list = module.getParameter(Values))
            commitTextArea(module, *list, *values, event.GetEventType() == wxEVT_TEXT_ENTER);
    }
}

void MIDINoteOnToValueListGUI::onBound(bool maximum)
{
    Parameter* output = module.getParameter(Modulation);
    if (!output)
        return;
    TextBox* box = maximum ? maxBox : minBox;
    const double other = maximum ? output->getUserMin() : output->getUserMax();
    double typed = 0;
    // The order matters: the setter runs only after clipBound has accepted the text and filled
    // typed, so text that is not a usable bound leaves the range untouched.
    const bool taken = BoundEntry::clipBound(box->GetValue().utf8_string(), !maximum, other, typed) &&
                       (maximum ? output->setUserMax(typed) : output->setUserMin(typed));
    if (taken) {
        module.refreshParameterRange(output);
        markPatchModified(&module);
    }
    // A bound stored as typed keeps the user's text; otherwise the field
    // shows the bound in force (the former one when it was refused).
    const double stored = maximum ? output->getUserMax() : output->getUserMin();
    // If Max is typed as 0.50 and the parameter stores exactly 0.5, the field keeps 0.50 and
    // shownMax becomes 0.5, so a later parametersChanged finds nothing new.
    if (taken && stored == typed)
        (maximum ? shownMax : shownMin) = stored;
    else
        showBound(maximum, stored);
}

void MIDINoteOnToValueListGUI::showBound(bool maximum, double value)
{
    (maximum ? shownMax : shownMin) = value;
    TextBox* box = maximum ? maxBox : minBox;
    const wxString text = wxString::FromUTF8(BoundEntry::clipText(value));
    // Equal text is not written again, which leaves the caret where it is.
    if (box->GetValue() != text)
        box->ChangeValue(text);
}

void MIDINoteOnToValueListGUI::parametersChanged(const std::set<int>& ids)
{
    if (ids.count(Values))
        if (const Parameter* list = module.getParameter(Values))
            replaceKeepingCaret(*values, list->getStringValue());
    if (ids.count(Modulation)) {
        const Parameter* output = module.getParameter(Modulation);
        if (!output)
            return;
        // Compared with the last shown bound and not with the field's text, so that a report about
        // the output's value does not wipe an entry in progress.
        if (output->getUserMin() != shownMin)
            showBound(false, output->getUserMin());
        if (output->getUserMax() != shownMax)
            showBound(true, output->getUserMax());
    }
}

} // namespace tarvik
