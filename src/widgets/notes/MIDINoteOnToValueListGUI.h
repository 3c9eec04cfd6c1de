#pragma once
#include "widgets/ContainedPanel.h"

class TextBox;

namespace tarvik {

class GUIContainer;
class Nodlet;

// The panel of the note-on value list: "Min" and "Max" fields for the user
// range of parameter 0 (the output) and the list of values (parameter 1,
// text) in a large text area. A bound is taken when the whole field is a
// number strictly on its side of the other bound and the parameter accepts
// it; a taken bound is announced to the parameter's range followers, and a
// refused or adjusted one gives way to the bound the parameter holds. The
// list reaches the module at every keystroke. GUI thread only.
class MIDINoteOnToValueListGUI : public ContainedPanel {
public:
    enum Param { Modulation, Values };

    MIDINoteOnToValueListGUI(Nodlet& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    TextBox* minField() { return minBox; }
    TextBox* maxField() { return maxBox; }
    TextBox* valuesArea() { return values; }

private:
    void onText(wxCommandEvent& event);
    void onBound(bool maximum);
    void showBound(bool maximum, double value);

    Nodlet& module;
    int minId = 0;
    int maxId = 0;
    int valuesId = 0;
    double shownMin = 0;
    double shownMax = 0;
    TextBox* minBox = nullptr;
    TextBox* maxBox = nullptr;
    TextBox* values = nullptr;
};

} // namespace tarvik
