#pragma once
#include "widgets/math/BoundsPanel.h"

namespace tarvik {

class Clip;

// The clip module's panel: "Lower Bound" and "Higher Bound" as text
// fields. An entry is a number (a decimal comma is read too) strictly below
// (lower) or above (higher) the other bound, stored in single precision;
// anything else puts the current bound back. GUI thread only.
class ClipGUI : public BoundsPanel {
public:
    ClipGUI(Clip& module, wxWindow* parent, GUIContainer* window = nullptr);

protected:
    bool accept(Parameter& edited, int which, const std::string& text, const Parameter& other) override;
    std::string revertText(const Parameter& p) const override;
};

} // namespace tarvik
