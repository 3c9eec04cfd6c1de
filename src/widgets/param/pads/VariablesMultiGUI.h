#pragma once
#include "widgets/ContainedPanel.h"

#include <set>

namespace tarvik {

class VariablesMulti;
class VariablesMultiCanvas;

// The multi-variable module's panel: its canvas, (n x 20 + 40) pixels wide
// up to the window's width, 400 high. A change of values from elsewhere
// redraws it and names the highest changed value in the status line.
// GUI thread only.
class VariablesMultiGUI : public ContainedPanel {
public:
    VariablesMultiGUI(VariablesMulti& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    VariablesMultiCanvas* canvas() const { return canvas_; }

private:
    VariablesMulti& module_;
    GUIContainer* window_;
    VariablesMultiCanvas* canvas_ = nullptr;
};

} // namespace tarvik
