#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WindowManager.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/frame.h>

namespace tarvik::test {
namespace {

using FramePlacesTest = GuiTest;

GdkRectangle frameOf(wxTopLevelWindow* window)
{
    GdkRectangle extents{};
    gdk_window_get_frame_extents(gtk_widget_get_window(window->GetHandle()), &extents);
    return extents;
}

wxPoint frameOrigin(wxTopLevelWindow* window)
{
    const GdkRectangle extents = frameOf(window);
    return {extents.x, extents.y};
}

// On the screen in the window manager's frame (which, on a loaded machine,
// may have placed it where it liked).
bool framed(wxTopLevelWindow* window)
{
    GdkWindow* own = gtk_widget_get_window(window->GetHandle());
    return window->IsShown() && own && gdk_window_is_viewable(own) &&
           frameOf(window).height > gdk_window_get_height(own);
}

// A window manager that lets go of a hidden window reports its decorations
// as nothing; the toolkit placed every window of the kind by that report,
// and a main window moved just after a progress dialog was hidden stored
// a place off by its title bar (1 and 20 pixels under openbox).
TEST_F(FramePlacesTest, AWindowMovedAfterAnotherWasHiddenKnowsItsPlace)
{
    WindowManager manager;
    ASSERT_TRUE(manager.running());
    wxFrame main(nullptr, wxID_ANY, "Main", wxPoint(100, 100), wxSize(500, 400));
    main.Show();
    ASSERT_TRUE(waitUntil([&] { return framed(&main); }, 10000));
    pump(500);
    wxDialog progress(nullptr, wxID_ANY, "Loading", wxPoint(300, 300), wxSize(300, 120));
    progress.Show();
    ASSERT_TRUE(waitUntil([&] { return framed(&progress); }, 10000));
    pump(500);
    progress.Hide();
    pump(1000);
    for (const wxPoint to : {wxPoint(200, 150), wxPoint(60, 80)}) {
        main.Move(to);
        ASSERT_TRUE(waitUntil([&] { return frameOrigin(&main) == to; }, 10000));
        pump(500);
        EXPECT_EQ(main.GetPosition().x, to.x);
        EXPECT_EQ(main.GetPosition().y, to.y);
    }
}

} // namespace
} // namespace tarvik::test
