#include "app/MessageWindow.h"
#include "app/mainwindow/StackedMessages.h"
#include "platform/preferences/Settings.h"
#include "widgets/ResourceFolders.h"
#include "widgets/harness/CloseRequests.h"
#include "widgets/harness/GuiTest.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tarvik {
namespace {

class TipOfTheDayTest : public test::GuiTest {};

template <typename T>
T* childOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = childOf<T>(child))
            return found;
    }
    return nullptr;
}

// The tips the program ships, read where it looks for them: a first start
// shows the first tip; left ticked, its box keeps tips on for the next
// start, which goes on from the tip after it; cleared, it turns them off.
TEST_F(TipOfTheDayTest, ShippedTipsStartAtTheFirstAndTheBoxDecidesTheNextStart)
{
    const std::string path = ResourceFolders::resourcesFolder() + "/tips.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string first;
    int32_t line = 0;
    while (first.empty() && std::getline(in, first)) {
        ++line;
        if (first.empty() || first[0] == '#')
            first.clear();
    }
    ASSERT_FALSE(first.empty());

    writeConfigIntValue("Application.showTips", 1);
    writeConfigIntValue("Application.lastTip", 0);
    for (const bool keepTicked : {true, false}) {
        SCOPED_TRACE(keepTicked ? "left ticked" : "cleared");
        std::string shown;
        onNextDialog([&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Tip of the Day");
            if (auto* text = childOf<wxTextCtrl>(dialog))
                shown = text->GetValue().utf8_string();
            if (keepTicked)
                screenshot(dialog, "tip-of-the-day");
            auto* box = childOf<wxCheckBox>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->GetValue());
            box->SetValue(keepTicked);
            dialog->EndModal(wxID_CLOSE);
        });
        EXPECT_TRUE(StackedMessages::showTip(frame, path));
        int32_t showTips = -1, lastTip = -1;
        readConfigIntValue("Application.showTips", showTips);
        readConfigIntValue("Application.lastTip", lastTip);
        if (keepTicked) {
            EXPECT_EQ(shown, first);
            EXPECT_EQ(showTips, 1);
            EXPECT_EQ(lastTip, line) << "the next start goes on from the tip after it";
        } else {
            EXPECT_NE(shown, first);
            EXPECT_EQ(showTips, 0);
            EXPECT_EQ(lastTip, line + 1);
        }
    }
    writeConfigIntValue("Application.showTips", 1);
}

// The tip comes after the start-up messages, in their place: the main
// window's close request while it is up reaches the handler too (the
// toolkit would drop it under the tip's grab), which here ends the tip.
TEST_F(TipOfTheDayTest, CloseRequestForTheMainWindowWhileTheTipIsUpReachesTheHandler)
{
    writeConfigIntValue("Application.showTips", 1);
    std::vector<wxWindow*> asked;
    onCloseRequestWhileAlertUp([&](wxWindow* window) {
        asked.push_back(window);
        endModalDialogs();
    });
    int endedByTest = 0;
    onNextDialog([&](wxDialog* dialog) {
        test::askToClose(frame);
        waitUntil([&] { return !dialog->IsModal(); }, 1000);
        if (dialog->IsModal()) {
            ++endedByTest;
            dialog->EndModal(wxID_CLOSE);
        }
    });
    EXPECT_TRUE(StackedMessages::showTip(frame, ResourceFolders::resourcesFolder() + "/tips.txt"));
    onCloseRequestWhileAlertUp(nullptr);
    EXPECT_EQ(asked, std::vector<wxWindow*>{frame});
    EXPECT_EQ(endedByTest, 0);
    EXPECT_TRUE(frame->IsShown()) << "the toolkit closed it itself";
    int32_t showTips = -1;
    readConfigIntValue("Application.showTips", showTips);
    EXPECT_EQ(showTips, 1) << "ended by the close, its box still ticked";
}

} // namespace
} // namespace tarvik
