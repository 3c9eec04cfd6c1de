#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <set>

class Slider;
class TextBox;

namespace tarvik {

class GUIContainer;
class Nodlet;
class Parameter;

// The panel of a variable (and of the spectral variables): parameter 0 as a
// slider of 256 positions over its user range and a value box, with "Min"
// and "Max" boxes for the user range. A value typed outside the user range
// is refused, not clamped; a bound that does not parse or is refused is put
// back. The module needs only a real or int parameter 0 that outlives the
// panel. GUI thread only.
class VariableGUI : public ContainedPanel, public ControlListener {
public:
    VariableGUI(Nodlet& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    TextBox* minBox() const { return minBox_; }
    TextBox* maxBox() const { return maxBox_; }
    TextBox* valueBox() const { return valueBox_; }
    Slider* slider() const { return slider_; }

    // The slider position of the parameter's normalized value, truncated.
    static int positionOf(const Parameter& p);
    // The value box's rule: a number within the user range, else refused.
    static bool acceptValue(Parameter& p, const std::string& text);

private:
    void onControl(wxCommandEvent& event);
    void showAll();
    void showValue();

    Nodlet& module_;
    Parameter* parameter_;
    int firstId_;
    TextBox* minBox_ = nullptr;
    TextBox* maxBox_ = nullptr;
    Slider* slider_ = nullptr;
    TextBox* valueBox_ = nullptr;
};

} // namespace tarvik
