/*
 * Follows messages from showMessage to a presenter that stands in for the alert window. Until
 * setGuiReady is called a message waits in the queue unless it is forced; drain then hands the
 * waiting ones over in order, and later messages reach the presenter directly. A log capture tells
 * which messages also write an error line.
 */
#include "app/UserMessages.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(UserMessages, StartupMessagesWaitInOrderWhileForcedOnesShowAtOnce)
{
    UserMessages messages;
    std::vector<UserMessages::Alert> shown;
    messages.setPresenter([&](const UserMessages::Alert& alert) {
        shown.push_back(alert);
        return true;
    });
    messages.showMessage("one", UserMessenger::Information, 2, false);
    messages.showMessage("forced", UserMessenger::Error, 2, true);
    messages.showMessage("two", UserMessenger::Error, 4, false);
    messages.showMessage("three", UserMessenger::Warning, 6, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "forced");
    EXPECT_EQ(messages.queue().size(), 3u);

    messages.setGuiReady();
    messages.drain();
    // The second drain finds an empty queue and must not repeat anything: the count stays at one
    // forced message plus three that waited.
    messages.drain();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].text, "one");
    EXPECT_EQ(shown[2].text, "two");
    EXPECT_EQ(shown[3].text, "three");
    EXPECT_TRUE(messages.queue().empty());
    messages.showMessage("after", UserMessenger::Information, 2, false);
    EXPECT_EQ(shown.back().text, "after");
    for (const auto& alert : shown)
        EXPECT_EQ(alert.title, "Tarvik Nodlet");
}

// A close asked for while the start-up messages are shown: the ones after
// it are not shown, an error among them still writes its line.
TEST(UserMessages, DrainShowsNothingOnceStopAnswersTrue)
{
    UserMessages messages;
    std::vector<std::string> shown;
    bool closeAsked = false;
    messages.setPresenter([&](const UserMessages::Alert& alert) {
        shown.push_back(alert.text);
        // The close request arrives while "one" is up, so the stop function has to be asked again
        // before each message: it answers false for "one" and true for the next.
        closeAsked = true;
        return false;
    });
    messages.showMessage("one", UserMessenger::Information, 2, false);
    messages.showMessage("two", UserMessenger::Error, 2, false);
    messages.showMessage("three", UserMessenger::Information, 2, false);
    messages.setGuiReady();
    // The capture starts after the messages were queued, so the line it holds for "two" was
    // written by the drain and not by showMessage.
    test::LogCapture log;
    messages.drain([&] { return closeAsked; });
    EXPECT_EQ(shown, std::vector<std::string>{"one"});
    EXPECT_EQ(log.errors(), std::vector<std::string>{"two"});
    // Messages that were not shown are dropped, not kept for a later drain.
    EXPECT_TRUE(messages.queue().empty());
}

TEST(UserMessages, KindGivesStyleAndLogLineFlagsGiveCancel)
{
    struct Case {
        int kind, flags;
        UserMessages::Style style;
        bool cancel, logged;
    };
    // In these rows kind 0 alone gives the critical style and a log line, while 1, 3 and -1 give
    // plain information without one. Flags 2 has no Cancel button; 4 and 6 have one.
    const Case cases[] = {
        {0, 2, UserMessages::Critical, false, true},  {1, 2, UserMessages::Information, false, false},
        {3, 4, UserMessages::Information, true, false}, {-1, 6, UserMessages::Information, true, false},
        {0, 6, UserMessages::Critical, true, true},
    };
    for (const Case& c : cases) {
        // Names the failing row as one number: kind 3 with flags 4 reads 304.
        SCOPED_TRACE(c.kind * 100 + c.flags);
        UserMessages messages;
        // Without this the unforced message would wait in the queue and the presenter would never
        // fill in the alert checked below.
        messages.setGuiReady();
        UserMessages::Alert seen{};
        messages.setPresenter([&](const UserMessages::Alert& alert) {
            seen = alert;
            return true;
        });
        test::LogCapture log;
        messages.showMessage("text", UserMessenger::Kind(c.kind), c.flags, false);
        EXPECT_EQ(seen.style, c.style);
        EXPECT_EQ(seen.withCancel, c.cancel);
        EXPECT_EQ(log.errors() == std::vector<std::string>{"text"}, c.logged);
    }
}

} // namespace
} // namespace tarvik
