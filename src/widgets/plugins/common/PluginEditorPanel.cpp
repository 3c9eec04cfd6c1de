#include "widgets/plugins/common/PluginEditorPanel.h"

#include "widgets/plugins/common/X11EditorErrors.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tarvik {

PluginEditorPanel::PluginEditorPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // The plug-in draws the whole area; the toolkit's background would
    // only flash over it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {});
    X11EditorErrors::install();
}

unsigned long PluginEditorPanel::nativeWindowId()
{
    if (xid_)
        return xid_;
    GtkWidget* widget = GetHandle();
    if (!widget)
        return 0;
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window))
        return 0;
    if (!gdk_window_ensure_native(window))
        return 0;
    xid_ = GDK_WINDOW_XID(window);
    // The plug-in's connection must see the window before it makes its
    // child in it.
    XSync(static_cast<Display*>(xDisplay()), False);
    return xid_;
}

void* PluginEditorPanel::xDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

namespace {

// The plug-in may destroy its windows at any moment: errors of these
// queries on the toolkit's connection are trapped, never fatal.
struct ChildQuery {
    int count = 0;
    bool sized = false;
    int width = 0;
    int height = 0;
};

ChildQuery queryChildren(unsigned long xid, bool moveFirstToOrigin = false)
{
    ChildQuery out;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!xid || !gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return out;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSync(display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, xid, &root, &parent, &children, &count)) {
        out.count = static_cast<int>(count);
        XWindowAttributes attributes;
        // The first child made is the lowest in the stacking order.
        if (children && count > 0 && XGetWindowAttributes(display, children[0], &attributes)) {
            out.sized = true;
            out.width = attributes.width;
            out.height = attributes.height;
            if (moveFirstToOrigin && (attributes.x != 0 || attributes.y != 0))
            {
                XMoveWindow(display, children[0], 0, 0);
                XSync(display, False);
            }
        }
        if (children)
            XFree(children);
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return out;
}

} // namespace

int PluginEditorPanel::childWindowCount()
{
    return queryChildren(xid_).count;
}

void PluginEditorPanel::moveViewToOrigin()
{
    queryChildren(xid_, true);
}

bool PluginEditorPanel::viewSize(int& width, int& height)
{
    const ChildQuery query = queryChildren(xid_);
    if (!query.sized)
        return false;
    width = query.width;
    height = query.height;
    return true;
}

} // namespace tarvik
