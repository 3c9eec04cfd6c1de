#include "app/mainwindow/FrameGeometry.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WindowManager.h"

#include <chrono>
#include <thread>

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/frame.h>

namespace tarvik::test {
namespace {

using FramePlacementTest = GuiTest;

// Mapped in the window manager's frame: placed by it.
bool framed(wxTopLevelWindow* window)
{
    GdkWindow* own = gtk_widget_get_window(window->GetHandle());
    if (!window->IsShown() || !own || !gdk_window_is_viewable(own))
        return false;
    GdkRectangle extents{};
    gdk_window_get_frame_extents(own, &extents);
    return extents.height > gdk_window_get_height(own);
}

// The program's first drawing after the map (a canvas's scene, its fonts
// and textures) can hold the event loop for seconds on a loaded machine.
gboolean busyAfterMap(GtkWidget*, GdkEvent*, gpointer)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return FALSE;
}

// A window larger than the display, asked for away from its corner (a
// patch saved on a larger screen or at another backing scale): the window
// manager fits it into the corner as it maps it, and the program puts it
// back where the patch has it, even when the program was busy past the
// put-back's time just after the map, before it looked at the window.
TEST_F(FramePlacementTest, AWindowTheWindowManagerMovedIsPutBackAfterTheProgramWasBusyOverItsMap)
{
    WindowManager manager;
    ASSERT_TRUE(manager.running());
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect asked(100, 100, area.width + 300, area.height + 200);
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy after the map" : "idle after the map");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Placed", wxDefaultPosition, wxDefaultSize,
                                  wxDEFAULT_FRAME_STYLE, "PlacedFrame");
        frame->SetSize(asked);
        FrameGeometry::keepPlace(frame);
        if (busy)
            g_signal_connect(frame->GetHandle(), "map-event", G_CALLBACK(busyAfterMap), nullptr);
        frame->Show();
        EXPECT_TRUE(waitUntil([&] { return framed(frame) && frame->GetPosition() == asked.GetPosition(); }, 10000))
            << "at " << frame->GetPosition().x << ", " << frame->GetPosition().y;
        frame->Destroy();
        pump(200);
    }
}

} // namespace
} // namespace tarvik::test
