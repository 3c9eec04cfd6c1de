#include "app/mainwindow/ReopenedWindows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using Uids = std::vector<std::string>;

// A patch opened before the main window is up: its windows are raised once
// the main window is on screen and the alerts are over, each once.
TEST(ReopenedWindows, WindowsOpenedBeforeTheMainWindowIsUpAreRaisedOnceItIsAndTheAlertsAreOver)
{
    ReopenedWindows windows;
    windows.opened({"UID_10", "UID_11"});
    windows.opened({"UID_11", "UID_12"});
    EXPECT_EQ(windows.due(true), Uids{}) << "not before the main window is on screen";
    windows.mainWindowShown(true);
    EXPECT_EQ(windows.due(false), Uids{}) << "the alerts come first";
    EXPECT_EQ(windows.due(true), (Uids{"UID_10", "UID_11", "UID_12"}));
    EXPECT_EQ(windows.due(true), Uids{}) << "raised once";
}

// Windows opened while the main window is up come in front by themselves;
// once it is off screen again, a patch's windows wait for it again.
TEST(ReopenedWindows, OnlyWindowsOpenedWhileTheMainWindowIsOffScreenWait)
{
    ReopenedWindows windows;
    windows.mainWindowShown(true);
    windows.opened({"UID_10"});
    EXPECT_EQ(windows.due(true), Uids{});
    windows.mainWindowShown(false);
    windows.opened({"UID_20"});
    EXPECT_EQ(windows.due(true), Uids{});
    windows.mainWindowShown(true);
    EXPECT_EQ(windows.due(true), Uids{"UID_20"});
}

} // namespace
} // namespace tarvik
