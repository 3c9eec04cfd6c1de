#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <string>

class Choice;

namespace tarvik {

// Asks for the CC type of one MIDI source ("Select CCType"): the five types
// of the controller sources, starting at the one stored for the source's
// name. OK stores the choice under "MIDICCSources.<name>.DefaultCCType"
// and answers it in ccType; Cancel answers 0 and stores nothing.
// GUI thread only.
class CCTypeChoiceDialog : public ModalDialog {
public:
    CCTypeChoiceDialog(wxWindow* parent, const std::string& sourceName);

    // The labels of the five types, translated, in value order.
    static wxArrayString typeLabels();
    // The settings key of a source name.
    static std::string settingKey(const std::string& sourceName);
    static int storedType(const std::string& sourceName);

    int ccType = 0;
    std::string sourceName;
    Choice* ccTypeChoice = nullptr;

private:
    void onOK(wxCommandEvent& event);
};

} // namespace tarvik
