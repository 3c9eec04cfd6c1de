#pragma once
#include <string>

namespace tarvik {

class WindowHandle;

// What the core needs of the application's main window. The main window
// implements it and hands itself to the patch instance while it exists.
//
// Threads: GUI thread only.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The play toggle command (starts or stops processing of the instance).
    virtual void onPlayKey() = 0;
    // The close handler, run with a close event that allows a veto; answers
    // whether the window agreed to close.
    virtual bool onClose(bool canVeto) = 0;
    // The window as a parent for module windows.
    virtual WindowHandle* getWindowHandle() = 0;
    // The window's rectangle on the screen, stored with a saved patch.
    virtual void getScreenRect(int& x, int& y, int& width, int& height) = 0;

    // Application commands of the main dispatch queue.
    virtual void openFile(const std::string& path) = 0;
    virtual void importFile(const std::string& path) = 0;
    virtual void saveFile(const std::string& path, bool asCopy) = 0;
    virtual void togglePlay() = 0;
    virtual void checkOfflineCapable(bool offline) = 0;
};

} // namespace tarvik
