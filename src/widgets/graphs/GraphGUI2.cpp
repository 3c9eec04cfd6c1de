/*
 * Builds the FIR-table panel and keeps its controls, the graph and the module's parameters in
 * step. The length has two controls, a slider and a text box: onSlider and commitLengthText write
 * the parameter, and showLength sets both controls from it. The other edits pass through
 * onCommand, which sorts them by control id. parametersChanged brings the controls and the graph
 * up to date when parameters change.
 */
#include "widgets/graphs/GraphGUI2.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/filters/FIRTable.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/graphs/BaseGraphCanvas2.h"
#include "widgets/graphs/GraphTableMaths.h"
#include "widgets/graphs/MediaPoolDropTargetFIRTable.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <cstdio>

namespace tarvik {

GraphGUI2::GraphGUI2(FIRTable& firTable, wxWindow* parent, GUIContainer* moduleWindow)
    : GraphFilePanel(parent, firTable, FIRTable::kAudioFileId)
    , module(firTable)
    , window(moduleWindow)
    , idBase(takeControlIds(moduleWindow, 5) - 1)
    , count(FIRTable::kPoints)
{
    dressAsPanel();
    // Six columns: the file's label, choice and button and the length's label, slider and box fill
    // the first row, and the fade label and check box start the second.
    auto* grid = new wxFlexGridSizer(6, 5, 5);
    auto name = [&](int id) {
        Parameter* p = module.getParameter(id);
        // A missing parameter still gets an empty label, so the cells after it keep their columns.
        grid->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? p->getName() : "")), 0,
                  wxALIGN_CENTER_VERTICAL);
    };
    name(FIRTable::kAudioFileId);
    Choice* file = makeAudioFileChoice(idBase + 1);
    file->listener = this;
    grid->Add(file, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(makeSelectFilesButton(idBase + 2), 0, wxALIGN_CENTER_VERTICAL);
    name(FIRTable::kLengthId);
    slider = new Slider(this, idBase + 3, 0);
    slider->SetMinSize(wxSize(150, -1));
    slider->listener = this;
    grid->Add(slider, 0, wxALIGN_CENTER_VERTICAL);
    // Without wxTE_PROCESS_ENTER the box would send no wxEVT_TEXT_ENTER, and Enter would not
    // commit the length.
    lengthText = new TextBox(this, idBase + 4, "", wxSize(70, -1), wxTE_PROCESS_ENTER);
    grid->Add(lengthText, 0, wxALIGN_CENTER_VERTICAL);
    name(FIRTable::kFadeId);
    fade = new CheckBox(this, idBase + 5, "");
    fade->listener = this;
    bool on = false;
    module.getParameter(FIRTable::kFadeId)->getValue(on);
    fade->SetValue(on);
    grid->Add(fade, 0, wxALIGN_CENTER_VERTICAL);
    // Fills the slider and the box, so both must exist by now.
    showLength();

    graph = new BaseGraphCanvas2(this, module, count);
    applySkinBackground(graph);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 5);
    top->Add(graph, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    graph->SetDropTarget(new MediaPoolDropTargetFIRTable(module));
    // Comes after SetSizerAndFit, because a file added by the pool makes the panel measure itself
    // through its sizer.
    joinMediaPool();
    SetDropTarget(new MediaPoolDropTargetFIRTable(module));

    Bind(wxEVT_CHOICE, &GraphGUI2::onCommand, this);
    Bind(wxEVT_CHECKBOX, &GraphGUI2::onCommand, this);
    Bind(wxEVT_TEXT_ENTER, &GraphGUI2::onCommand, this);
    // Leaving the box commits its text just as Enter does.
    Bind(EVT_TEXTBOX_FOCUS_LOST, &GraphGUI2::onCommand, this);
    slider->Bind(wxEVT_SLIDER, &GraphGUI2::onSlider, this);
}

Parameter* GraphGUI2::getControlParameter(int controlId)
{
    if (controlId == idBase + 1)
        return module.getParameter(FIRTable::kAudioFileId);
    // The slider and the text box stand for the same parameter.
    if (controlId == idBase + 3 || controlId == idBase + 4)
        return module.getParameter(FIRTable::kLengthId);
    return nullptr;
}

void GraphGUI2::announce(Parameter* parameter)
{
    commitParameter(&module, parameter);
}

void GraphGUI2::setStatus(const std::string& text)
{
    if (window)
        window->setStatusText(text);
}

void GraphGUI2::showLength()
{
    Parameter* length = module.getParameter(FIRTable::kLengthId);
    // The slider position comes from the normalized value, the text from the parameter's own
    // formatting.
    slider->SetValue(slider->positionOf(length->getNormalizedValue()));
    std::string text;
    length->getValueText(text);
    lengthText->ChangeValue(wxString::FromUTF8(text));
}

void GraphGUI2::commitLengthText()
{
    Parameter* length = module.getParameter(FIRTable::kLengthId);
    // An out-of-range number is refused, not clamped: with a range of 1 to 100, typing 250 leaves
    // the length as it was.
    auto value = GraphTableMaths::readWholeNumber(lengthText->GetValue().utf8_string(),
                                                  static_cast<long>(length->getMin()),
                                                  static_cast<long>(length->getMax()));
    if (value) {
        length->setValue(static_cast<int>(*value));
        announce(length);
    }
    // Runs in both cases: it moves the slider after a good entry and restores the old text after a
    // bad one.
    showLength();
}

void GraphGUI2::onSlider(wxCommandEvent&)
{
    // Positions 0 to 255 map to 0.0 to 1.0, so position 51 gives 51 / 255 = 0.2.
    setParameterFromControl(&module, module.getParameter(FIRTable::kLengthId), window, slider->GetValue() / 255.0);
    std::string text;
    module.getParameter(FIRTable::kLengthId)->getValueText(text);
    // The text is read back from the parameter, so the box shows the stored length and not the raw
    // slider position. The slider itself is not set here.
    lengthText->ChangeValue(wxString::FromUTF8(text));
}

void GraphGUI2::onCommand(wxCommandEvent& event)
{
    int id = event.GetId();
    if (id == idBase + 1) {
        chooseAudioFile();
    } else if (id == idBase + 4) {
        commitLengthText();
    } else if (id == idBase + 5) {
        Parameter* p = module.getParameter(FIRTable::kFadeId);
        p->setValue(fade->GetValue());
        announce(p);
    } else {
        event.Skip();
    }
}

void GraphGUI2::parametersChanged(const std::set<int>& ids)
{
    int lastPoint = -1;
    for (int id : ids) {
        // Here a point's parameter id is its index, so the ids from 0 to count - 1 are tested
        // first and the named ids have to lie outside that range.
        if (id >= 0 && id < count) {
            graph->updatePoint(id);
            lastPoint = id;
        } else if (id == FIRTable::kFadeId) {
            bool on = false;
            module.getParameter(id)->getValue(on);
            fade->SetValue(on);
        } else if (id == FIRTable::kLengthId) {
            showLength();
        } else if (id == FIRTable::kAudioFileId) {
            syncAudioFileChoice();
        }
    }
    // Ids arrive in ascending order, so the status line shows the highest changed point. Point 0
    // counts as well, which is why -1 stands for none.
    if (lastPoint >= 0) {
        std::string text;
        module.formatValue(module.getParameter(lastPoint), text);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d: %s", _("Point").utf8_str().data(), lastPoint, text.c_str());
        setStatus(std::string(line).substr(0, 30));
        graph->Refresh();
    }
}

} // namespace tarvik
