/*
 * Checks how the group properties dialog fills its fields from a group, what it hands back after
 * OK or Cancel, and how its number parsing treats odd text. The parsing cases need no window; the
 * dialog cases run on a real edited instance and its root group. A callback given to runModal
 * fills in fields and clicks the button that ends the run. Results are then read from the dialog,
 * not from the group.
 */
#include "document/NodletDocument.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/dialogs/GroupConfigDialog.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "model/module/PinInfo.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class GroupConfigDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        LogCapture quiet;
        instance = makeEditedInstance(document, folder, 64);
        root = document->getRoot();
        ASSERT_NE(root, nullptr);
    }
    // The instance goes after the GUI teardown but before the timer, since SetUp had the timer
    // running before the instance was made.
    void TearDown() override
    {
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
    }
    // Gives a child group whose channels are still unset, the state in which the dialog proposes
    // defaults. Root takes it in, so the tests don't delete it.
    NodletGroup* inner()
    {
        auto* group = new NodletGroup(root);
        group->init(instance.get(), root->getDSPInfo());
        group->setInstanceName("Voices");
        root->addNodlet(group);
        return group;
    }
    static std::string text(TextBox* box) { return std::string(box->GetValue().utf8_str()); }

    ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletGroup* root = nullptr;
};

// Leading spaces are skipped and reading stops at the first non-digit, so "12xyz" gives 12. The
// result is held to 0..128 for a count and 0..99 for a version: "150" becomes 128 and 99. A number
// too large for 64 bits gives 0, not the upper limit.
TEST(GroupConfigParsing, CountsAndVersionsAreClampedAndNeverRefused)
{
    struct Case {
        const char* text;
        int count;
        int version;
    } cases[] = {
        {"", 0, 0},         {"abc", 0, 0},    {"  7", 7, 7},      {"12xyz", 12, 12},
        {"-3", 0, 0},       {"200", 128, 99}, {"150", 128, 99},   {"128", 128, 99},
        {"99", 99, 99},     {"99999999999999999999999", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupConfigDialog::parseCount(c.text), c.count) << '"' << c.text << '"';
        EXPECT_EQ(GroupConfigDialog::parseVersion(c.text), c.version) << '"' << c.text << '"';
    }
}

TEST_F(GroupConfigDialogTest, ANewGroupProposesStereoAndMIDIAndOKReadsTheFields)
{
    NodletGroup* group = inner();
    ASSERT_FALSE(group->areChannelsSet());
    group->author = "Ana";
    // A backslash and a t, two characters rather than a tab, which the dialog has to return
    // unchanged.
    group->displayPath = "Synths\\tPads";
    GroupConfigDialog dialog(frame, group);
    EXPECT_EQ(dialog.GetTitle(), "Group Properties");
    EXPECT_EQ(text(dialog.countField(SignalSample, true)), "2");
    EXPECT_EQ(text(dialog.countField(SignalMIDI, true)), "1");
    EXPECT_EQ(text(dialog.countField(SignalSample, false)), "2");
    EXPECT_EQ(text(dialog.countField(SignalMIDI, false)), "1");
    EXPECT_EQ(text(dialog.countField(SignalFrequency, true)), "0");
    EXPECT_EQ(text(dialog.countField(SignalDiscrete, false)), "0");
    EXPECT_TRUE(dialog.countField(SignalSample, true)->IsEnabled());

    const int result = runModal(dialog, [&] {
        screenshot(&dialog, "group-properties-dialog");
        // Every control lies inside the client area.
        for (wxWindow* child : dialog.GetChildren())
            EXPECT_LE(child->GetRect().GetBottom(), dialog.GetClientSize().y);
        EXPECT_EQ(wxWindow::FindFocus(), dialog.countField(SignalSample, true));
        dialog.countField(SignalSample, true)->ChangeValue("200");
        dialog.countField(SignalMIDI, false)->ChangeValue("");
        dialog.countField(SignalMagnitude, true)->ChangeValue("3");
        dialog.majorField()->ChangeValue("150");
        dialog.minorField()->ChangeValue("");
        dialog.nameField()->ChangeValue(" Pad  ");
        click(dialog.FindWindow(GroupConfigDialog::kOkId));
    });
    EXPECT_EQ(result, 5100);
    int c[10];
    dialog.getChannelCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
    // Five input counts, then five output counts, both starting with sample and MIDI. The 200
    // typed for sample inputs is cut to 128, magnitude's 3 is the fifth input, the blank MIDI
    // output reads as 0, and the untouched sample outputs keep the proposed 2.
    EXPECT_EQ(std::vector<int>(c, c + 10), (std::vector<int>{128, 1, 0, 0, 3, 2, 0, 0, 0, 0}));
    EXPECT_EQ(dialog.majorVersion(), 99);
    EXPECT_EQ(dialog.minorVersion(), 0);
    EXPECT_EQ(dialog.getName(), " Pad  ");
    EXPECT_EQ(dialog.getAuthor(), "Ana");
    EXPECT_EQ(dialog.getDisplayPath(), "Synths\\tPads");
}

TEST_F(GroupConfigDialogTest, AnExistingGroupShowsItsCountsAndTheRootDisablesThem)
{
    NodletGroup* group = inner();
    {
        LogCapture quiet;
        // The eighth value is the frequency output count. Sample outputs stay 0 below, so counts
        // already set replace the stereo proposal.
        group->setChannels(3, 0, 0, 0, 0, 0, 0, 1, 0, 0);
    }
    {
        GroupConfigDialog dialog(frame, group);
        EXPECT_EQ(text(dialog.countField(SignalSample, true)), "3");
        EXPECT_EQ(text(dialog.countField(SignalMIDI, true)), "0");
        EXPECT_EQ(text(dialog.countField(SignalFrequency, false)), "1");
        EXPECT_EQ(text(dialog.countField(SignalSample, false)), "0");
        // Cancel leaves the versions unread.
        EXPECT_EQ(runModal(dialog, [&] { click(dialog.FindWindow(GroupConfigDialog::kCancelId)); }), 5101);
        EXPECT_EQ(dialog.majorVersion(), 0);
    }
    GroupConfigDialog top(frame, root);
    for (int32_t type : {SignalSample, SignalMIDI, SignalMagnitude, SignalFrequency, SignalDiscrete})
        for (bool input : {true, false})
            EXPECT_FALSE(top.countField(type, input)->IsEnabled()) << type << input;
}

} // namespace
} // namespace tarvik::test
