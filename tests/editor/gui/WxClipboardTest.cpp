/*
 * Checks the program's clipboard against itself and against a second X client in the same process.
 * The test thread sets, reads and clears text through WxClipboard, while OtherOwner claims the
 * CLIPBOARD selection on its own thread and answers requests for it. The two sides meet only
 * through the X server and two atomic flags.
 */
#include "editor/commands/history/WxClipboard.h"
#include "widgets/harness/GuiTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace tarvik::test {
namespace {

// Another X client that takes the clipboard and hands out its text, on a
// display connection and a thread of its own.
class OtherOwner {
public:
    explicit OtherOwner(std::string text) : text_(std::move(text)), thread_([this] { run(); }) {}
    // The loop sees the flag after its current pass, and the join keeps text_ and the flags alive
    // until the thread has closed its display.
    ~OtherOwner()
    {
        stop_ = true;
        thread_.join();
    }
    bool owns() const { return owning_; }

private:
    void run()
    {
        Display* display = XOpenDisplay(nullptr);
        // Without a display owning_ stays false, so the test's wait for owns() fails instead of
        // reading the wrong text.
        if (!display)
            return;
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom targets = XInternAtom(display, "TARGETS", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        // Ownership is asked back from the server, because XSetSelectionOwner itself reports no
        // failure.
        owning_ = XGetSelectionOwner(display, clipboard) == window;
        while (!stop_) {
            // XNextEvent blocks on an empty queue; checking XPending first keeps the loop
            // returning to stop_.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& asked = event.xselectionrequest;
                XSelectionEvent answer{};
                answer.type = SelectionNotify;
                answer.display = display;
                answer.requestor = asked.requestor;
                answer.selection = asked.selection;
                answer.target = asked.target;
                answer.time = asked.time;
                // A requestor may name no property; by the X convention the target atom then
                // serves as the property.
                answer.property = asked.property ? asked.property : asked.target;
                if (asked.target == targets) {
                    // Xlib takes format 32 data as an array of longs, which is what Atom is, so
                    // the count is 2 elements and not bytes.
                    const Atom offered[] = {targets, utf8};
                    XChangeProperty(display, asked.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered), 2);
                } else if (asked.target == utf8) {
                    XChangeProperty(display, asked.requestor, answer.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                } else {
                    // None tells the requestor that the conversion was refused.
                    answer.property = None;
                }
                // Sent after the property is written, since the requestor reads the property on
                // receiving this event.
                XSendEvent(display, asked.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
                XFlush(display);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::string text_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> owning_{false};
    // Declared last so that it is constructed last: run() starts at once and uses the text and
    // both flags.
    std::thread thread_;
};

class WxClipboardTest : public GuiTest {};

// What the program put on the clipboard comes back byte for byte (a
// selection document in the Latin-1 it declares) until it is cleared or
// another program takes the clipboard over: then that program's text is
// read, never the program's own any more.
TEST_F(WxClipboardTest, OwnTextComesBackUntilClearedOrTakenOver)
{
    WxClipboard clipboard;
    // The lone byte E9 is valid Latin-1 but not valid UTF-8, so a read that merely passed through
    // UTF-8 would not return it intact.
    const std::string document = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NodletSelection n=\"G\xe9\"/>\n";
    ASSERT_TRUE(clipboard.setText(document));
    std::string text;
    EXPECT_TRUE(clipboard.hasText());
    ASSERT_TRUE(clipboard.getText(text));
    EXPECT_EQ(text, document);
    ASSERT_TRUE(clipboard.setText("second"));
    ASSERT_TRUE(clipboard.getText(text));
    EXPECT_EQ(text, "second");

    clipboard.clear();
    // text still holds "second" from the read above, so the comparison counts only if getText
    // succeeded.
    EXPECT_FALSE(clipboard.getText(text) && text == "second");

    ASSERT_TRUE(clipboard.setText(document));
    {
        // The owner must outlive the reads below, as its thread supplies the text on request.
        OtherOwner other("from another program");
        ASSERT_TRUE(waitUntil([&] { return other.owns(); }));
        // Lets the program's event loop take in the loss of the selection before reading.
        pump(200);
        ASSERT_TRUE(clipboard.getText(text));
        EXPECT_EQ(text, "from another program");
        EXPECT_TRUE(clipboard.hasText());
    }
}

} // namespace
} // namespace tarvik::test
