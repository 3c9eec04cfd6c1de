/*
 * Reads the stacking from the X server's window tree, not from the toolkit. stackedAbove()
 * resolves each wx window to a child of the root through frameOf() and rootChildOf(), then
 * compares the places of both in one listing of the root's children. A lookup that fails ends in
 * false, so false alone does not prove the opposite order.
 */
#include "widgets/harness/WindowStacking.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

namespace tarvik::test {

namespace {

// The child of the root that holds the window (the window itself without a
// window manager).
Window rootChildOf(Display* display, Window window)
{
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        // Siblings alone have a stacking order, so the climb goes on through any frame until the
        // parent is the root.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

Window frameOf(Display* display, wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    GdkWindow* native = top && top->GetHandle() ? gtk_widget_get_window(top->GetHandle()) : nullptr;
    return native ? rootChildOf(display, GDK_WINDOW_XID(native)) : 0;
}

} // namespace

bool stackedAbove(wxWindow* upper, wxWindow* lower)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk))
        return false;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    // The server handles the requests already sent on this connection before the tree is read.
    gdk_display_sync(gdk);
    const Window above = frameOf(display, upper);
    const Window below = frameOf(display, lower);
    if (!above || !below)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    int aboveAt = -1;
    int belowAt = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == above)
            aboveAt = int(i);
        if (children[i] == below)
            belowAt = int(i);
    }
    if (children)
        XFree(children);
    // A window gone from the listing keeps -1; two widgets in one top-level window share a place.
    // Both give false.
    return aboveAt >= 0 && belowAt >= 0 && aboveAt > belowAt;
}

} // namespace tarvik::test
