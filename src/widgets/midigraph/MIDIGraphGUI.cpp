/*
 * Hosts the value map curve in a sizer that grows with the panel, and passes changed parameters on
 * to the canvas and the status line.
 */
#include "widgets/midigraph/MIDIGraphGUI.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/Translate.h"
#include "widgets/midigraph/MIDIGraphCanvas.h"

#include <wx/sizer.h>

namespace tarvik {

MIDIGraphGUI::MIDIGraphGUI(Nodlet& remapper, wxWindow* parent, GUIContainer* container)
    : ContainedPanel(parent), module(remapper), window(container), pointLabel(tr("Point"))
{
    dressAsPanel();
    auto* sizer = new wxFlexGridSizer(1, 5, 5);
    sizer->AddGrowableRow(0);
    sizer->AddGrowableCol(0);
    graph = new MIDIGraphCanvas(this, module, *this);
    graph->setStatusWindow(window);
    sizer->Add(graph, 1, wxEXPAND | wxALL, 5);
    takeSizer(sizer);
}

void MIDIGraphGUI::parametersChanged(const std::set<int>& ids)
{
    int last = -1;
    for (int id : ids) {
        // Id 128 passes this test although it has no point, so it moves nothing but can still be
        // the one reported.
        if (id < 0 || id > MIDIGraphMaths::kPoints || !module.getParameter(id))
            continue;
        last = id;
        if (id < MIDIGraphMaths::kPoints)
            graph->updatePoint(id);
    }
    // The set is walked in ascending order, so last is the highest accepted id: {3, 7} reports
    // point 7.
    if (last < 0)
        return;
    graph->Refresh();
    if (window) {
        std::string value;
        module.formatValue(module.getParameter(last), value);
        window->setStatusText(MIDIGraphMaths::statusText(pointLabel, last, value));
    }
}

} // namespace tarvik
