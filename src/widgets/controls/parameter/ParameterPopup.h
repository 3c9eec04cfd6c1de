#pragma once
#include <vector>

class wxWindow;

namespace tarvik {

class ControlListener;

// The parameter context menu of the parameter-bound check box, slider and
// knob. The check box shows "Reset to default value" and, when the parameter
// takes part in a link, "Remove all parameter links (to)", "... (from)" and
// "Manage parameter links" under the ids of ParameterMenu::Command; the
// slider and the knob put "Set value" first and number the items with
// ParameterMenu::SliderId. The chosen item comes back to the control as a
// menu command of its id, which the control hands to ParameterMenu::run
// (slider ids through commandOfSliderId). GUI thread only.
class ParameterPopup {
public:
    enum class Ids { CheckBox, Slider };
    // The menu ids shown now, in menu order: empty without a listener or
    // parameter, or while the control or one of its parents is disabled.
    static std::vector<int> items(const wxWindow* control, ControlListener* listener, Ids ids);
    static void show(wxWindow* control, const std::vector<int>& items, Ids ids);
};

} // namespace tarvik
