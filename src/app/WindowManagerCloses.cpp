#include "app/WindowManagerCloses.h"

#include <atomic>
#include <pthread.h>

// Compiled alone: the X headers' macros (None, Status, min, max) stay here.
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace tarvik {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The toolkit's connection, hooked once for the program's life; a later
// watch only sets the taker.
GdkDisplay* hookedDisplay = nullptr;
Display* hookedConnection = nullptr;
WireToEvent previousConversion = nullptr;
Atom protocolsAtom = 0;
Atom deleteAtom = 0;
pthread_t guiThread;
std::atomic<WindowManagerCloses::Take> taker{nullptr};

bool isCloseRequest(const XEvent& event)
{
    return event.type == ClientMessage && event.xclient.format == 32 && event.xclient.message_type == protocolsAtom
           && Atom(event.xclient.data.l[0]) == deleteAtom;
}

// Called by the X library as it reads each client message, with the
// connection locked: false drops the event.
Bool convertClientMessage(Display* connection, XEvent* event, xEvent* wire)
{
    if (!previousConversion(connection, event, wire))
        return False;
    const WindowManagerCloses::Take take = taker.load(std::memory_order_acquire);
    if (!take || connection != hookedConnection || !pthread_equal(pthread_self(), guiThread) || !isCloseRequest(*event))
        return True;
    GdkWindow* window = gdk_x11_window_lookup_for_display(hookedDisplay, event->xclient.window);
    return window && take(window) ? False : True;
}

} // namespace

void WindowManagerCloses::watch(Take take)
{
    if (!hookedConnection) {
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !GDK_IS_X11_DISPLAY(display))
            return;
        hookedDisplay = display;
        guiThread = pthread_self();
        protocolsAtom = gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS");
        deleteAtom = gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW");
        Display* connection = GDK_DISPLAY_XDISPLAY(display);
        // The X library locks the connection for the change itself.
        previousConversion = XESetWireToEvent(connection, ClientMessage, &convertClientMessage);
        hookedConnection = connection;
    }
    taker.store(take, std::memory_order_release);
}

void WindowManagerCloses::unwatch()
{
    taker.store(nullptr, std::memory_order_release);
}

} // namespace tarvik
