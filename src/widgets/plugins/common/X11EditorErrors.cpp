/*
 * Keeps one process-wide X error handler in place and sorts each error by the connection it came
 * from. install records the toolkit's display and the handler it displaces, onXError reads both,
 * and reassert swaps the handler back in without touching that record. The shared values are
 * atomic because the handler can run on another thread than the one that installs it.
 */
#include "widgets/plugins/common/X11EditorErrors.h"

#include "util/Log.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <atomic>

namespace tarvik {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

std::atomic<Display*> toolkitDisplay{nullptr};
std::atomic<Handler> toolkitHandler{nullptr};
std::atomic<int> logged{0};
bool installed = false;

int onXError(Display* display, XErrorEvent* error)
{
    if (display == toolkitDisplay.load(std::memory_order_acquire)) {
        if (Handler next = toolkitHandler.load(std::memory_order_acquire))
            return next(display, error);
        return 0;
    }
    // One byte held back from a zeroed buffer keeps the text terminated even when it is cut.
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    Log::error("plug-in editor: X error \"%s\" (request %d.%d, resource 0x%lx) ignored", text,
               static_cast<int>(error->request_code), static_cast<int>(error->minor_code),
               static_cast<unsigned long>(error->resourceid));
    logged.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

} // namespace

void X11EditorErrors::install()
{
    if (installed) {
        reassert();
        return;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    toolkitDisplay.store(gdk_x11_display_get_xdisplay(display), std::memory_order_release);
    const Handler previous = XSetErrorHandler(onXError);
    // Storing our own handler as the next one would make onXError call itself without end.
    if (previous != onXError)
        toolkitHandler.store(previous, std::memory_order_release);
    installed = true;
}

void X11EditorErrors::reassert()
{
    if (!installed)
        return;
    const Handler current = XSetErrorHandler(onXError);
    if (current != onXError && current)
        Log::info("plug-in editor: a plug-in replaced the X error handler; ours is back");
}

int X11EditorErrors::loggedErrors()
{
    return logged.load(std::memory_order_relaxed);
}

} // namespace tarvik
