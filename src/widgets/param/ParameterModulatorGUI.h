#pragma once
#include "widgets/ContainedPanel.h"

#include <set>

class TextBox;

namespace tarvik {

class GUIContainer;
class ParameterModulator;
class Parameter;

// The absolute modulator's panel: "Min" and "Max", the user range of
// "Modulation" (the value itself is not shown). An entry that parses and
// stays on its side of the other bound narrows or widens the range; any
// other entry puts the current bound back. Nothing is fired to link targets.
// GUI thread only.
class ParameterModulatorGUI : public ContainedPanel {
public:
    ParameterModulatorGUI(ParameterModulator& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    TextBox* minBox() const { return boxes_[0]; }
    TextBox* maxBox() const { return boxes_[1]; }

    // The rule of the boxes: text parses and lies below the maximum (Min) or
    // above the minimum (Max); then the bound is set.
    static bool applyBound(Parameter& p, bool minimum, const std::string& text);

private:
    void onRangeText(wxCommandEvent& event);
    void showBound(int which);

    ParameterModulator& module_;
    int firstId_;
    TextBox* boxes_[2] = {nullptr, nullptr};
    double shown_[2] = {0.0, 0.0};
};

} // namespace tarvik
