#pragma once
#include "widgets/ContainedPanel.h"

#include <set>

class CheckBox;

namespace tarvik {

class XY;
class XYCanvas;

// The XY module's panel: the pad (XYCanvas) above the "Origin at bottom
// left" check box. Turning the origin over leaves "Y" and the cursor where
// they are; the module turns its output over (1 - Y). GUI thread only.
class XYGUI : public ContainedPanel {
public:
    XYGUI(XY& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    XYCanvas* canvas() const { return canvas_; }
    CheckBox* originBox() const { return origin_; }

private:
    void onOriginCheckBox(wxCommandEvent& event);

    XY& module_;
    GUIContainer* window_;
    XYCanvas* canvas_ = nullptr;
    int originId_ = 0;
    CheckBox* origin_ = nullptr;
};

} // namespace tarvik
