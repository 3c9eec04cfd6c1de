#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <wx/timer.h>

class Choice;
class wxButton;

namespace tarvik {

class MIDIParamsSource;
class Parameter;

// "Learning parameter...": binds a parameter to the MIDI controller the user
// moves next. While shown it polls the learnable MIDI source on every idle
// pass (the first poll arms learning); a short timer wakes the idle passes
// up while nothing arrives, instead of asking for idle events without end,
// which would keep a core busy for as long as the dialog is up; the first parameter the source
// reports is linked to the target through the parameter pool, the user is
// told, and the dialog ends. For a controller source the user picks the
// kind of controller data (CC type), remembered per source name under
// "MIDICCSources.<name>.DefaultCCType". Cancel, Escape and the close box
// stop learning. Every end gives 5101.
//
// Without a source (it went away before the dialog was made) the dialog
// ends on its first idle pass and links nothing.
//
// GUI thread only; the source records the controller on its processing
// thread, the poll is the only meeting point.
class LearnDialog : public ModalDialog {
public:
    static constexpr int kCancelId = 5101;
    static constexpr int kCCTypeId = 30000;

    LearnDialog(wxWindow* parent, Parameter* target, MIDIParamsSource* source);

    // "MIDICCSources.<name>.DefaultCCType".
    static std::string ccTypeKey(const std::string& sourceName);

    bool hasLearned() const { return learned_; }
    Choice* ccTypeChoice() const { return choice_; }
    wxButton* cancelButton() const { return cancel_; }

    void onCancel(wxCommandEvent& event);
    void onIdle(wxIdleEvent& event);
    void onClose(wxCloseEvent& event);
    void onCCTypeChoice(wxCommandEvent& event);
    void onWake(wxTimerEvent& event);

private:
    void stopLearning();
    // Ends the modal run with 5101; shown without a modal run, hides.
    void finish();

    Parameter* target_;
    MIDIParamsSource* source_;
    bool learned_ = false;
    bool finished_ = false;
    Choice* choice_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxTimer wake_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
