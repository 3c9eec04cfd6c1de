#pragma once
#include <wx/frame.h>

#include <string>

namespace tarvik {

// The base of the main window's tool windows (media pool, group manager,
// ReWire devices, the OSC windows): a frame without a task-bar entry that floats over the
// main window when "Application.floatOnparent" is 1, follows the
// application's floating frames, and keeps its place between runs under
// its window name. Closing it only hides it (leaving full screen first);
// the main window destroys it when it closes, which stores its geometry.
//
// GUI thread only.
class ToolFrame : public wxFrame {
public:
    // style: the frame style without the floating and task-bar bits.
    ToolFrame(wxWindow* parent, const wxString& title, const wxSize& size, long style, const std::string& name,
              const wxPoint& position = wxDefaultPosition);
    ~ToolFrame() override;

    // Hides the window as its close box does.
    void hideWindow();

protected:
    // Places the window as it was stored; called once the contents are
    // laid out.
    void restoreGeometry();

private:
    void onCloseRequest(wxCloseEvent& event);
};

} // namespace tarvik
