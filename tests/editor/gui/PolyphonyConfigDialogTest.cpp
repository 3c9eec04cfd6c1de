/*
 * Drives the polyphony dialog with synthesized keys and clicks, checking what it shows and how it
 * closes. The callback given to runModal acts while the dialog is open, and the code returned by
 * runModal tells how it ended: 5100 is wxID_OK, 5101 is wxID_CANCEL, and 1000 comes from the
 * un-polyphonize button. Settings are read back through settings() inside the callback once the
 * modal loop has ended, and compared after runModal returns.
 */
#include "editor/dialogs/PolyphonyConfigDialog.h"
#include "modules/adapters/PolyphonyDialogRules.h"
#include "widgets/GuiFonts.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/harness/GuiTest.h"

#include <wx/choice.h>
#include <wx/spinctrl.h>

namespace tarvik::test {
namespace {

class PolyphonyConfigDialogTest : public GuiTest {};

TEST_F(PolyphonyConfigDialogTest, ForAGroupShowsTheDefaultsAndReturnAccepts)
{
    PolyphonyConfigDialog dialog(frame, nullptr);
    EditPolyphonyCommand::Settings read;
    const int result = runModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Polyphonic Adapter");
        EXPECT_EQ(dialog.voicesCtrl->GetValue(), 12);
        EXPECT_EQ(dialog.protectionChoice->GetStringSelection(), "None");
        EXPECT_EQ(dialog.stealingChoice->GetStringSelection(), "Arbitrary");
        EXPECT_EQ(dialog.stealingChoice->GetCount(), 5u);
        // Retrigger is open to one voice only, so with 12 voices the box is disabled as well as
        // unticked.
        EXPECT_FALSE(dialog.retriggerBox->IsEnabled());
        EXPECT_FALSE(dialog.retriggerBox->GetValue());
        EXPECT_FALSE(dialog.unpolyphonizeButton->IsEnabled());
        // The row labels are the program's, in the font of its other dialogs.
        const wxString smallFont = GuiFonts::smallSystemFont().GetNativeFontInfoUserDesc();
        for (const char* text : {PolyphonyDialogRules::kVoicesLabel, PolyphonyDialogRules::kProtectionLabel,
                                 PolyphonyDialogRules::kPriorityLabel, PolyphonyDialogRules::kRetriggerLabel}) {
            wxWindow* label = nullptr;
            // Labels are found by their text among the siblings of the voices control, so they
            // must share its parent.
            for (wxWindow* child : dialog.voicesCtrl->GetParent()->GetChildren())
                if (child->GetLabel() == text)
                    label = child;
            // A missing label is recorded as a failure and skipped, so the loop never dereferences
            // null and the remaining labels are still checked.
            if (!label) {
                ADD_FAILURE() << "no label " << text;
                continue;
            }
            EXPECT_NE(dynamic_cast<::StaticText*>(label), nullptr) << text;
            EXPECT_EQ(label->GetFont().GetNativeFontInfoUserDesc(), smallFont) << text;
        }
        screenshot(&dialog, "polyphony-dialog-group");
        // A click on the disabled button does nothing.
        click(dialog.unpolyphonizeButton);
        // Gives a wrongly accepted click time to close the dialog before IsModal is asked.
        pump(100);
        EXPECT_TRUE(dialog.IsModal());
        key(dialog.voicesCtrl, WXK_RETURN);
        // The result is not checked here: a dialog left open or closed another way shows up in the
        // 5100 comparison below.
        waitUntil([&] { return !dialog.IsModal(); });
        read = dialog.settings();
    });
    EXPECT_EQ(result, 5100);
    EXPECT_EQ(read.voices, 12u);
    EXPECT_EQ(read.protection, 0);
    EXPECT_EQ(read.stealing, 0);
}

TEST_F(PolyphonyConfigDialogTest, OneVoiceAllowsRetriggerAndUnPolyphonizeEndsWith1000)
{
    // The values are voices, protection, stealing and retrigger: protection 3 is a choice index,
    // and stealing 4 selects the last of the five entries, "Newest".
    PolyphonyConfigDialog dialog(frame, EditPolyphonyCommand::Settings{1, 3, 4, true}, true);
    const int result = runModal(dialog, [&] {
        EXPECT_TRUE(dialog.retriggerBox->IsEnabled());
        EXPECT_TRUE(dialog.retriggerBox->GetValue());
        EXPECT_EQ(dialog.protectionChoice->GetSelection(), 3);
        EXPECT_EQ(dialog.stealingChoice->GetStringSelection(), "Newest");
        // Crosses the limit both ways: 1 to 2 voices disables retrigger, 2 back to 1 enables it
        // again. The waits are needed because the control reacts through the event loop.
        key(dialog.voicesCtrl, WXK_UP);
        EXPECT_TRUE(waitUntil([&] { return dialog.voicesCtrl->GetValue() == 2; }));
        EXPECT_TRUE(waitUntil([&] { return !dialog.retriggerBox->IsEnabled(); }));
        key(dialog.voicesCtrl, WXK_DOWN);
        EXPECT_TRUE(waitUntil([&] { return dialog.retriggerBox->IsEnabled(); }));
        screenshot(&dialog, "polyphony-dialog-adapter");
        click(dialog.unpolyphonizeButton);
    });
    EXPECT_EQ(result, 1000);
}

TEST_F(PolyphonyConfigDialogTest, OKWithTheLargestCountAndEscapeCancels)
{
    PolyphonyConfigDialog dialog(frame, EditPolyphonyCommand::Settings{128, 0, 1, false}, true);
    EditPolyphonyCommand::Settings read;
    EXPECT_EQ(runModal(dialog,
                       [&] {
                           key(dialog.voicesCtrl, WXK_UP);  // stays at the top of the range
                           pump(50);
                           key(dialog.voicesCtrl, WXK_RETURN);
                           waitUntil([&] { return !dialog.IsModal(); });
                           read = dialog.settings();
                       }),
              5100);
    // Up at 128 neither went on to 129 nor wrapped round, and Return still accepted.
    EXPECT_EQ(read.voices, 128u);
    EXPECT_EQ(read.stealing, 1);

    // The cancel path gets a dialog of its own, since the first has already ended with OK.
    PolyphonyConfigDialog again(frame, nullptr);
    EXPECT_EQ(runModal(again, [&] { key(again.voicesCtrl, WXK_ESCAPE); }), 5101);
}

} // namespace
} // namespace tarvik::test
