#include "widgets/harness/CloseRequests.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace tarvik::test {

void askToClose(wxWindow* window)
{
    // As the window manager sends it: through the X server, so that it
    // passes where the toolkit takes it in.
    GdkWindow* target = gtk_widget_get_window(window->GetHandle());
    GdkDisplay* display = gdk_window_get_display(target);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(target);
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(xdisplay, event.xclient.window, False, NoEventMask, &event);
    XFlush(xdisplay);
}

} // namespace tarvik::test
