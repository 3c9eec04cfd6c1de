#include "widgets/param/pads/VariablesMultiGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/param/pads/VariablesMulti.h"
#include "widgets/param/pads/MultiValueScale.h"
#include "widgets/param/pads/VariablesMultiCanvas.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>

namespace tarvik {

VariablesMultiGUI::VariablesMultiGUI(VariablesMulti& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window)
{
    dressAsPanel();
    const int width = std::min(MultiValueScale::contentWidth(module_.count()), 800);
    SetSize(wxSize(width, 400));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    canvas_ = new VariablesMultiCanvas(*this, module_, window_);
    canvas_->SetMinSize(wxSize(width, 300));
    row->Add(canvas_, 1, wxEXPAND | wxLEFT, 5);
    takeSizer(row);
    focusWindow = canvas_;
}

void VariablesMultiGUI::parametersChanged(const std::set<int>& ids)
{
    int highest = -1;
    for (int id : ids)
        if (id >= 0 && static_cast<unsigned>(id) < module_.count())
            highest = std::max(highest, id);
    if (highest < 0)
        return;
    canvas_->readParameters();
    canvas_->Refresh();
    std::string value;
    if (Parameter* p = module_.getParameter(highest))
        module_.formatValue(p, value);
    char line[31];
    std::snprintf(line, sizeof line, "%s%d : %s", "Value ", highest, value.c_str());
    if (window_)
        window_->setStatusText(line);
}

} // namespace tarvik
