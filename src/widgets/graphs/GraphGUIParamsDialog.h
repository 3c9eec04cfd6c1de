#pragma once
#include "widgets/dialogs/ModalDialog.h"
#include "widgets/graphs/GraphTableMaths.h"

class Choice;
class TextBox;

namespace tarvik {

// "Graph Settings": a range of points and the ramp that fills it. OK ends
// the dialog with 5100 only when both indices lie in 0..N-1 and both values
// in -1..1; otherwise with 5101. GUI thread only.
class GraphGUIParamsDialog : public ModalDialog {
public:
    GraphGUIParamsDialog(wxWindow* parent, int pointCount);

    int startIndex = 0;
    double startValue = 0;
    int endIndex = 0;
    double endValue = 0;
    GraphTableMaths::Ramp function = GraphTableMaths::Ramp::Linear;

    TextBox* startIndexText = nullptr;
    TextBox* startValueText = nullptr;
    TextBox* endIndexText = nullptr;
    TextBox* endValueText = nullptr;
    Choice* functionChoice = nullptr;

private:
    void onButton(wxCommandEvent& event);
    int count;
};

} // namespace tarvik
