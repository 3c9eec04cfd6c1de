/*
 * Finds, watches, photographs and closes windows of other programs over an X connection.
 * openDisplay comes first, because it installs the error handler that lets the later calls survive
 * windows that vanish. viewableWindows then takes a fresh snapshot of windows and titles, and
 * waitFor and answerTipOfTheDay poll such snapshots until a window appears or goes. Nothing is
 * cached between calls, so a returned window id can already be stale when it is used.
 */
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace xdisplay {

namespace {

// A window may close between listing the tree and asking about it; such a
// request fails with BadWindow (or BadDrawable/BadMatch for images), which the
// calls report through their return values. Xlib's default handler would end
// the driver instead.
int ignoreVanishedWindows(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        return 0;
    // Other errors are printed but do not stop the driver either: returning lets Xlib carry on,
    // and the failed request shows only in its own result.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

} // namespace

// Takes the older WM_NAME first and asks for _NET_WM_NAME only when that is missing or empty. A
// window with neither, or one that has vanished, gives an empty string.
std::string titleOf(Display* display, Window window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name)
        title = name;
    if (name)
        XFree(name);
    if (title.empty()) {
        Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so 1024 reads at most 4096 bytes of title. A property of
        // another type comes back with count 0 and leaves the title empty.
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    return title;
}

namespace {

// A window manager puts the program's windows into frames of its own and
// lists them, bottom to top, on the root window.
std::vector<Window> managedWindows(Display* display)
{
    std::vector<Window> out;
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data) {
        // Xlib hands out format 32 items as unsigned long, even where that is 8 bytes wide: three
        // windows then fill 24 bytes. Reading them as 32-bit integers would split the ids.
        if (type == XA_WINDOW && format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return out;
}

} // namespace

bool hasWindowManager(Display* display)
{
    // The manager names itself on the root window, then lists what it
    // supports (which the toolkit reads before it shows a window).
    auto onRoot = [display](const char* name, Atom type) {
        Atom type_;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        // One item is enough to prove the property is there. Asking for the exact type makes a
        // property of another type count as absent, since its count is 0.
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False),
                                              0, 1, False, type, &type_, &format, &count, &after, &data) == Success &&
                           data && count >= 1;
        if (data)
            XFree(data);
        return found;
    };
    return onRoot("_NET_SUPPORTING_WM_CHECK", XA_WINDOW) && onRoot("_NET_SUPPORTED", XA_ATOM);
}

// Lists windows bottom to top. Without a manager's list it falls back to the root's direct
// children, which are the program's own top-level windows when nothing frames them. Untitled
// windows are kept with an empty title.
std::vector<Found> viewableWindows(Display* display)
{
    std::vector<Found> out;
    std::vector<Window> windows = managedWindows(display);
    if (windows.empty()) {
        Window root = DefaultRootWindow(display), parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return out;
        windows.assign(children, children + count);
        if (children)
            XFree(children);
    }
    for (Window window : windows) {
        XWindowAttributes attributes;
        // The attributes call fails for a window closed since the listing, which drops it here.
        // IsViewable also requires mapped ancestors, so a window inside an unmapped frame is left
        // out.
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            out.push_back({window, titleOf(display, window)});
    }
    return out;
}

// Returns the lowest matching window in the stacking order, or 0 once the time is up. The deadline
// is tested before a look, so zero seconds returns 0 without looking at all.
Window waitFor(Display* display, const std::function<bool(const Found&)>& pred, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (const Found& f : viewableWindows(display))
            if (pred(f))
                return f.window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

bool savePng(Display* display, Window window, const std::string& path)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    int x = 0, y = 0;
    Window child;
    Window root = DefaultRootWindow(display);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    // The pixels come from the root, so whatever overlaps the window is in the picture too. A
    // rectangle reaching beyond the screen fails with BadMatch, and the null image ends the call
    // before a file is created.
    XImage* image = XGetImage(display, root, x, y, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order matters: png_jmpbuf needs a live png struct, so the pointers are tested before
    // setjmp, which gives 0 on this first pass.
    bool ok = file && png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, unsigned(image->width), unsigned(image->height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<unsigned char> row(size_t(image->width) * 3);
        for (int r = 0; r < image->height; ++r) {
            for (int c = 0; c < image->width; ++c) {
                // Expects red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x3060a0
                // becomes the bytes 48, 96, 160.
                unsigned long pixel = XGetPixel(image, c, r);
                row[size_t(c) * 3] = (pixel >> 16) & 0xFF;
                row[size_t(c) * 3 + 1] = (pixel >> 8) & 0xFF;
                row[size_t(c) * 3 + 2] = pixel & 0xFF;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file)
        std::fclose(file);
    XDestroyImage(image);
    return ok;
}

// Asks the window's program to close it, as a title bar button does, and returns at once. The
// program may refuse or take its time, so callers must watch the window list for the result.
void requestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// True only when the tip appeared within the given seconds and then went away. A picture that
// could not be saved does not change the result.
bool answerTipOfTheDay(Display* display, double seconds, const std::string& pngPath)
{
    auto isTip = [](const Found& f) { return f.title == kTipOfTheDayTitle; };
    const Window tip = waitFor(display, isTip, seconds);
    if (!tip)
        return false;
    // Drawn in full before the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!pngPath.empty())
        savePng(display, tip, pngPath);
    requestClose(display, tip);
    auto stillUp = [&] {
        for (const Found& f : viewableWindows(display))
            if (f.window == tip)
                return true;
        return false;
    };
    // Allows 100 looks 100 ms apart, about 10 seconds, for the window to go.
    for (int i = 0; i < 100 && stillUp(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !stillUp();
}

Display* openDisplay()
{
    // The handler is process-wide and is set before connecting. The loop then retries for about 10
    // seconds, so a display server still starting up is waited for; null means it never answered.
    XSetErrorHandler(ignoreVanishedWindows);
    Display* display = nullptr;
    for (int i = 0; i < 100 && !display; ++i) {
        display = XOpenDisplay(nullptr);
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return display;
}

// Gives 0 when the property is missing or itself holds no window, so callers cannot tell these
// apart.
Window activeWindow(Display* display)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
        if (count == 1 && format == 32)
            active = Window(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return active;
}

} // namespace xdisplay
