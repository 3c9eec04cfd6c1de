#pragma once
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <functional>
#include <string>
#include <vector>

namespace tarvik::test {

// The fixture of tests that drive real controls on the virtual display (the
// test main has started the toolkit; the default skin is loaded). Each test
// gets a shown frame to build on; the frame and everything on it is destroyed
// after the test, and the test fails when a toolkit assertion, a GLib/GTK
// warning or a toolkit error message was recorded during it, or when a
// module window left on screen has a control cut off (clippedChildren).
//
// Everything runs on the GUI thread (the test's own).
class GuiTest : public ::testing::Test {
public:
    // Handles the pending events of the toolkit (and keeps doing so for at
    // least the given time).
    static void pump(int milliseconds = 0);
    // Pumps until the condition holds; false after the time-out.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 3000);

    // Saves what the window shows on screen as <build>/screenshots/vNN/<name>.png
    // and returns the path ("" when it could not be taken). Every control
    // of the window that is cut off (clippedChildren) fails the test.
    static std::string screenshot(wxWindow* window, const std::string& name);

    // Shows the dialog modally and runs body inside its modal loop once it is
    // on screen. A dialog that body leaves open is ended with wxID_ABORT (and
    // the test fails). Returns ShowModal's result.
    static int runModal(wxDialog& dialog, const std::function<void()>& body);
    // For dialogs that code under test opens and runs itself: runs body with
    // the next modal dialog as soon as it is on screen (checked every 20 ms,
    // also inside the dialog's own modal loop).
    static void onNextDialog(const std::function<void(wxDialog*)>& body);

    // Synthesized input through the X test extension (wxUIActionSimulator):
    // the pointer goes to the point (window coordinates; default the
    // centre) before the button is pressed or released.
    static void mouseMove(wxWindow* window, wxPoint at = wxDefaultPosition);
    static void mouseDown(wxWindow* window, wxPoint at = wxDefaultPosition);
    static void mouseUp(wxWindow* window, wxPoint at = wxDefaultPosition);
    static void click(wxWindow* window, wxPoint at = wxDefaultPosition);
    static void doubleClick(wxWindow* window, wxPoint at = wxDefaultPosition);
    // Types a key with modifiers (wxMOD_*) into the window, which gets the
    // pointer and the keyboard focus first.
    static void key(wxWindow* window, int keyCode, int modifiers = 0);
    static void type(wxWindow* window, const std::string& text);
    // Drags files onto the target window with the mouse: a real drag
    // session of the toolkit, started from a small window of its own in the
    // screen's top left corner and steered by synthesized pointer input.
    // Answers the drag's result (wxDragCopy when the target took them).
    static int dragFiles(const std::vector<std::string>& paths, wxWindow* target);

protected:
    // Fills the test's frame with a window made on it (a panel), fits the
    // frame to it and waits until it is on screen; false when it never came.
    bool showInFrame(wxWindow* content);

    void SetUp() override;
    void TearDown() override;

    wxFrame* frame = nullptr;
};

// Collects the menu commands that reach a window (owner-drawn buttons send
// their clicks as menu commands): id, integer and extra-long value.
class CommandRecorder {
public:
    struct Command {
        int id;
        int value;
        long extra;
    };
    explicit CommandRecorder(wxWindow* window, const wxEventTypeTag<wxCommandEvent>& type = wxEVT_MENU);
    ~CommandRecorder();
    const std::vector<Command>& commands() const { return commands_; }
    // Runs once per command, after it was recorded.
    std::function<void(const Command&)> onCommand;

private:
    void record(wxCommandEvent& event);
    wxWindow* window_;
    wxEventTypeTag<wxCommandEvent> type_;
    std::vector<Command> commands_;
};

} // namespace tarvik::test
