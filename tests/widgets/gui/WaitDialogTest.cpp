/*
 * Opens a modal dialog that watches an atomic flag and checks how its wait ends: the flag set by
 * another thread, a click on Cancel, or the flag already true on opening. All of these return
 * wxID_CANCEL, so the result alone cannot tell them apart, and the first two tests also read the
 * flag and the captured log.
 */
#include "support/LogCapture.h"
#include "widgets/dialogs/WaitDialog.h"
#include "widgets/harness/GuiTest.h"

#include <wx/button.h>

#include <chrono>
#include <thread>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

class WaitDialogTest : public GuiTest {};

TEST_F(WaitDialogTest, FlagSetByAnotherThreadClosesItWithoutAnyOtherEvent)
{
    std::atomic<bool> running{false};
    test::LogCapture log;
    WaitDialog dialog(frame, "Nodlet Slave Device",
                      "Waiting for Mixer master application to start audio processing...", &running);
    // Declared outside the action so the thread object outlives it and can be joined once the
    // modal loop has ended.
    std::thread server;
    const int result = runModal(dialog, [&] {
        screenshot(&dialog, "wait-dialog");
        // Nothing else happens while the other thread sets the flag: no
        // input, no pending event that would bring idle processing.
        server = std::thread([&running] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            running.store(true, std::memory_order_release);
        });
    });
    server.join();
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(running.load());
    const std::vector<std::string> lines = log.infos();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WaitDialog::onIdle wait done"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WaitDialog::onCancel"), 1);
}

TEST_F(WaitDialogTest, CancelEndsItAndTheCloseBoxDoesNot)
{
    std::atomic<bool> running{false};
    test::LogCapture log;
    WaitDialog dialog(frame, "Nodlet Slave Device", "Waiting...", &running);
    const int result = runModal(dialog, [&] {
        // The 100 ms of event handling after Close() gives a wrongly accepted close time to end
        // the loop before IsModal() is asked.
        dialog.Close();
        pump(100);
        EXPECT_TRUE(dialog.IsModal());
        click(dialog.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(running.load());
    const std::vector<std::string> lines = log.infos();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WaitDialog::onClose "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WaitDialog::onCancel"), lines.end());
}

TEST_F(WaitDialogTest, FlagAlreadyTrueClosesItAtOnce)
{
    std::atomic<bool> running{true};
    WaitDialog dialog(frame, "Nodlet Slave Device", "Waiting...", &running);
    // Without this timer an unnoticed flag would hang the test; after 3 s it ends the loop with
    // wxID_ABORT, which fails the comparison.
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    giveUp.StartOnce(3000);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

} // namespace
