/*
 * Builds the lookup-table panel and carries changes between its controls, the graph, the clipboard
 * and the module's parameters. An edit made here sets a parameter and then announces it; onCommand
 * sorts the control events by id. parametersChanged is the way back, bringing the graph and both
 * choices in line with the parameters. The parameters hold the table, so clipboard text is built
 * from them and not from the canvas. The clipboard buttons may sit on a bar outside the panel,
 * which is why the destructor has to detach from it.
 */
#include "widgets/graphs/GraphGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/shaping/LookupTable.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/graphs/BaseGraphCanvas.h"
#include "widgets/graphs/GraphTableMaths.h"
#include "widgets/graphs/MediaPoolDropTargetLookupTable.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/clipbrd.h>
#include <wx/sizer.h>

#include <cstdio>

namespace tarvik {

GraphGUI::GraphGUI(LookupTable& lookupTable, wxWindow* parent, GUIContainer* moduleWindow)
    : GraphFilePanel(parent, lookupTable, lookupTable.audioFileId())
    , module(lookupTable)
    , window(moduleWindow)
    , count(lookupTable.size())
{
    dressAsPanel();
    // Five ids are taken, used as idBase + 1 to idBase + 5: interpolation, audio file, file
    // selection, copy and paste. This must come before any control is made.
    idBase = takeControlIds(moduleWindow, 5) - 1;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Called before the grid is added, so that the fallback row of buttons ends up above it.
    placeClipboardButtons(top);

    auto* grid = new wxFlexGridSizer(5, 5, 5);
    // Both parameters are used without a null check, so the module must have them.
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
    Choice* file = makeAudioFileChoice(idBase + 2);
    file->listener = this;
    grid->Add(file, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(makeSelectFilesButton(idBase + 3), 0, wxALIGN_CENTER_VERTICAL);

    graph = new BaseGraphCanvas(this, module, window, count);
    applySkinBackground(graph);
    top->Add(grid, 0, wxALL, 5);
    top->Add(graph, 1, wxEXPAND | wxALL, 5);
    // The sizer is set before the panel joins the pool, because an added file resizes the panel
    // through its sizer.
    SetSizerAndFit(top);
    // A window owns its drop target, so the canvas and the panel need separate objects.
    graph->SetDropTarget(new MediaPoolDropTargetLookupTable(module));
    joinMediaPool();
    SetDropTarget(new MediaPoolDropTargetLookupTable(module));

    Bind(wxEVT_CHOICE, &GraphGUI::onCommand, this);
    Bind(wxEVT_MENU, &GraphGUI::onCommand, this);
}

GraphGUI::~GraphGUI()
{
    // The bar can outlive the panel and would otherwise call into a destroyed object. The weak
    // reference is null when the buttons sit in the panel or the bar is already gone. The
    // arguments must match those of the Bind in placeClipboardButtons.
    if (toolBar)
        toolBar->Unbind(wxEVT_MENU, &GraphGUI::onCommand, this, idBase + 4, idBase + 5);
}

// "From Clipboard" comes first on the module window's command bar, beside
// its rename button; the bar hands both clicks to the panel.
void GraphGUI::placeClipboardButtons(wxSizer* top)
{
    // The cast also gives null for a null window, so both cases lead to the row inside the panel.
    auto* moduleWindow = dynamic_cast<ModuleWindow*>(window);
    PToolBar* bar = moduleWindow ? moduleWindow->getToolsBar() : nullptr;
    if (!bar) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new PButton(this, idBase + 5, _("From Clipboard")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        row->Add(new PButton(this, idBase + 4, _("To Clipboard")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        top->Add(row, 0, wxLEFT | wxRIGHT, 5);
        return;
    }
    bar->addControl(new PButton(bar, idBase + 5, _("From Clipboard")));
    bar->addControl(new PButton(bar, idBase + 4, _("To Clipboard")));
    // The bar is the parent of these buttons, so their events do not pass through the panel. The
    // id range keeps the bar's other commands out of this handler.
    bar->Bind(wxEVT_MENU, &GraphGUI::onCommand, this, idBase + 4, idBase + 5);
    toolBar = bar;
}

Parameter* GraphGUI::getControlParameter(int controlId)
{
    if (controlId == idBase + 1)
        return module.getParameter(module.interpolationId());
    if (controlId == idBase + 2)
        return module.getParameter(module.audioFileId());
    // The buttons have no parameter behind them.
    return nullptr;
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
    // Reads the parameters' real values, not the normalized ones the canvas draws.
    for (int i = 0; i < count; ++i)
        module.getParameter(LookupTable::FirstPoint + i)->getValue(values[static_cast<size_t>(i)]);
    return GraphTableMaths::tableToText(values);
}

void GraphGUI::applyTableText(const std::string& text)
{
    auto values = GraphTableMaths::textToTable(text, count);
    for (size_t i = 0; i < values.size(); ++i) {
        // An empty slot leaves its point alone: "0.5;x;-1" sets points 0 and 2 and keeps point 1.
        // Points are announced one at a time, but the graph is repainted once, after the loop.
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
    // ramp returns pairs of point index and value, so just the points it names are written.
    // function must be the number of a GraphTableMaths::Ramp enumerator, as the cast does not
    // check it.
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
    // The clipboard takes ownership of the data object, so it is not deleted here.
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
    // The clipboard is closed before the text is applied, so it is not held while the parameter
    // announcements run.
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
        chooseAudioFile();
    } else if (id == idBase + 4) {
        copyToClipboard();
    } else if (id == idBase + 5) {
        pasteFromClipboard();
    } else {
        // Lets commands with other ids travel on to the parent windows. Clicks on the
        // file-selection button do not get here, as its own handler consumes them.
        event.Skip();
    }
}

void GraphGUI::parametersChanged(const std::set<int>& ids)
{
    int lastPoint = -1;
    // The set is sorted, so lastPoint ends as the highest changed point: after changes to points
    // 3, 7 and 12 the status line shows point 12.
    for (int id : ids) {
        if (id >= LookupTable::FirstPoint && id < LookupTable::FirstPoint + count) {
            graph->updatePoint(id);
            lastPoint = id - LookupTable::FirstPoint;
        } else if (id == module.interpolationId()) {
            int mode = 0;
            module.getParameter(module.interpolationId())->getValue(mode);
            interpolation->SetSelection(mode);
        } else if (id == module.audioFileId()) {
            syncAudioFileChoice();
        }
    }
    // A change of the interpolation or the file alone needs no status text and no repaint.
    if (lastPoint < 0)
        return;
    std::string text;
    module.formatValue(module.getParameter(LookupTable::FirstPoint + lastPoint), text);
    char line[128];
    // snprintf cuts a long text to fit the buffer; the status line then gets at most 63 bytes of
    // it.
    std::snprintf(line, sizeof line, "%s %d: %s", _("Point").utf8_str().data(), lastPoint, text.c_str());
    setStatus(std::string(line).substr(0, 63));
    graph->Refresh();
}

} // namespace tarvik
