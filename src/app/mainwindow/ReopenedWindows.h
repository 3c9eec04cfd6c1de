#pragma once
#include <string>
#include <vector>

namespace tarvik {

// Which of the module windows a patch opens as it loads are raised over the
// main window, and when. Windows opened before the main window is on screen
// come up behind it (a window manager maps it after them, and its first
// focus raises it), so they are kept, by module UID, and raised once it is
// up. The alerts of start-up come first: a window manager raises the main
// window with each, and one up stays in front; the windows wait for them.
// Windows opened while the main window is up come in front by themselves
// and are not kept.
//
// GUI thread only.
class ReopenedWindows {
public:
    // The patch opened the windows of these modules.
    void opened(const std::vector<std::string>& uids);
    // The main window went on screen, or off it.
    void mainWindowShown(bool shown) { mainOnScreen_ = shown; }
    // The modules whose windows are to be raised now, each once, in the
    // order opened; alertsOver is false while the start-up alerts are to
    // come or a modal dialog runs.
    std::vector<std::string> due(bool alertsOver);

private:
    bool mainOnScreen_ = false;
    std::vector<std::string> waiting_;
};

} // namespace tarvik
