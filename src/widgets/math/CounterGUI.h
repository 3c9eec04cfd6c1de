#pragma once
#include "widgets/math/BoundsPanel.h"

namespace tarvik {

class Counter;

// The counter module's panel: "Min Value" and "Max Value" as text fields.
// An entry is a whole number strictly below (minimum) or above (maximum)
// the other bound; anything else puts the current bound back. GUI thread
// only.
class CounterGUI : public BoundsPanel {
public:
    CounterGUI(Counter& module, wxWindow* parent, GUIContainer* window = nullptr);

protected:
    bool accept(Parameter& edited, int which, const std::string& text, const Parameter& other) override;
    std::string revertText(const Parameter& p) const override;
};

} // namespace tarvik
