// Answers the program's questions on the virtual display as a user does,
// with the keyboard (synthesized through the X test extension), one step
// after the other:
//
//   nodlet_answer_driver <screenshot folder> <name> <step>...
//
//   yes:<title>           the next window titled exactly <title> (a question)
//                         is saved as <folder>/<name>-<n>.png and answered
//                         with Return, its default button (Yes)
//   file:<title>:<path>   the file dialog titled exactly <title>: the path is
//                         typed into its location field (Ctrl+L), the dialog
//                         saved as <folder>/<name>-<n>.png and confirmed with
//                         Return
//   window:<title prefix> the window is saved as <folder>/<name>-<n>.png
//   dismiss:<title>       closes the notices titled exactly <title> and the
//                         tip of the day as a user clicks them away, until
//                         none has come for 3 s
//   close:<title prefix>  sends the window a close request, as its title
//                         bar's close button does
//   front:<title>         the next window titled exactly <title> (a
//                         question) must stand above every other window and
//                         have the focus; it is saved as
//                         <folder>/<name>-<n>.png and answered with Escape
//                         (Cancel)
//
// Each step waits up to 60 s for its window and, for the first two, until
// the window has gone. Exit status 0 when every step happened; otherwise the
// step that failed is named on standard error, with the windows shown.
#include "XDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

using namespace xdisplay;

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void key(Display* display, KeySym symbol, std::initializer_list<KeySym> modifiers = {})
{
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), False, CurrentTime);
    XFlush(display);
    sleepMs(40);
}

void type(Display* display, const std::string& text)
{
    for (char c : text) {
        KeySym symbol = NoSymbol;
        switch (c) {
        case '/': symbol = XK_slash; break;
        case '.': symbol = XK_period; break;
        case '-': symbol = XK_minus; break;
        case '_': symbol = XK_underscore; break;
        case ' ': symbol = XK_space; break;
        default: symbol = XStringToKeysym(std::string(1, c).c_str()); break;
        }
        const KeyCode code = XKeysymToKeycode(display, symbol);
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        if (shifted)
            key(display, symbol, {XK_Shift_L});
        else
            key(display, symbol);
    }
}

void listWindows(Display* display)
{
    for (const Found& f : viewableWindows(display))
        std::fprintf(stderr, "window: %s\n", f.title.c_str());
}

bool waitGone(Display* display, Window window)
{
    for (int i = 0; i < 200; ++i) {
        if (!waitFor(display, [&](const Found& f) { return f.window == window; }, 0.05))
            return true;
        sleepMs(50);
    }
    return false;
}

bool dismiss(Display* display, const std::string& title)
{
    for (int shown = 0; shown < 8; ++shown) {
        const Window notice = waitFor(display, [&](const Found& f) { return f.title == title; }, 3);
        if (!notice) {
            if (answerTipOfTheDay(display, 0.5, ""))
                continue;
            return true;
        }
        sleepMs(300);
        requestClose(display, notice);
        if (!waitGone(display, notice))
            return false;
    }
    return true;
}

// The question stands above the others and has the focus, and stays so.
bool inFront(Display* display, Window question)
{
    for (int seen = 0; seen < 10; ++seen) {
        const std::vector<Found> stack = viewableWindows(display);
        if (stack.empty() || stack.back().window != question || activeWindow(display) != question) {
            std::fprintf(stderr, "the question is not in front with the focus; bottom to top:");
            for (const Found& f : stack)
                std::fprintf(stderr, " \"%s\"%s", f.title.c_str(), f.window == activeWindow(display) ? " (active)" : "");
            std::fprintf(stderr, "\n");
            return false;
        }
        sleepMs(100);
    }
    return true;
}

bool step(Display* display, const std::string& what, const std::string& shot)
{
    const size_t colon = what.find(':');
    const std::string kind = what.substr(0, colon);
    std::string title = colon == std::string::npos ? std::string() : what.substr(colon + 1);
    std::string path;
    if (kind == "file") {
        const size_t last = title.rfind(':');
        path = title.substr(last + 1);
        title.erase(last);
    }
    if (kind == "dismiss")
        return dismiss(display, title);
    if (kind == "close") {
        const Window window = waitFor(display, [&](const Found& f) { return f.title.rfind(title, 0) == 0; }, 60);
        if (window)
            requestClose(display, window);
        return window != 0;
    }
    const Window window = waitFor(
        display,
        [&](const Found& f) { return kind == "window" ? f.title.rfind(title, 0) == 0 : f.title == title; }, 60);
    if (!window) {
        std::fprintf(stderr, "step %s: no window titled \"%s\"\n", what.c_str(), title.c_str());
        listWindows(display);
        return false;
    }
    sleepMs(800);
    if (kind == "window")
        return savePng(display, window, shot);
    if (kind == "front") {
        const bool front = inFront(display, window);
        savePng(display, DefaultRootWindow(display), shot);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XFlush(display);
        sleepMs(200);
        key(display, XK_Escape);
        return waitGone(display, window) && front;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    sleepMs(200);
    if (kind == "file") {
        key(display, XK_l, {XK_Control_L});
        sleepMs(300);
        type(display, path);
        sleepMs(500);
    }
    savePng(display, window, shot);
    key(display, XK_Return);
    if (!waitGone(display, window)) {
        std::fprintf(stderr, "step %s: the window stays\n", what.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <screenshot folder> <name> <step>...\n", argv[0]);
        return 2;
    }
    Display* display = openDisplay();
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int status = 0;
    for (int i = 3; i < argc && status == 0; ++i)
        if (!step(display, argv[i], std::string(argv[1]) + "/" + argv[2] + "-" + std::to_string(i - 2) + ".png"))
            status = 1;
    XCloseDisplay(display);
    return status;
}
