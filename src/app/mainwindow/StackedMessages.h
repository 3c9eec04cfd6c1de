#pragma once
#include <string>

class wxWindow;

namespace tarvik {

// What the application does once start-up is over: the user messages raised
// before the main window existed are shown, oldest first, each in its own
// alert, and then the tip of the day when "Application.showTips" is 1.
// GUI thread only.
struct StackedMessages {
    // Runs show once per process, 50 ms from now or, while a modal dialog
    // is up, once it has gone (checked every 50 ms).
    static void schedule(wxWindow* parent);
    static void show(wxWindow* parent);
    // True once show has returned: the start-up alerts are over.
    static bool shown();
    // The tip of the day from the tips file: without one, "Application.
    // showTips" becomes 0 and nothing is shown. Answers whether a tip
    // dialog was shown. The dialog runner is the toolkit's by default.
    static bool showTip(wxWindow* parent, const std::string& tipsPath);
};

} // namespace tarvik
