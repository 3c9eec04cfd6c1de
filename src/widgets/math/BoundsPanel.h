#pragma once
#include "widgets/ContainedPanel.h"

#include <set>
#include <string>

class TextBox;

namespace tarvik {

class GUIContainer;
class Nodlet;
class Parameter;

// A module panel of two labelled text fields for a pair of bounds,
// parameters 0 (lower) and 1 (higher): a flexible two-column grid, each
// label the parameter's name, each field its value text. Return in a field,
// or leaving it, commits the entry when accept() takes it; otherwise the
// field shows revertText() of the parameter again. Fields follow parameter
// changes made elsewhere. Its two control ids come from the module window.
// GUI thread only.
class BoundsPanel : public ContainedPanel {
public:
    void parametersChanged(const std::set<int>& ids) override;

    TextBox* lowerBox() const { return boxes_[0]; }
    TextBox* higherBox() const { return boxes_[1]; }
    int lowerId() const { return firstId_; }

protected:
    BoundsPanel(Nodlet& module, wxWindow* parent, GUIContainer* window);

    // Sets `edited` (parameter `which`: 0 lower, 1 higher) from text when it
    // is acceptable beside `other`; false leaves it alone.
    virtual bool accept(Parameter& edited, int which, const std::string& text, const Parameter& other) = 0;
    virtual std::string revertText(const Parameter& p) const = 0;

private:
    void onCommit(wxCommandEvent& event);

    Nodlet& module_;
    int firstId_;
    TextBox* boxes_[2] = {nullptr, nullptr};
};

} // namespace tarvik
