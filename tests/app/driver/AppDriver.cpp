// Drives a running application on the virtual display from outside, as a
// user's desktop would: finds its top-level windows by title, saves what they
// show as PNG files and asks a window to close (WM_DELETE_WINDOW).
//
//   nodlet_app_driver <title prefix> <alert title> <screenshot folder> <name>
//
// Waits for a window whose title starts with the prefix; saves an alert
// titled exactly <alert title> when one shows and waits for it to go; then
// saves the window as <folder>/<name>.png and sends it a close request.
// Exit status 0 when all of that happened.
//
//   nodlet_app_driver --answer-alert <alert title> <screenshot folder> <name>
//
// Waits for an alert titled exactly <alert title> alone (the program stops
// before its main window), saves it as <folder>/<name>-alert.png and closes it
// as a user would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Found {
    Window window = 0;
    std::string title;
};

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
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    return title;
}

std::vector<Found> viewableWindows(Display* display)
{
    std::vector<Found> out;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            out.push_back({children[i], titleOf(display, children[i])});
    }
    if (children)
        XFree(children);
    return out;
}

template <class Pred>
Window waitFor(Display* display, Pred pred, double seconds)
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
    XImage* image = XGetImage(display, root, x, y, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = file && png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, unsigned(image->width), unsigned(image->height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<unsigned char> row(size_t(image->width) * 3);
        for (int r = 0; r < image->height; ++r) {
            for (int c = 0; c < image->width; ++c) {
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

void requestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

Display* openDisplay()
{
    Display* display = nullptr;
    for (int i = 0; i < 100 && !display; ++i) {
        display = XOpenDisplay(nullptr);
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display)
        std::fprintf(stderr, "no display\n");
    return display;
}

int answerAlert(const std::string& alertTitle, const std::string& folder, const std::string& name)
{
    Display* display = openDisplay();
    if (!display)
        return 1;
    Window alert = waitFor(display, [&](const Found& f) { return f.title == alertTitle; }, 60);
    if (!alert) {
        std::fprintf(stderr, "no alert titled %s\n", alertTitle.c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool saved = savePng(display, alert, folder + "/" + name + "-alert.png");
    requestClose(display, alert);
    XCloseDisplay(display);
    return saved ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--answer-alert") == 0)
        return answerAlert(argv[2], argv[3], argv[4]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <title prefix> <alert title> <folder> <name>\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1], alertTitle = argv[2], folder = argv[3], name = argv[4];
    Display* display = openDisplay();
    if (!display)
        return 1;
    Window main = waitFor(display, [&](const Found& f) { return f.title.rfind(prefix, 0) == 0; }, 90);
    if (!main) {
        std::fprintf(stderr, "no window titled %s...\n", prefix.c_str());
        return 1;
    }
    // Messages given during start-up show once the window is up.
    Window alert = waitFor(display, [&](const Found& f) { return f.title == alertTitle; }, 3);
    if (alert) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        savePng(display, alert, folder + "/" + name + "-message.png");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitFor(display, [&](const Found& f) { return f.title == alertTitle; }, 0.2) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The canvas draws its first frames.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (!savePng(display, main, folder + "/" + name + ".png")) {
        std::fprintf(stderr, "screenshot failed\n");
        return 1;
    }
    requestClose(display, main);
    XCloseDisplay(display);
    return 0;
}
