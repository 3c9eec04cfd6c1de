#include "widgets/harness/CloseRequests.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace tarvik::test {

void askToClose(wxWindow* window)
{
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window->GetHandle())));
    event->any.send_event = TRUE;
    gdk_event_put(event);
    gdk_event_free(event);
}

} // namespace tarvik::test
