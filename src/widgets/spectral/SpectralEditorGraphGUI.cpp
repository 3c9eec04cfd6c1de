/*
 * Lets the user shape an equalizer's gain while watching the input it acts on. Curve 0 of the
 * canvas follows the module's parameters through parametersChanged and the tool buttons, whereas
 * curve 1 is polled from the module in guiIdle. After each poll the module's graphs are cleared,
 * so the next one starts a fresh interval.
 */
#include "widgets/spectral/SpectralEditorGraphGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/spectral/GraphDropTarget.h"
#include "widgets/spectral/SpectralCanvas.h"
#include "widgets/spectral/SpectralGraphGUI.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

SpectralEditorGraphGUI::SpectralEditorGraphGUI(SpectralGraphEditor& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module)
{
    SetName("panel");
    SetSize(wxSize(500, 400));
    firstId_ = takeControlIds(window, 3);
    applySkinBackground(this);
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window); moduleWindow && moduleWindow->getToolsBar()) {
        PToolBar* bar = moduleWindow->getToolsBar();
        int id = firstId_;
        // The labels must stay in the order of GraphToolAction, since onToolButton casts the id's
        // offset from firstId_ to that enum.
        for (const wxString& label : {_("All to min"), _("All to max"), _("Inverse")}) {
            auto* button = new PButton(bar, id++, label);
            button->Bind(wxEVT_MENU, &SpectralEditorGraphGUI::onToolButton, this);
            bar->addControl(button);
        }
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    canvas_ = new EditorGraphCanvas(this, module);
    for (int b = 0; b < std::min(module.numBins(), SpectralUsingGraph::kBinsPerGraph); ++b)
        if (const Parameter* p = module.getParameter(b))
            canvas_->model().setEditorValue(0, b, p->getNormalizedValue());
    // A window deletes its drop target, so the panel and the canvas cannot share one object.
    dropTarget_ = new GraphDropTarget(module);
    SetDropTarget(dropTarget_);
    // This points to the panel's target, not to the one installed on the canvas below.
    canvas_->dropTarget = dropTarget_;
    // The canvas is a window of its own: drops onto it need their own target.
    canvas_->SetDropTarget(new GraphDropTarget(module));
    canvas_->setStatusWindow(window);
    row->Add(canvas_, 1, wxEXPAND | wxLEFT, 5);
    SetSizer(row);
    row->Fit(this);
    SetMinClientSize(GetClientSize());
    focusWindow = canvas_;
}

void SpectralEditorGraphGUI::onToolButton(wxCommandEvent& event)
{
    const int index = event.GetId() - firstId_;
    if (index < 0 || index > 2)
        return;
    // The model takes the new gains directly, so the refresh can show them at once. The scale is
    // fixed to decibels, as EditorGraphCanvas is built with it.
    applyGraphTool(module_, static_cast<GraphToolAction>(index), true, &canvas_->model());
    canvas_->Refresh(false);
}

void SpectralEditorGraphGUI::guiIdle(double elapsedMs)
{
    // While hidden the panel neither counts time nor clears the module's graphs.
    if (!IsShownOnScreen())
        return;
    elapsed_ += elapsedMs;
    if (elapsed_ <= 75.0)
        return;
    elapsed_ = 0.0;
    // Curve 1 has to be read before clearGraphs wipes what was collected.
    for (int b = 0; b < canvas_->model().numBins(); ++b)
        canvas_->model().setEditorValue(1, b, module_.getBinValue(SpectralUsingGraph::binParameterId(1, b)));
    canvas_->Refresh(false);
    module_.clearGraphs();
}

void SpectralEditorGraphGUI::parametersChanged(const std::set<int>& ids)
{
    bool found = false;
    for (int id : ids)
        if (const Parameter* p = module_.getParameter(id)) {
            // For curve 0 the parameter id is the bin number. Other ids are left out because the
            // model has no such bin.
            if (id >= 0 && id < canvas_->model().numBins())
                canvas_->model().setEditorValue(0, id, p->getNormalizedValue());
            found = true;
        }
    if (found)
        canvas_->Refresh(false);
}

} // namespace tarvik
