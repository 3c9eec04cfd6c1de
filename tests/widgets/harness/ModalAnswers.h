#pragma once
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

namespace tarvik::test {

// Answers the modal dialogs that code under test opens and runs itself,
// through the toolkit's modal-dialog hook, and records what each one was.
// A message dialog is answered with its id at once, without coming up (a
// generic one once its controls are made, so its icon can be seen). A
// file or folder dialog answered with wxID_OK comes up; the paths are
// selected in it as a user selects them and it is accepted as by its OK
// button (any other answer ends it unshown). A dialog that finds no answer
// queued fails the test and is cancelled. Registered while it lives.
//
// GUI thread only.
class ModalAnswers : public wxModalDialogHook {
public:
    enum Kind { Message, File, Folder, Other };
    struct Seen {
        Kind kind = Other;
        std::string message, caption, name, folder, file, wildcard;
        long style = 0;
        wxWindow* parent = nullptr;
        // A message dialog that shows an icon of its own.
        bool icon = false;
    };

    ModalAnswers();
    ~ModalAnswers() override;

    // The answer to the next dialog: an id (wxID_YES, wxID_NO, wxID_OK,
    // wxID_CANCEL) and, for OK on a file or folder dialog, what to choose
    // (several paths: every file the dialog shows in their folder).
    void answer(int id, std::vector<std::string> paths = {});
    size_t pending() const { return answers_.size(); }

    std::vector<Seen> seen;

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Answer {
        int id;
        std::vector<std::string> paths;
    };
    void choose(wxDialog* dialog, const Answer& answer);

    std::deque<Answer> answers_;
    std::unique_ptr<wxTimer> watcher_;
    wxDialog* active_ = nullptr;  // the file, folder or generic message dialog being answered
    int messageAnswer_ = wxID_NONE;  // the generic message dialog's answer, until it is given
};

} // namespace tarvik::test
