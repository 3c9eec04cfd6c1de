#include "widgets/param/pads/XYGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/param/pads/XY.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/param/pads/XYCanvas.h"
#include "widgets/param/pads/XYPadGeometry.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

XYGUI::XYGUI(XY& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window), originId_(takeControlIds(window, 1))
{
    dressAsPanel();
    auto* grid = new wxFlexGridSizer(0, 1, 5, 5);
    canvas_ = new XYCanvas(*this, module_, window_);
    grid->Add(canvas_, 0, wxFIXED_MINSIZE);
    Parameter* origin = module_.getParameter(XY::OriginAtBottom);
    origin_ = new CheckBox(this, originId_, wxString::FromUTF8(origin ? origin->getName() : std::string()));
    origin_->SetValue(module_.originAtBottom());
    grid->Add(origin_, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxBOTTOM, 5);
    takeSizer(grid);
    Bind(wxEVT_CHECKBOX, &XYGUI::onOriginCheckBox, this, originId_);
    focusWindow = canvas_;
}

void XYGUI::onOriginCheckBox(wxCommandEvent&)
{
    const bool on = origin_->GetValue();
    if (on == module_.originAtBottom())
        return;
    // "Y" and the cursor stay; the module turns its output over.
    Parameter* origin = module_.getParameter(XY::OriginAtBottom);
    module_.setParameterBool(origin, on);
    commitParameter(&module_, origin);
    canvas_->setOriginAtBottom(on);
}

void XYGUI::parametersChanged(const std::set<int>& ids)
{
    if (ids.count(XY::OriginAtBottom)) {
        const bool on = module_.originAtBottom();
        canvas_->setOriginAtBottom(on);
        origin_->SetValue(on);
    }
    if (ids.count(XY::X) || ids.count(XY::Y)) {
        canvas_->placeFromParameters();
        canvas_->Refresh();
        if (window_)
            window_->setStatusText(XYPadGeometry::statusText(module_.parameterX(), module_.parameterY()));
    }
}

} // namespace tarvik
