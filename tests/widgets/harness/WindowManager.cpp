/*
 * Runs openbox as a child process on the test's X display, for tests that need managed windows.
 * The constructor gives it a fresh configuration folder and pumps events until the root window
 * shows that it has taken charge; the destructor ends it and removes the folder.
 */
#include "widgets/harness/WindowManager.h"

#include "widgets/harness/GuiTest.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvik::test {

namespace {

// The manager names itself on the root window, then lists what it supports
// (which the toolkit reads before it shows a window).
bool managed(Display* display)
{
    // Only presence matters, so one item is asked for. A property of another type yields no items
    // and counts as absent.
    auto onRoot = [display](const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False),
                                              0, 1, False, type, &actual, &format, &count, &after, &data) == Success &&
                           data && count >= 1;
        if (data)
            XFree(data);
        return found;
    };
    return onRoot("_NET_SUPPORTING_WM_CHECK", XA_WINDOW) && onRoot("_NET_SUPPORTED", XA_ATOM);
}

} // namespace

WindowManager::WindowManager()
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk))
        return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    // The package's configuration, never a user's.
    char folder[] = "/tmp/nodlet-wm-XXXXXX";
    // mkdtemp writes the chosen name into the array itself.
    if (!mkdtemp(folder))
        return;
    folder_ = folder;
    const std::string config = std::string("XDG_CONFIG_HOME=") + folder;
    std::string displayName = std::string("DISPLAY=") + DisplayString(display);
    char* args[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    // This is the child's whole environment; nothing else of the test's own is passed on.
    char* env[] = {const_cast<char*>(config.c_str()), displayName.data(), nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, args, env) != 0) {
        // The destructor signals only a positive pid.
        pid_ = -1;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The last answer stays in running_, also when the 20 seconds run out.
    while (!(running_ = managed(display)) && std::chrono::steady_clock::now() < end)
        GuiTest::pump(50);
}

WindowManager::~WindowManager()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child and makes sure it is gone before its folder is removed.
        waitpid(pid_, &status, 0);
        // The windows it let go of settle on the bare display.
        GuiTest::pump(200);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

} // namespace tarvik::test
