#include "editor/ghost/GhostClickThrough.h"

#include "CanvasFrameTest.h"
#include "platform/preferences/Settings.h"

#include <wx/frame.h>

namespace tarvik::test {
namespace {

class GhostClickThroughGuiTest : public CanvasFrameTest {};

// A Shift-press over another of our windows ends on the canvas only in ghost
// mode; a press elsewhere, or without Shift, goes on as usual.
TEST_F(GhostClickThroughGuiTest, AShiftPressOverAnotherWindowIsHandedOn)
{
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other", wxDefaultPosition, wxSize(200, 150));
    const wxPoint canvasOrigin = canvas->ClientToScreen(wxPoint(0, 0));
    other->Move(canvasOrigin + wxPoint(100, 100));
    other->Show();
    pump(200);
    const wxRect rect = other->GetScreenRect();
    const wxPoint over = canvas->ScreenToClient(rect.GetPosition() + wxPoint(20, 20));
    const wxPoint beside = canvas->ScreenToClient(rect.GetBottomRight() + wxPoint(40, 40));

    const auto press = [&](wxPoint at, bool shift) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(at);
        event.SetShiftDown(shift);
        return GhostClickThrough::handlePress(canvas, event);
    };
    writeConfigIntValue("MainWindow.ghostMode", 0);
    EXPECT_FALSE(press(over, true)) << "ghost mode off";
    writeConfigIntValue("MainWindow.ghostMode", 1);
    EXPECT_FALSE(press(over, false)) << "no Shift";
    EXPECT_FALSE(press(beside, true)) << "no window there";
    EXPECT_TRUE(press(over, true));
    other->Hide();
    EXPECT_FALSE(press(over, true)) << "hidden";

    // Through the canvas: the ended press takes no capture.
    other->Show();
    pump(100);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(over);
    down.SetShiftDown(true);
    down.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(down);
    EXPECT_FALSE(canvas->HasCapture());
    writeConfigIntValue("MainWindow.ghostMode", 0);
    other->Destroy();
    pump(50);
}

} // namespace
} // namespace tarvik::test
