#pragma once
#include "editor/commands/groups/GroupSettings.h"
#include "widgets/dialogs/ModalDialog.h"

#include <cstdint>
#include <string>

class TextBox;
class wxSizer;

namespace tarvik {

class NodletGroup;

// "Group Properties": shows and collects a group's connector counts per
// signal type, its name, author, version and display path. It changes
// nothing in the group; the caller reads the values after ShowModal
// returned 5100 (OK) and applies them itself. Cancel ends with 5101.
// GUI thread only.
class GroupConfigDialog : public ModalDialog {
public:
    static constexpr int kOkId = 5100;
    static constexpr int kCancelId = 5101;

    GroupConfigDialog(wxWindow* parent, NodletGroup* group);

    // The dialog as the group commands ask for a group's settings: shown
    // for the group, its fields read into the settings on OK.
    static bool ask(wxWindow* parent, NodletGroup* group, GroupSettings& settings);

    std::string getName() const;
    std::string getAuthor() const;
    std::string getDisplayPath() const;
    // In the order of NodletGroup::setChannels' pairs, inputs first.
    void getChannelCounts(int& sampleIn, int& midiIn, int& discreteIn, int& frequencyIn,
                          int& magnitudeIn, int& sampleOut, int& midiOut, int& discreteOut,
                          int& frequencyOut, int& magnitudeOut) const;
    // Set by OK only.
    uint16_t majorVersion() const { return major_; }
    uint16_t minorVersion() const { return minor_; }

    // A count field's text: leading blanks allowed, trailing text ignored;
    // no number or out of range -> 0, negative -> 0, above 128 -> 128.
    static int parseCount(const std::string& text);
    // A version part: the same with the upper limit 99.
    static uint16_t parseVersion(const std::string& text);

    // The field of a count row: type is a signal type code, input or output.
    TextBox* countField(int32_t type, bool input) const;
    TextBox* majorField() const { return majorField_; }
    TextBox* minorField() const { return minorField_; }
    TextBox* nameField() const { return nameField_; }

    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

private:
    wxSizer* buildCountBox(wxWindow* panel, const wxString& title, bool input, bool enabled);

    NodletGroup* group_;
    uint16_t major_ = 0;
    uint16_t minor_ = 0;
    // Indexed by signal type code (0 sample, 1 MIDI, 2 magnitude,
    // 3 frequency, 4 discrete).
    TextBox* inputs_[5] = {};
    TextBox* outputs_[5] = {};
    TextBox* authorField_ = nullptr;
    TextBox* nameField_ = nullptr;
    TextBox* pathField_ = nullptr;
    TextBox* majorField_ = nullptr;
    TextBox* minorField_ = nullptr;
};

} // namespace tarvik
