// Drives a running application on the virtual display from outside, as a
// user's desktop would: finds its top-level windows by title, saves what they
// show as PNG files and asks a window to close (WM_DELETE_WINDOW).
//
//   nodlet_app_driver <title prefix> <alert title> <screenshot folder> <name>
//
// Waits for a window whose title starts with the prefix; saves an alert
// titled exactly <alert title> when one shows and waits for it to go; saves
// the tip of the day when one shows as <folder>/<name>-tip.png and closes
// it; then saves the window as <folder>/<name>.png and sends it a close
// request. Exit status 0 when all of that happened.
//
//   nodlet_app_driver --answer-alert <alert title> <screenshot folder> <name>
//
// Waits for an alert titled exactly <alert title> alone (the program stops
// before its main window), saves it as <folder>/<name>-alert.png and closes it
// as a user would.
//
//   nodlet_app_driver --watch-alert <alert title> <screenshot folder> <name>
//
// Waits up to 15 s for an alert titled exactly <alert title>, saves the
// topmost such alert as <folder>/<name>-alert.png and prints how many seconds
// passed until that alert was gone (at most 20). Exit status 0 when one
// showed.
//
//   nodlet_app_driver --close <title prefix>
//
// Sends a close request to the window whose title starts with the prefix, as
// the window manager's close button does, whatever else is up.
//
//   nodlet_app_driver --titles <title prefix> [<screenshot path>]
//
// Waits up to 20 s for the window whose title starts with the prefix,
// closing the tip of the day as a user would, and prints the titles of the
// viewable top-level windows, bottom to top, one a line; saves the screen
// as a PNG file when a path is given.
//
//   nodlet_app_driver --wait-window-manager
//
// Waits up to 20 s until a window manager has taken over the display.
//
//   nodlet_app_driver --place <title prefix> [tip|size]
//
// Waits for the window whose title starts with the prefix (and with "tip"
// for the tip of the day), lets it settle for three seconds, prints the
// place of its frame on the screen ("x y", the window manager's
// decorations included, as the program stores it; with "size", "x y w h";
// then the tip's on a line of its own), closes the tip and sends the
// window a close request.
//
//   nodlet_app_driver --unmaximize <title prefix> <screenshot path>
//
// Waits for the window whose title starts with the prefix to come up
// maximized, lets it settle for five seconds, un-maximizes it as the title bar's button
// does (a _NET_WM_STATE request to the window manager), lets it settle
// again, saves the screen and prints where its frame stands and its size
// ("x y w h", the decorations included); then sends it a close request.
// Exit status 0 when the window came up maximized.
//
//   nodlet_app_driver --in-front <title prefix> <alert title> <screenshot folder> <name> <title>...
//
// Waits for the window whose title starts with the prefix and the windows
// titled exactly <title>, closing alerts titled <alert title> and the tip
// of the day as a user clicks them away, until every <title> window is stacked above the first
// one and stays so for a second; saves the screen as <folder>/<name>.png.
// Exit status 0 when that happened within 20 s; else prints the order.
#include "XDisplay.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace xdisplay;

namespace {

int answerAlert(const std::string& alertTitle, const std::string& folder, const std::string& name)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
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

int watchAlert(const std::string& alertTitle, const std::string& folder, const std::string& name)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto titled = [&](const Found& f) { return f.title == alertTitle; };
    Window alert = waitFor(display, titled, 15);
    if (!alert) {
        std::fprintf(stderr, "no alert titled %s\n", alertTitle.c_str());
        return 1;
    }
    const auto shown = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The topmost of them (the list goes bottom to top): one may have come
    // above a message that was up already.
    for (const Found& f : viewableWindows(display))
        if (titled(f))
            alert = f.window;
    savePng(display, alert, folder + "/" + name + "-alert.png");
    // That alert itself: a start-up message below it may stay up longer.
    auto stillUp = [&] {
        for (const Found& f : viewableWindows(display))
            if (f.window == alert)
                return true;
        return false;
    };
    while (stillUp() && std::chrono::steady_clock::now() - shown < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("%.1f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count());
    XCloseDisplay(display);
    return 0;
}

int closeWindow(const std::string& prefix)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Window window = waitFor(display, [&](const Found& f) { return f.title.rfind(prefix, 0) == 0; }, 10);
    if (!window) {
        std::fprintf(stderr, "no window titled %s...\n", prefix.c_str());
        return 1;
    }
    requestClose(display, window);
    XCloseDisplay(display);
    return 0;
}

// Where the window's frame stands on the screen and its size: the window
// manager's decorations included, as the program stores a place.
struct FrameRect {
    long x = 0, y = 0, w = 0, h = 0;
};

FrameRect frameRect(Display* display, Window window)
{
    int x = 0, y = 0;
    Window child, root;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    int wx = 0, wy = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &wx, &wy, &width, &height, &border, &depth);
    // Left, right, top, bottom.
    long extents[4] = {};
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
        for (unsigned long i = 0; i < count && i < 4; ++i)
            extents[i] = reinterpret_cast<long*>(data)[i];
        XFree(data);
    }
    return {x - extents[0], y - extents[2], long(width) + extents[0] + extents[1],
            long(height) + extents[2] + extents[3]};
}

std::pair<long, long> framePlace(Display* display, Window window)
{
    const FrameRect rect = frameRect(display, window);
    return {rect.x, rect.y};
}

int printPlace(const std::string& prefix, bool tip, bool size)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Window window = waitFor(display, [&](const Found& f) { return f.title.rfind(prefix, 0) == 0; }, 90);
    if (!window) {
        std::fprintf(stderr, "no window titled %s...\n", prefix.c_str());
        return 1;
    }
    Window tipWindow = 0;
    if (tip) {
        tipWindow = waitFor(display, [](const Found& f) { return f.title == kTipOfTheDayTitle; }, 20);
        if (!tipWindow)
            std::fprintf(stderr, "no tip of the day\n");
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const FrameRect rect = frameRect(display, window);
    if (size)
        std::printf("%ld %ld %ld %ld\n", rect.x, rect.y, rect.w, rect.h);
    else
        std::printf("%ld %ld\n", rect.x, rect.y);
    if (tipWindow) {
        const auto [tx, ty] = framePlace(display, tipWindow);
        std::printf("%ld %ld\n", tx, ty);
        requestClose(display, tipWindow);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::fflush(stdout);
    requestClose(display, window);
    XCloseDisplay(display);
    return !tip || tipWindow ? 0 : 1;
}

bool isMaximized(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    bool maximized = false;
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success && data) {
        for (unsigned long i = 0; i < count; ++i)
            maximized = maximized || reinterpret_cast<Atom*>(data)[i] == horizontal;
        XFree(data);
    }
    return maximized;
}

int unmaximize(const std::string& prefix, const std::string& png)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Window window = waitFor(display, [&](const Found& f) { return f.title.rfind(prefix, 0) == 0; }, 90);
    for (int i = 0; window && i < 100 && !isMaximized(display, window); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!window || !isMaximized(display, window)) {
        std::fprintf(stderr, "no maximized window titled %s...\n", prefix.c_str());
        return 1;
    }
    // Past the first seconds, in which the program still puts a misplaced
    // window back.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0; // remove
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[3] = 2; // from the user's desktop
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    savePng(display, DefaultRootWindow(display), png);
    const FrameRect rect = frameRect(display, window);
    std::printf("%ld %ld %ld %ld\n", rect.x, rect.y, rect.w, rect.h);
    std::fflush(stdout);
    requestClose(display, window);
    XCloseDisplay(display);
    return 0;
}

int printTitles(const std::string& prefix, const std::string& png)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Window window = waitFor(display, [&](const Found& f) { return f.title.rfind(prefix, 0) == 0; }, 20);
    if (!window) {
        std::fprintf(stderr, "no window titled %s...\n", prefix.c_str());
        return 1;
    }
    answerTipOfTheDay(display, 1, "");
    for (const Found& f : viewableWindows(display))
        std::printf("%s\n", f.title.c_str());
    const bool saved = png.empty() || savePng(display, DefaultRootWindow(display), png);
    XCloseDisplay(display);
    return saved ? 0 : 1;
}

int waitWindowManager()
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool found = hasWindowManager(display);
    while (!found && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = hasWindowManager(display);
    }
    XCloseDisplay(display);
    if (!found)
        std::fprintf(stderr, "no window manager\n");
    return found ? 0 : 1;
}

// The windows above the main window, or an empty text when some are not:
// then the order seen, bottom to top.
std::string notInFront(const std::vector<Found>& stack, const std::string& prefix,
                       const std::vector<std::string>& titles)
{
    int mainAt = -1;
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].title.rfind(prefix, 0) == 0)
            mainAt = int(i);
    bool inFront = mainAt >= 0;
    for (const std::string& title : titles) {
        bool above = false;
        for (size_t i = 0; i < stack.size(); ++i)
            if (stack[i].title == title && int(i) > mainAt)
                above = true;
        inFront = inFront && above;
    }
    if (inFront)
        return {};
    std::string order;
    for (const Found& f : stack)
        order += "\"" + f.title + "\" ";
    return order.empty() ? std::string("(no window)") : order;
}

int inFront(const std::string& prefix, const std::string& alertTitle, const std::string& folder,
            const std::string& name, const std::vector<std::string>& titles)
{
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int steady = 0;
    std::string order;
    while (steady < 10 && std::chrono::steady_clock::now() < end) {
        const std::vector<Found> stack = viewableWindows(display);
        bool alert = false;
        for (const Found& f : stack)
            if (f.title == alertTitle || f.title == kTipOfTheDayTitle) {
                requestClose(display, f.window);
                alert = true;
            }
        order = alert ? std::string("(an alert is up)") : notInFront(stack, prefix, titles);
        steady = order.empty() ? steady + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool saved = savePng(display, DefaultRootWindow(display), folder + "/" + name + ".png");
    XCloseDisplay(display);
    if (steady < 10) {
        std::fprintf(stderr, "not in front of the main window; bottom to top: %s\n", order.c_str());
        return 1;
    }
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--wait-window-manager") == 0)
        return waitWindowManager();
    if (argc >= 7 && std::strcmp(argv[1], "--in-front") == 0)
        return inFront(argv[2], argv[3], argv[4], argv[5], std::vector<std::string>(argv + 6, argv + argc));
    if (argc == 5 && std::strcmp(argv[1], "--answer-alert") == 0)
        return answerAlert(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--watch-alert") == 0)
        return watchAlert(argv[2], argv[3], argv[4]);
    if ((argc == 3 || (argc == 4 && (std::strcmp(argv[3], "tip") == 0 || std::strcmp(argv[3], "size") == 0))) &&
        std::strcmp(argv[1], "--place") == 0)
        return printPlace(argv[2], argc == 4 && std::strcmp(argv[3], "tip") == 0,
                          argc == 4 && std::strcmp(argv[3], "size") == 0);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--titles") == 0)
        return printTitles(argv[2], argc == 4 ? argv[3] : "");
    if (argc == 4 && std::strcmp(argv[1], "--unmaximize") == 0)
        return unmaximize(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--close") == 0)
        return closeWindow(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <title prefix> <alert title> <folder> <name>\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1], alertTitle = argv[2], folder = argv[3], name = argv[4];
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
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
    // Then the tip of the day, closed as a user would.
    answerTipOfTheDay(display, 5, folder + "/" + name + "-tip.png");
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
