/*
 * Shows one text parameter as a label beside an editable area and keeps the two in step. Edits go
 * from the area through onText to the parameter, while changes made elsewhere return through
 * parametersChanged and rewrite the area. Clicked links take a separate path through onTextUrl.
 */
#include "widgets/notes/CommentGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/math/NodletComment.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextAreas.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/controls/text/TextUrlClick.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

CommentGUI::CommentGUI(NodletComment& comment, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module(comment)
{
    dressAsPanel();
    areaId = takeControlIds(window, 1);
    auto* sizer = new wxFlexGridSizer(2, 5, 5);
    sizer->AddGrowableCol(1);
    sizer->AddGrowableRow(0);
    const Parameter* text = module.getParameter(NodletComment::Text);
    sizer->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(text ? text->getName() : "")), 1,
               wxALL | wxALIGN_RIGHT, 5);
    area = newTextArea(this, areaId, text ? text->getStringValue() : std::string(),
                       wxTE_MULTILINE | wxTE_RICH | wxTE_PROCESS_ENTER | wxTE_AUTO_URL);
    sizer->Add(area, 1, wxEXPAND | wxALL, 5);
    focusWindow = area;
    takeSizer(sizer);

    area->Bind(wxEVT_TEXT_ENTER, &CommentGUI::onText, this, areaId);
    area->Bind(EVT_TEXTBOX_FOCUS_LOST, &CommentGUI::onText, this, areaId);
    // Bound after the area received its starting text, so filling it in the constructor commits
    // nothing.
    area->Bind(wxEVT_TEXT, &CommentGUI::onText, this, areaId);
    Bind(wxEVT_TEXT_URL, &CommentGUI::onTextUrl, this);
}

void CommentGUI::onText(wxCommandEvent& event)
{
    Parameter* text = module.getParameter(NodletComment::Text);
    // Return, lost focus and plain typing all end up here; without the parameter the event is
    // dropped.
    if (event.GetId() != areaId || !text)
        return;
    // The last argument is true just for Return, which lets commitTextArea tell it from typing and
    // from lost focus.
    commitTextArea(module, *text, *area, event.GetEventType() == wxEVT_TEXT_ENTER);
}

void CommentGUI::onTextUrl(wxTextUrlEvent& event)
{
    openClickedUrl(this, event);
}

void CommentGUI::parametersChanged(const std::set<int>& ids)
{
    const Parameter* text = module.getParameter(NodletComment::Text);
    if (text && ids.count(NodletComment::Text))
        replaceKeepingCaret(*area, text->getStringValue());
}

} // namespace tarvik
