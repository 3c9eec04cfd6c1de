/*
 * Shows an analyzer's peaks as they are collected and lets the user freeze them and recolour the
 * curves. guiIdle drives it: once enough time has passed, redraw copies the module's bin values
 * into the canvas model, and the module is then told to clear its graphs. held_ stops that cycle
 * and also tells the canvas whether a drag may start. A hold requested while a clear is pending is
 * left in togglePending_ for guiIdle to carry out.
 */
#include "widgets/spectral/SpectralDisplayGraphGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/spectral/SpectralCanvas.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

namespace {

constexpr int kColourMenuBase = 256;
const char* const kColourNames[] = {"White", "Black", "Grey", "Red"};

const wxPen& colourPen(int k)
{
    static const wxPen red(*wxRED, 1, wxPENSTYLE_SOLID);
    switch (k) {
    case 0: return *wxWHITE_PEN;
    case 1: return *wxBLACK_PEN;
    case 2: return *wxGREY_PEN;
    default: return red;
    }
}

} // namespace

SpectralDisplayGraphGUI::SpectralDisplayGraphGUI(SpectralGraphAnalyzer& module, wxWindow* parent,
                                                 GUIContainer* window)
    : ContainedPanel(parent), module_(module)
{
    SetName("panel");
    SetSize(wxSize(500, 400));
    holdId_ = takeControlIds(window, 1);
    applySkinBackground(this);
    const int channels = module.numGraphs();
    PToolBar* bar = nullptr;
    // Only a ModuleWindow has a tool bar to offer; with any other window the panel works without
    // colour and hold buttons.
    if (auto* moduleWindow = dynamic_cast<ModuleWindow*>(window))
        bar = moduleWindow->getToolsBar();
    if (bar) {
        for (int c = 0; c < channels; ++c) {
            auto* menu = new wxMenu();
            // Each channel gets a block of 16 ids, of which four are used. For channels 0 to 3 the
            // item checked here matches the pen set below.
            for (int k = 0; k < 4; ++k)
                menu->AppendCheckItem(kColourMenuBase + 16 * c + k, kColourNames[k])->Check(k == c);
            auto* button = new PPullUpButton(bar, kColourMenuBase + 16 * c, wxString::Format("Chan %d colour", c));
            button->menu = menu;
            button->Bind(wxEVT_MENU, &SpectralDisplayGraphGUI::onColourChosen, this);
            bar->addControl(button);
            colourButtons_.push_back(button);
        }
        if (channels == 1) {
            hold_ = new PButton(bar, holdId_, _("Freeze"), true);
            hold_->Bind(wxEVT_MENU, &SpectralDisplayGraphGUI::onHold, this);
            bar->addControl(hold_);
        }
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The lambda reads held_ at the moment of the press, so the canvas needs no notice when the
    // state changes.
    canvas_ = new DisplayGraphCanvas(this, module, channels, [this] { return held_; });
    for (int c = 0; c < channels; ++c) {
        canvas_->setCurvePen(c, colourPen(std::min(c, 3)));
        for (int b = 0; b < std::min(module.numBins(), SpectralUsingGraph::kBinsPerGraph); ++b)
            if (const Parameter* p = module.getParameter(SpectralUsingGraph::binParameterId(c, b)))
                canvas_->model().setCurveValue(c, b, p->getNormalizedValue());
    }
    canvas_->setStatusWindow(window);
    row->Add(canvas_, 1, wxEXPAND | wxLEFT, 5);
    SetSizer(row);
    row->Fit(this);
    SetMinClientSize(GetClientSize());
    focusWindow = canvas_;
}

void SpectralDisplayGraphGUI::redraw()
{
    for (int c = 0; c < module_.numGraphs(); ++c)
        for (int b = 0; b < canvas_->model().numBins(); ++b)
            canvas_->model().setCurveValue(c, b, module_.getBinValue(SpectralUsingGraph::binParameterId(c, b)));
    canvas_->Refresh(false);
    ++redraws_;
}

void SpectralDisplayGraphGUI::guiIdle(double elapsedMs)
{
    // A disabled window on the way up to the top level, as under a modal dialog, pauses the panel;
    // that time is not counted.
    for (const wxWindow* w = this; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
        if (!w->IsEnabled())
            return;
    if (held_)
        return;
    elapsed_ += elapsedMs;
    // At 1/15 s a tick, the first brings 66.7 ms and waits, the second 133.3 ms and redraws. The
    // count then restarts from zero, without carrying the rest over.
    if (elapsed_ <= 75.0)
        return;
    elapsed_ = 0.0;
    // The values must be copied before clearGraphs, or the interval's peaks would be lost.
    redraw();
    // A toggle carried out here takes the place of clearGraphs, so this tick does not discard the
    // peaks just drawn.
    if (togglePending_) {
        module_.setHold(!held_);
        held_ = !held_;
        togglePending_ = false;
    } else {
        module_.clearGraphs();
    }
}

void SpectralDisplayGraphGUI::onHold(wxCommandEvent&)
{
    if (module_.isClearPending()) {
        togglePending_ = true;
        return;
    }
    module_.setHold(!held_);
    // 76 ms is past the limit by itself, so a new hold redraws at once. held_ must flip
    // afterwards, because guiIdle returns early while it is set; on release that early return
    // leaves redrawing to later ticks.
    guiIdle(76.0);
    held_ = !held_;
}

void SpectralDisplayGraphGUI::onColourChosen(wxCommandEvent& event)
{
    const int id = event.GetId() - kColourMenuBase;
    if (id < 0)
        return;
    // Undoes the id layout: event id 274 gives 18, so k = 2 and c = 1, Grey for channel 1.
    const int k = id % 16, c = (id / 16) % 16;
    if (c >= static_cast<int>(colourButtons_.size()))
        return;
    wxMenu* menu = colourButtons_[static_cast<size_t>(c)]->menu;
    if (!menu || k >= static_cast<int>(menu->GetMenuItemCount()))
        return;
    // Check items do not exclude each other, so the others are unchecked by hand.
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
        menu->FindItemByPosition(i)->Check(static_cast<int>(i) == k);
    canvas_->setCurvePen(c, colourPen(k));
}

void SpectralDisplayGraphGUI::parametersChanged(const std::set<int>& ids)
{
    bool found = false;
    for (int id : ids)
        if (const Parameter* p = module_.getParameter(id)) {
            // Ids run through one graph after another: kBinsPerGraph + 5 is bin 5 of curve 1.
            canvas_->model().setCurveValue(id / SpectralUsingGraph::kBinsPerGraph,
                                           id % SpectralUsingGraph::kBinsPerGraph, p->getNormalizedValue());
            found = true;
        }
    if (found)
        canvas_->Refresh(false);
}

} // namespace tarvik
