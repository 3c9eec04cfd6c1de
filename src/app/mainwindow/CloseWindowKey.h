#pragma once
#include <functional>

class wxTopLevelWindow;

namespace tarvik {

// Close Window's key (Ctrl+W) in every window of the program, not only in
// the main window, whose menu bar carries it: in a tool, module or
// plug-in window it closes that window as its close box does. Modal
// dialogs keep the key. Installed while it lives.
//
// GUI thread only.
class CloseWindowKey {
public:
    // mainWindow: the window whose menu bar handles the key itself.
    explicit CloseWindowKey(std::function<wxTopLevelWindow*()> mainWindow);
    ~CloseWindowKey();
    CloseWindowKey(const CloseWindowKey&) = delete;
    CloseWindowKey& operator=(const CloseWindowKey&) = delete;

private:
    class Filter;
    Filter* filter_;
};

} // namespace tarvik
