#include "platform/keys/KeyPoster.h"

#include "modules/param/keys/KeySender.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace tarvik;

namespace {

// A plain X client with a focused window of its own that records the key
// events it receives, as the application in front would.
class RecordingXClient {
public:
    RecordingXClient()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask);
        XMapRaised(display_, window_);
        XEvent e;
        do
            XNextEvent(display_, &e);
        while (e.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~RecordingXClient()
    {
        if (display_) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }
    bool ready() const { return display_ != nullptr; }

    // The key events (symbol, pressed) received until count came or a
    // second passed.
    std::vector<std::pair<unsigned long, bool>> keys(size_t count)
    {
        std::vector<std::pair<unsigned long, bool>> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == KeyPress || e.type == KeyRelease)
                    got.emplace_back(XLookupKeysym(&e.xkey, 0), e.type == KeyPress);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// The key sender's presses reach the focused client through XTest: modifier
// first, then the key; the release in the reverse order.
TEST(KeyPosterXTest, KeySenderTypesIntoTheFocusedClient)
{
    RecordingXClient client;
    ASSERT_TRUE(client.ready()) << "no X display";
    KeyPoster::install(nullptr);
    test::ModuleBench bench(48000, 8);
    KeySender& sender = bench.load(new KeySender);
    bench.setParameter(KeySender::Modifier, 3);  // SHIFT
    bench.setParameter(KeySender::Key, 1);       // "a"
    bench.setInput(KeySender::DownIn, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    bench.setInput(KeySender::UpIn, {0, 0, 0, 0, 0, 0, 0, 0, 1});
    bench.runBlocks(1);
    sender.takeTriggers();
    sender.OnIdle(66);
    bench.runBlocks(1);
    sender.takeTriggers();
    sender.OnIdle(66);
    const auto got = client.keys(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::pair<unsigned long, bool>{XK_Shift_L, true}));
    EXPECT_EQ(got[1], (std::pair<unsigned long, bool>{XK_a, true}));
    EXPECT_EQ(got[2], (std::pair<unsigned long, bool>{XK_a, false}));
    EXPECT_EQ(got[3], (std::pair<unsigned long, bool>{XK_Shift_L, false}));
}

} // namespace
