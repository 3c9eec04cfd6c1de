#pragma once
// What the drivers of the application need of the X display: its top-level
// windows by title, their pictures as PNG files, and a close request as a
// desktop sends it.
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace xdisplay {

struct Found {
    Window window = 0;
    std::string title;
};

std::string titleOf(Display* display, Window window);
// The program's top-level windows, bottom to top (the window manager's
// list when one runs, else the root's children).
std::vector<Found> viewableWindows(Display* display);
// Whether a window manager has taken over the display (and lists windows).
bool hasWindowManager(Display* display);
// The first viewable window that pred accepts within the time, else 0.
Window waitFor(Display* display, const std::function<bool(const Found&)>& pred, double seconds);
bool savePng(Display* display, Window window, const std::string& path);
void requestClose(Display* display, Window window);
// The window the window manager says is active (_NET_ACTIVE_WINDOW), or 0.
Window activeWindow(Display* display);
// The title of the tip of the day the program shows after start-up.
inline constexpr const char* kTipOfTheDayTitle = "Tip of the Day";
// Waits up to the time for the tip of the day, saves it as a PNG (unless
// the path is empty) and closes it as a user closes it, its "Show tips at
// startup" box left as it is. True when one showed and went.
bool answerTipOfTheDay(Display* display, double seconds, const std::string& pngPath);
// Opens the display, retrying for up to ten seconds; null when none.
Display* openDisplay();

} // namespace xdisplay
