#pragma once
#include "widgets/buttons/PButton.h"

namespace tarvik {

// A two-state PButton (always in toggle mode) that shows one label when off
// (up face) and another when on (down face); sized for the wider label.
// GUI thread only.
class PToggleButton : public PButton {
public:
    PToggleButton(wxWindow* parent, wxWindowID id, const wxString& upLabel, const wxString& downLabel);

    const wxString& upLabel() const { return upLabel_; }
    const wxString& downLabel() const { return downLabel_; }

protected:
    void drawFaces() override;

private:
    wxString upLabel_;
    wxString downLabel_;
};

} // namespace tarvik
