// A second program on the same display: waits for the application's main
// window and its tool windows, opens a window of its own, and then, a few
// times over, lets the application become active and clicks into its own
// window as a user switching programs does. The click must leave this
// window active: the application, resigning, must not take the activation
// back. Needs a window manager.
//
//   nodlet_other_program <title prefix> <alert title> <screenshot folder> <name> <tool title>...
//
// Closes alerts titled <alert title> and the tip of the day on the way.
// Saves the screen as <folder>/<name>.png at the end. Exit status 0 when
// every click kept this window active for two seconds; else prints which
// window took the activation and when.
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace xdisplay;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kOwnTitle = "Other Program";

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What a pager or task bar sends to switch to a window.
void requestActivation(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool waitActive(Display* display, const std::function<bool(Window)>& pred, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (pred(activeWindow(display)))
            return true;
        sleepMs(20);
    }
    return pred(activeWindow(display));
}

// Closes alerts titled alertTitle and the tip of the day until none has
// stood for a second; true when the program's windows are up then.
bool clearAlerts(Display* display, const std::string& prefix, const std::string& alertTitle,
                 const std::vector<std::string>& tools, Window& main, std::vector<Window>& toolWindows)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    int steady = 0;
    while (steady < 10 && Clock::now() < end) {
        main = 0;
        toolWindows.assign(tools.size(), 0);
        bool alert = false;
        for (const Found& f : viewableWindows(display)) {
            if (f.title == alertTitle || f.title == kTipOfTheDayTitle) {
                requestClose(display, f.window);
                alert = true;
            }
            if (f.title.rfind(prefix, 0) == 0)
                main = f.window;
            for (size_t i = 0; i < tools.size(); ++i)
                if (f.title == tools[i])
                    toolWindows[i] = f.window;
        }
        bool all = main && !alert;
        for (Window w : toolWindows)
            all = all && w;
        steady = all ? steady + 1 : 0;
        sleepMs(100);
    }
    return steady >= 10;
}

// The active windows in turn over the time, from the window manager's
// announcements on the root window.
std::vector<Window> followActivation(Display* display, int ms)
{
    std::vector<Window> seen{activeWindow(display)};
    const Atom netActive = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == netActive) {
                const Window active = activeWindow(display);
                if (active != seen.back())
                    seen.push_back(active);
            }
        }
        sleepMs(5);
    }
    return seen;
}

// Stays above the normal windows so that a click at its middle always
// lands on it, whatever the application raises.
Window openOwnWindow(Display* display)
{
    const int screen = DefaultScreen(display);
    const int width = 320, height = 200;
    const int x = DisplayWidth(display, screen) - width - 40, y = DisplayHeight(display, screen) - height - 60;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x3060a0;
    attributes.event_mask = FocusChangeMask | StructureNotifyMask;
    Window own = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, own, kOwnTitle);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, own, &hints);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, own, &wmHints);
    Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display, own, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&above), 1);
    XMapWindow(display, own);
    XFlush(display);
    return waitFor(display, [own](const Found& f) { return f.window == own; }, 10) ? own : 0;
}

void clickInto(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

std::string describe(Display* display, Window window)
{
    return window ? "\"" + titleOf(display, window) + "\"" : std::string("no window");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <title prefix> <alert title> <folder> <name> <tool title>...\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1], alertTitle = argv[2], folder = argv[3], name = argv[4];
    const std::vector<std::string> tools(argv + 5, argv + argc);
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int failures = 0;
    Window main = 0;
    std::vector<Window> toolWindows;
    if (!clearAlerts(display, prefix, alertTitle, tools, main, toolWindows)) {
        std::fprintf(stderr, "the program's windows did not come up\n");
        return 1;
    }
    const Window own = openOwnWindow(display);
    if (!own) {
        std::fprintf(stderr, "the window manager did not take this program's window\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    auto programs = [&](Window w) {
        if (w == main)
            return true;
        for (Window tool : toolWindows)
            if (w == tool)
                return true;
        return false;
    };
    for (int round = 0; round < 3; ++round) {
        // Messages the program gives meanwhile are clicked away first.
        if (!clearAlerts(display, prefix, alertTitle, tools, main, toolWindows)) {
            std::fprintf(stderr, "round %d: the program's windows went\n", round);
            ++failures;
            break;
        }
        requestActivation(display, round % 2 ? main : toolWindows.front());
        if (!waitActive(display, programs, 5000)) {
            std::fprintf(stderr, "round %d: the program did not become active (active: %s)\n", round,
                         describe(display, activeWindow(display)).c_str());
            ++failures;
            continue;
        }
        // Its windows have settled at their floating level.
        sleepMs(500);
        followActivation(display, 0);
        clickInto(display, own);
        const std::vector<Window> seen = followActivation(display, 2000);
        if (seen.back() != own) {
            std::string order;
            for (Window w : seen)
                order += describe(display, w) + " ";
            std::fprintf(stderr, "round %d: the click left %s active; active in turn: %s\n", round,
                         describe(display, seen.back()).c_str(), order.c_str());
            ++failures;
        }
    }
    savePng(display, DefaultRootWindow(display), folder + "/" + name + ".png");
    XCloseDisplay(display);
    return failures ? 1 : 0;
}
