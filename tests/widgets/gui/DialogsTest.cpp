/*
 * Drives modal dialogs with keys, typed text and a double click, then checks the id they end with
 * and the value they hand back. runModal takes a dialog and a lambda of steps that run while it is
 * up, and returns the id it ended with. The lambdas hold the dialog by reference, and the results
 * are read from its public fields after the call, so the dialog has to outlive it. Bad input is
 * treated differently by kind: the integer dialog stays open, while the double dialog closes with
 * OK and keeps its number.
 */
#include "widgets/buttons/PButton.h"
#include "widgets/dialogs/ModalDialog.h"
#include "widgets/dialogs/MultipleTextEntryDialog.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/dialogs/SelectedDoubleEntryDialog.h"
#include "widgets/dialogs/SelectedIntegerEntryDialog.h"
#include "widgets/dialogs/SelectedTextEntryDialog.h"
#include "widgets/dialogs/SingleChoiceDialog.h"
#include "widgets/dialogs/TextEntryDialog.h"
#include "widgets/harness/GuiTest.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

class DialogsTest : public GuiTest {};

// A dialog whose OK and Cancel are owner-drawn buttons; their clicks (menu
// commands) end it with their ids.
class ButtonDialog : public ModalDialog {
public:
    explicit ButtonDialog(wxWindow* parent)
        : ModalDialog(parent, "Owner-drawn buttons")
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new PButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 6);
        row->Add(new PButton(this, wxID_OK, "OK"), 0, wxALL, 6);
        SetSizerAndFit(row);
        // One handler serves both buttons because the event carries the button's id, which becomes
        // the modal result.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { EndModal(e.GetId()); });
    }
};

TEST_F(DialogsTest, EscapeAndCtrlPeriodCancelReturnAndEnterConfirmOwnerDrawnButtons)
{
    struct Case {
        int key;
        int modifiers;
        int expected;
    } cases[] = {
        {WXK_ESCAPE, 0, wxID_CANCEL},
        {'.', wxMOD_CONTROL, wxID_CANCEL},
        {WXK_RETURN, 0, wxID_OK},
        {WXK_NUMPAD_ENTER, 0, wxID_OK},
        {WXK_RETURN, wxMOD_SHIFT, wxID_OK},
    };
    for (const Case& c : cases) {
        ButtonDialog dialog(frame);
        // The key goes to the dialog itself, not to a button, so the dialog has to map it to OK or
        // Cancel.
        const int result = runModal(dialog, [&] { key(&dialog, c.key, c.modifiers); });
        EXPECT_EQ(result, c.expected) << c.key;
    }
    // The stock ids are pinned as plain numbers, so a toolkit with other values fails here.
    EXPECT_EQ(wxID_OK, 5100);
    EXPECT_EQ(wxID_CANCEL, 5101);
}

TEST_F(DialogsTest, TextEntryReturnsTheTextOnOKAndKeepsItOnCancel)
{
    {
        TextEntryDialog dialog(frame, "Name of the preset:", "Preset", "Init");
        EXPECT_EQ(dialog.textCtrl->GetId(), 666);
        const int result = runModal(dialog, [&] {
            screenshot(&dialog, "text-entry-dialog");
            // Selecting first makes the typed text replace "Init" instead of joining it.
            dialog.textCtrl->SelectAll();
            type(dialog.textCtrl, "Warm pad");
            key(dialog.textCtrl, WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.value, "Warm pad");
    }
    {
        TextEntryDialog dialog(frame, "Name:", "Preset", "Init");
        const int result = runModal(dialog, [&] {
            type(dialog.textCtrl, "changed");
            key(dialog.textCtrl, WXK_ESCAPE);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(dialog.value, "Init");
    }
    {
        RenameDialog dialog(frame, "Osc 1");
        EXPECT_EQ(dialog.GetTitle(), "Rename");
        const int result = runModal(dialog, [&] {
            long from = 0, to = 0;
            dialog.textCtrl->GetSelection(&from, &to);
            // "Osc 1" has 5 characters, so a selection of 5 is the whole name and the Delete below
            // empties the field. Return then confirms the empty name with OK.
            EXPECT_EQ(to - from, 5);
            key(dialog.textCtrl, WXK_DELETE);
            key(dialog.textCtrl, WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.value, "");
    }
}

TEST_F(DialogsTest, MultipleTextEntrySelectsTheChosenFieldAndCopiesAllOnOK)
{
    MultipleTextEntryDialog dialog(frame, "Reposition Point", {"Time:", "Value:"}, {"0.25", "0.75"});
    // Set before the dialog runs, since the first step already expects the focus in field 1.
    dialog.selectedField = 1;
    ASSERT_EQ(dialog.textCtrls.size(), 2u);
    EXPECT_EQ(dialog.textCtrls[1]->GetId(), 667);
    const int result = runModal(dialog, [&] {
        EXPECT_EQ(wxWindow::FindFocus(), dialog.textCtrls[1]);
        // The whole button row is on the dialog at its natural height.
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        EXPECT_GE(ok->GetSize().y, ok->GetBestSize().y);
        EXPECT_LE(ok->GetRect().GetBottom(), dialog.GetClientSize().y);
        screenshot(&dialog, "multiple-text-entry-dialog");
        // Nothing is selected here by hand: "0.5" comes back alone below, so the old "0.75" was
        // already selected when typing began.
        type(dialog.textCtrls[1], "0.5");
        key(dialog.textCtrls[1], WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.values, (std::vector<wxString>{"0.25", "0.5"}));

    // Without fields there is no text control to take the key, so it is sent to the dialog.
    MultipleTextEntryDialog empty(frame, "Nothing", {}, {});
    EXPECT_EQ(runModal(empty, [&] { key(&empty, WXK_ESCAPE); }), wxID_CANCEL);
}

TEST_F(DialogsTest, NumberDialogsShowTheirNumberSelected)
{
    struct Case {
        double initial;
        const char* shown;
    } cases[] = {{2.0, "2.0"}, {0.5, "0.500000"}, {1e-7, "9.9999999999999995e-08"}};
    // A whole number shows one decimal and 0.5 shows six. 1e-7 would read 0.000000 that way, so it
    // appears in exponent form with 17 significant digits.
    for (const Case& c : cases) {
        SelectedDoubleEntryDialog dialog("Value:", "Change value", c.initial);
        EXPECT_EQ(dialog.textCtrl->GetValue(), c.shown);
    }

    SelectedDoubleEntryDialog dialog("Value:", "Change value", 2.0);
    int result = runModal(dialog, [&] {
        // The comma counts as a decimal separator, so "1,5" gives 1.5.
        type(dialog.textCtrl, "1,5");
        key(dialog.textCtrl, WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.number, 1.5);

    SelectedDoubleEntryDialog invalid("Value:", "Change value", 2.0);
    result = runModal(invalid, [&] {
        type(invalid.textCtrl, "abc");
        key(invalid.textCtrl, WXK_RETURN);
    });
    // OK alone does not prove that a number was read: "abc" also ends with OK, and the initial 2.0
    // stays.
    EXPECT_EQ(result, wxID_OK);
    EXPECT_DOUBLE_EQ(invalid.number, 2.0);
}

TEST_F(DialogsTest, IntegerDialogRefusesInvalidTextAndStaysOpen)
{
    SelectedIntegerEntryDialog dialog("Number of presets:", "Add Presets");
    EXPECT_EQ(dialog.textCtrl->GetValue(), "16");
    const int result = runModal(dialog, [&] {
        // Trailing letters, a fraction, and a value one above the largest 32-bit int, 2147483647.
        for (const char* bad : {"42x", "4.2", "2147483648"}) {
            dialog.textCtrl->SelectAll();
            type(dialog.textCtrl, bad);
            key(dialog.textCtrl, WXK_RETURN);
            EXPECT_TRUE(dialog.IsModal()) << bad;
        }
        dialog.textCtrl->SelectAll();
        key(dialog.textCtrl, WXK_DELETE);
        key(dialog.textCtrl, WXK_RETURN);
        EXPECT_TRUE(dialog.IsModal());
        // Three bad strings plus the emptied field make four refusals.
        EXPECT_EQ(dialog.refusals, 4);
        screenshot(&dialog, "integer-entry-refused");
        // The field is still empty after the last refusal, so no selecting is needed; the leading
        // space is accepted.
        type(dialog.textCtrl, " 42");
        key(dialog.textCtrl, WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.number, 42);
}

TEST_F(DialogsTest, SingleChoiceReturnsTheChosenRowOrMinusOne)
{
    SingleChoiceDialog dialog(frame, "Control", "Choose the control of the parameter:",
                              {"Slider", "Knob", "Text field"});
    EXPECT_EQ(dialog.listBox->GetSelection(), 0);
    int result = runModal(dialog, [&] {
        screenshot(&dialog, "single-choice-dialog");
        dialog.listBox->SetSelection(2);
        key(dialog.listBox, WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.selection, 2);

    SingleChoiceDialog twice(frame, "Control", "Choose:", {"Slider", "Knob"});
    result = runModal(twice, [&] {
        const wxRect row = twice.listBox->GetClientRect();
        // A height of 8 pixels falls in the first row, hence selection 0, and the double click
        // confirms without a key.
        doubleClick(twice.listBox, wxPoint(row.width / 2, 8));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(twice.selection, 0);

    SingleChoiceDialog empty(frame, "Control", "Choose:", {});
    EXPECT_EQ(empty.listBox->GetSelection(), wxNOT_FOUND);
    result = runModal(empty, [&] { key(&empty, WXK_RETURN); });
    EXPECT_EQ(result, wxID_OK);
    // With an empty list Return still ends with OK, so a caller has to check for -1 before using
    // the selection as an index.
    EXPECT_EQ(empty.selection, -1);
    EXPECT_GE(empty.GetPosition().y, 50);
}

} // namespace
