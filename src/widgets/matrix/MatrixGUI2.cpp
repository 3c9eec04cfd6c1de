/*
 * Hosts the matrix canvas and up to two option check boxes, and keeps them in step with the
 * module's parameters. Ids below size * size are crosspoints, and the two ids after them are the
 * options. Edits run from the canvas or a check box to setParameterInt and then commitParameter;
 * outside changes run through parametersChanged back into the canvas's grid and the boxes.
 */
#include "widgets/matrix/MatrixGUI2.h"

#include "model/parameters/Parameter.h"
#include "modules/matrix/Matrix2.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/matrix/MatrixCanvas2.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

namespace {
bool flagOf(Parameter* p)
{
    bool on = false;
    if (p)
        p->getValue(on);
    return on;
}
} // namespace

// With size 16 the crosspoints take ids 0 to 255 and the options 256 and 257. secondOptionId_ is
// computed from firstOptionId_, so firstOptionId_ must be declared earlier in the class.
MatrixGUI2::MatrixGUI2(Matrix2& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window),
      firstOptionId_(module.getSize() * module.getSize()), secondOptionId_(firstOptionId_ + 1)
{
    SetName("panel");
    SetSize(220, 220);
    SetWindowStyleFlag(wxTAB_TRAVERSAL | wxBORDER_NONE);
    applySkinBackground(this);
    canvas_ = new MatrixCanvas2(module_, *this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas_, 1, wxEXPAND | wxALL, 5);
    firstBox_ = addBox(firstOptionId_, firstBoxId_);
    if (firstBox_)
        sizer->Add(firstBox_, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT, 5);
    secondBox_ = addBox(secondOptionId_, secondBoxId_);
    if (secondBox_)
        sizer->Add(secondBox_, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT, 5);
    if (firstBox_ || secondBox_)
        sizer->AddSpacer(5);
    // One handler serves both boxes; getControlParameter tells them apart by control id.
    Bind(wxEVT_CHECKBOX, &MatrixGUI2::onCheckBox, this);
    SetSizer(sizer);
    sizer->Fit(this);
}

// Returns null when the module has no such parameter, leaving controlId alone and taking no id;
// this is why firstBox_ and secondBox_ are tested before use.
CheckBox* MatrixGUI2::addBox(int parameterId, int& controlId)
{
    Parameter* p = module_.getParameter(parameterId);
    if (!p)
        return nullptr;
    controlId = takeControlIds(window_, 1);
    auto* box = new CheckBox(this, controlId, wxString::FromUTF8(p->getName()));
    box->SetValue(flagOf(p));
    box->listener = this;
    return box;
}

// The canvas's grid already holds the new state when this is called, so only the parameter is
// written.
void MatrixGUI2::crosspointToggled(int32_t id, bool on)
{
    Parameter* p = module_.getParameter(id);
    if (!p)
        return;
    module_.setParameterInt(p, on ? 1 : 0);
    commitParameter(&module_, p);
}

void MatrixGUI2::onCheckBox(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    auto* box = dynamic_cast<CheckBox*>(event.GetEventObject());
    if (!p || !box)
        return;
    module_.setParameterInt(p, box->GetValue() ? 1 : 0);
    commitParameter(&module_, p);
}

void MatrixGUI2::parametersChanged(const std::set<int>& ids)
{
    bool crosspoints = false;
    const int count = firstOptionId_;
    for (int id : ids) {
        Parameter* p = module_.getParameter(id);
        if (!p)
            continue;
        if (id < count) {
            canvas_->grid().showParameter(id, flagOf(p));
            crosspoints = true;
        } else if (id == firstOptionId_ && firstBox_) {
            firstBox_->SetValue(flagOf(p));
        } else if (id == secondOptionId_ && secondBox_) {
            secondBox_->SetValue(flagOf(p));
        }
    }
    // A single repaint serves however many crosspoints changed, and none is spent on option
    // changes.
    if (crosspoints)
        canvas_->Refresh(false);
}

bool MatrixGUI2::handleCommand(const std::string& command, const std::string&)
{
    if (command != kRefreshCommand)
        return false;
    // The repaint draws labels from the grid, so they have to be read again first.
    canvas_->grid().readLabels();
    canvas_->Refresh(false);
    return true;
}

Parameter* MatrixGUI2::getControlParameter(int controlId)
{
    // The box is tested first because its control id is assigned only when the box is built.
    if (firstBox_ && controlId == firstBoxId_)
        return module_.getParameter(firstOptionId_);
    if (secondBox_ && controlId == secondBoxId_)
        return module_.getParameter(secondOptionId_);
    return nullptr;
}

} // namespace tarvik
