/*
 * Filters X events before the toolkit handles them, to drop stale frame extents reports. MapNotify
 * and DestroyNotify maintain the set of windows that have been mapped. A new _NET_FRAME_EXTENTS
 * value on one of these is checked against the X server, and the event is removed only when the
 * extents are all zero and the window is not viewable.
 */
#include "widgets/FrameExtentsGuard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <unordered_set>

namespace tarvik {

namespace {

struct ExtentsGuard {
    Atom extents = None;
    // The windows once mapped: a window not yet mapped asks for its extents
    // before it shows and must get the answer, whatever it is.
    std::unordered_set<Window> mapped;
};

// Also false when the property is missing, unreadable or not four 32-bit cardinals, so such a
// report passes.
bool extentsAreZero(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool zero = false;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data) {
        // Xlib returns format 32 items as longs, 8 bytes each on 64-bit Linux; reading them as
        // 32-bit integers would give wrong values.
        const auto* values = reinterpret_cast<const long*>(data);
        zero = format == 32 && count == 4 && !values[0] && !values[1] && !values[2] && !values[3];
        XFree(data);
    }
    return zero;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

GdkFilterReturn keepStaleExtents(GdkXEvent* raw, GdkEvent*, gpointer data)
{
    auto* guard = static_cast<ExtentsGuard*>(data);
    const auto* event = static_cast<const XEvent*>(raw);
    switch (event->type) {
    case MapNotify:
        guard->mapped.insert(event->xmap.window);
        return GDK_FILTER_CONTINUE;
    case DestroyNotify:
        // X window ids can be reused: a kept id would make a new window count as already mapped.
        guard->mapped.erase(event->xdestroywindow.window);
        return GDK_FILTER_CONTINUE;
    case PropertyNotify:
        break;
    default:
        return GDK_FILTER_CONTINUE;
    }
    const XPropertyEvent& property = event->xproperty;
    if (property.atom != guard->extents || property.state != PropertyNewValue ||
        !guard->mapped.count(property.window))
        return GDK_FILTER_CONTINUE;
    GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(property.display);
    if (!gdkDisplay)
        return GDK_FILTER_CONTINUE;
    // The window may be gone already.
    gdk_x11_display_error_trap_push(gdkDisplay);
    // Zero extents on a viewable window pass, as for one without decorations. Both tests read the
    // server's present state, not the state when the event was sent.
    const bool stale = extentsAreZero(property.display, property.window, property.atom) &&
                       !isViewable(property.display, property.window);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return stale ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

} // namespace

void installFrameExtentsGuard()
{
    static ExtentsGuard* guard = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (guard || !display || !GDK_IS_X11_DISPLAY(display))
        return;
    guard = new ExtentsGuard;
    guard->extents = gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS");
    // The null window makes the filter see events of all windows; guard must outlive it.
    gdk_window_add_filter(nullptr, keepStaleExtents, guard);
}

} // namespace tarvik
