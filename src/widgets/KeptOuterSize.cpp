/*
 * Waits for a window's first new _NET_FRAME_EXTENTS value and then restores its outer size.
 * keepOuterSize allocates a KeptSize, which reaches a GDK event filter at once or, for an
 * unrealized widget, through the realize signal. The filter removes itself, queues putBack on the
 * frame and deletes the record. A marker on the widget blocks a second watch meanwhile.
 */
#include "widgets/KeptOuterSize.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace tarvik {

namespace {

struct KeptSize {
    // Becomes null when the frame is destroyed, which onEvent checks before using it.
    wxWeakRef<wxTopLevelWindow> frame;
    GdkWindow* window = nullptr;
    Atom extents = None;
    wxSize had = wxDefaultSize;
    std::function<void()> then;
};

void putBack(wxTopLevelWindow* frame, wxSize asked, const std::function<void()>& then)
{
    // Tested again because this runs later than onEvent, and the state may have changed in
    // between.
    if (frame->IsMaximized() || frame->IsFullScreen())
        return;
    if (frame->GetSize() != asked)
        frame->SetSize(asked);
    if (then)
        then();
}

// Sees the window manager's report before the toolkit does, so the outer
// size is still the one asked for.
GdkFilterReturn onEvent(GdkXEvent* raw, GdkEvent*, gpointer data)
{
    auto* kept = static_cast<KeptSize*>(data);
    const auto* event = static_cast<const XEvent*>(raw);
    if (event->type != PropertyNotify || event->xproperty.atom != kept->extents ||
        event->xproperty.state != PropertyNewValue)
        return GDK_FILTER_CONTINUE;
    // The filter must go before kept, its data, is deleted below.
    gdk_window_remove_filter(kept->window, onEvent, kept);
    wxTopLevelWindow* frame = kept->frame.get();
    if (frame && frame->GetHandle())
        g_object_set_data(G_OBJECT(frame->GetHandle()), "nodlet-kept-size", nullptr);
    if (frame && !frame->IsMaximized() && !frame->IsFullScreen()) {
        // The size is read now but set later, after the toolkit has handled the report and perhaps
        // resized the window. A had with either side unset, such as 800 x -1, falls back to the
        // present size.
        const wxSize asked = kept->had.IsFullySpecified() ? kept->had : frame->GetSize();
        frame->CallAfter([frame, asked, then = std::move(kept->then)] { putBack(frame, asked, then); });
    }
    delete kept;
    return GDK_FILTER_CONTINUE;
}

void watch(GtkWidget* widget, KeptSize* kept)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window)) {
        delete kept;
        return;
    }
    kept->window = window;
    kept->extents = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(window), "_NET_FRAME_EXTENTS");
    gdk_window_add_filter(window, onEvent, kept);
}

void onRealize(GtkWidget* widget, gpointer data)
{
    // A widget can be realized again; without this, a second call could receive a kept that
    // onEvent has deleted.
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onRealize), data);
    watch(widget, static_cast<KeptSize*>(data));
}

} // namespace

void keepOuterSize(wxTopLevelWindow* frame, wxSize had, std::function<void()> then)
{
    GtkWidget* widget = frame ? frame->GetHandle() : nullptr;
    // One watch at a time: the first report after the call is the one that
    // counts.
    if (!widget || g_object_get_data(G_OBJECT(widget), "nodlet-kept-size"))
        return;
    // Only a non-null value matters here; onEvent clears it so that a later call can watch again.
    g_object_set_data(G_OBJECT(widget), "nodlet-kept-size", widget);
    auto* kept = new KeptSize;
    kept->frame = frame;
    kept->had = had;
    kept->then = std::move(then);
    if (gtk_widget_get_realized(widget))
        watch(widget, kept);
    else
        g_signal_connect(widget, "realize", G_CALLBACK(onRealize), kept);
}

} // namespace tarvik
