/*
 * Gives each face of a toggle button its own label. The base gets the default size so that it
 * draws nothing before both labels are stored; measuring, sizing and drawing then happen here.
 */
#include "widgets/buttons/PToggleButton.h"

#include "widgets/buttons/ButtonFaceLayout.h"

namespace tarvik {

PToggleButton::PToggleButton(wxWindow* parent, wxWindowID id, const wxString& upLabel, const wxString& downLabel)
    : PButton(parent, id, upLabel, true, wxDefaultSize)
    , upLabel_(upLabel)
    , downLabel_(downLabel)
{
    const wxSize up = measure(upLabel);
    const wxSize down = measure(downLabel);
    const ButtonFaceLayout::Size size = ButtonFaceLayout::toggleButtonSize(up.x, up.y, down.x, down.y, scale_);
    applySize(wxSize(size.width, size.height));
    SetMinSize(wxSize(width_, height_));
    drawFaces();
}

void PToggleButton::drawFaces()
{
    SetLabel(downLabel_);
    drawFace(PButtonState::Down, downLabel_);
    // Set last, so the window's own label is the up label whichever face is shown.
    SetLabel(upLabel_);
    drawFace(PButtonState::Up, upLabel_);
    facesDirty_ = false;
}

} // namespace tarvik
