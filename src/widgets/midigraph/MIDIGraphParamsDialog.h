#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <cstdint>

class CachedChoice;
class Choice;

namespace tarvik {

// "Graph Settings" of the MIDI graph panel: a start and an end point
// (0..127) with their values (0..127) and the function ("linear",
// "exponential", "log10") of the ramp that fills the range. OK (5100)
// stores the selections in the results; Cancel, Escape or the close box
// (5101) leave them alone. GUI thread only.
class MIDIGraphParamsDialog : public ModalDialog {
public:
    static constexpr int kOkId = 5100;
    static constexpr int kCancelId = 5101;

    explicit MIDIGraphParamsDialog(wxWindow* parent);

    CachedChoice* startPointChoice = nullptr;
    CachedChoice* endPointChoice = nullptr;
    CachedChoice* startValueChoice = nullptr;
    CachedChoice* endValueChoice = nullptr;
    Choice* functionChoice = nullptr;

    uint8_t startPoint = 0;
    uint8_t startValue = 0;
    uint8_t endPoint = 127;
    uint8_t endValue = 127;
    int function = 0;

private:
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
};

} // namespace tarvik
