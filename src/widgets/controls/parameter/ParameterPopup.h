#pragma once
#include <vector>

class wxWindow;

namespace tarvik {

class ControlListener;

// The parameter context menu of the parameter-bound check box, slider and
// knob: "Reset to default value", "Set value" (when asked for), and the three
// link items when the parameter takes part in a link. The chosen item comes
// back to the control as a menu command of its id (4000 to 4004), which the
// control hands to ParameterMenu::run. GUI thread only.
class ParameterPopup {
public:
    // The items shown now: empty without a listener or parameter, or while
    // the control or one of its parents is disabled.
    static std::vector<int> items(const wxWindow* control, ControlListener* listener, bool withSetValue);
    static void show(wxWindow* control, const std::vector<int>& items);
};

} // namespace tarvik
