#include "widgets/graphs/GraphGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/shaping/LookupTable.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/graphs/BaseGraphCanvas.h"
#include "widgets/graphs/GraphTableMaths.h"
#include "widgets/graphs/MediaPoolDropTargetLookupTable.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/clipbrd.h>
#include <wx/sizer.h>

namespace tarvik {

GraphGUI::GraphGUI(LookupTable& lookupTable, wxWindow* parent, GUIContainer* moduleWindow)
    : ContainedPanel(parent), module(lookupTable), window(moduleWindow), count(lookupTable.size())
{
    SetName("panel");
    idBase = takeControlIds(moduleWindow, 5) - 1;
    applySkinBackground(this);

    auto* grid = new wxFlexGridSizer(7, 5, 5);
    Parameter* interpolationParameter = module.getParameter(module.interpolationId());
    Parameter* fileParameter = module.getParameter(module.audioFileId());
    grid->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(interpolationParameter->getName())), 0,
              wxALIGN_CENTER_VERTICAL);
    interpolation = new Choice(this, idBase + 1);
    for (const auto& c : interpolationParameter->getChoices())
        interpolation->Append(wxString::FromUTF8(c));
    int mode = 0;
    interpolationParameter->getValue(mode);
    interpolation->SetSelection(mode);
    interpolation->listener = this;
    grid->Add(interpolation, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(fileParameter->getName())), 0,
              wxALIGN_CENTER_VERTICAL);
    audioFile = new Choice(this, idBase + 2);
    audioFile->listener = this;
    fillAudioFileChoice();
    grid->Add(audioFile, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new PButton(this, idBase + 4, _("To Clipboard")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new PButton(this, idBase + 5, _("From Clipboard")), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(1);

    graph = new BaseGraphCanvas(this, module, window, count);
    applySkinBackground(graph);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 5);
    top->Add(graph, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    graph->SetDropTarget(new MediaPoolDropTargetLookupTable(module));
    SetDropTarget(new MediaPoolDropTargetLookupTable(module));

    Bind(wxEVT_CHOICE, &GraphGUI::onCommand, this);
    Bind(wxEVT_MENU, &GraphGUI::onCommand, this);
}

Parameter* GraphGUI::getControlParameter(int controlId)
{
    if (controlId == idBase + 1)
        return module.getParameter(module.interpolationId());
    if (controlId == idBase + 2)
        return module.getParameter(module.audioFileId());
    return nullptr;
}

void GraphGUI::fillAudioFileChoice()
{
    Parameter* fileParameter = module.getParameter(module.audioFileId());
    audioFile->Clear();
    std::string current = fileParameter->getStringValue();
    int selected = wxNOT_FOUND;
    for (const auto& c : fileParameter->getChoices()) {
        int at = audioFile->Append(wxString::FromUTF8(c));
        if (c == current)
            selected = at;
    }
    audioFile->SetSelection(selected);
}

void GraphGUI::announce(Parameter* parameter)
{
    commitParameter(&module, parameter);
}

void GraphGUI::setStatus(const std::string& text)
{
    if (window)
        window->setStatusText(text);
}

std::string GraphGUI::tableText() const
{
    std::vector<double> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        module.getParameter(LookupTable::FirstPoint + i)->getValue(values[static_cast<size_t>(i)]);
    return GraphTableMaths::tableToText(values);
}

void GraphGUI::applyTableText(const std::string& text)
{
    auto values = GraphTableMaths::textToTable(text, count);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i])
            continue;
        Parameter* p = module.getParameter(LookupTable::FirstPoint + static_cast<int>(i));
        module.setParameterDouble(p, *values[i]);
        announce(p);
        graph->updatePoint(static_cast<int>(i));
    }
    graph->Refresh();
}

void GraphGUI::applyRamp(int start, int end, double a, double b, int function)
{
    for (const auto& [i, v] : GraphTableMaths::ramp(start, end, a, b, static_cast<GraphTableMaths::Ramp>(function), count)) {
        Parameter* p = module.getParameter(LookupTable::FirstPoint + i);
        module.setParameterDouble(p, v);
        announce(p);
        graph->updatePoint(i);
    }
    graph->Refresh();
}

void GraphGUI::copyToClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(tableText())));
    wxTheClipboard->Close();
}

void GraphGUI::pasteFromClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    std::string text;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_string();
    }
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    applyTableText(text);
}

void GraphGUI::onCommand(wxCommandEvent& event)
{
    int id = event.GetId();
    if (id == idBase + 1) {
        Parameter* p = module.getParameter(module.interpolationId());
        p->setValue(interpolation->GetSelection());
        announce(p);
    } else if (id == idBase + 2) {
        Parameter* p = module.getParameter(module.audioFileId());
        p->setValue(audioFile->GetStringSelection().utf8_string());
        announce(p);
    } else if (id == idBase + 4) {
        copyToClipboard();
    } else if (id == idBase + 5) {
        pasteFromClipboard();
    } else {
        event.Skip();
    }
}

void GraphGUI::parametersChanged(const std::set<int>& ids)
{
    bool redraw = false;
    for (int id : ids) {
        if (id >= LookupTable::FirstPoint && id < LookupTable::FirstPoint + count) {
            graph->updatePoint(id);
            redraw = true;
        } else if (id == module.interpolationId()) {
            int mode = 0;
            module.getParameter(module.interpolationId())->getValue(mode);
            interpolation->SetSelection(mode);
        } else if (id == module.audioFileId()) {
            fillAudioFileChoice();
        }
    }
    if (redraw)
        graph->Refresh();
}

} // namespace tarvik
