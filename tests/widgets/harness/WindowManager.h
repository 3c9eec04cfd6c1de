#pragma once

#include <string>

#include <sys/types.h>

namespace tarvik::test {

// A window manager (openbox, with the package's configuration) on the
// test's display for the lifetime of the object: the toolkit then shows,
// hides and sizes windows as on a desktop, which a bare display never
// exercises. running() is false when none could be started.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return running_; }

private:
    std::string folder_;
    pid_t pid_ = -1;
    bool running_ = false;
};

} // namespace tarvik::test
