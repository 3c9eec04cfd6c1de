/*
 * Drives the text fields and labels with synthetic keys, clicks and focus changes in a real frame,
 * and checks what their owner would notice: events, selections, clipboard text, menu labels and
 * listener calls. The fixture puts two fields above a label and hands one Paste menu item to
 * TextBox through a static call, so that item is shared state with a shorter life than the class.
 * Focus and clipboard effects arrive through the event loop, so such checks wait for a condition
 * instead of following the key directly. Recorders on the frame tell a key that acted on a field
 * from one that became a menu command.
 */
#include "widgets/controls/text/ChangeableStaticText.h"
#include "widgets/controls/text/ChangeableStaticTextListener.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/harness/GuiTest.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/sizer.h>

using namespace tarvik;
using tarvik::test::CommandRecorder;
using tarvik::test::GuiTest;

namespace {

class TextControlsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto* bar = new wxMenuBar;
        auto* edit = new wxMenu;
        paste = edit->Append(5033, "Paste\tCtrl-V");
        bar->Append(edit, "Edit");
        frame->SetMenuBar(bar);
        TextBox::setPasteMenuItem(paste);

        // Only this field asks for Return; without wxTE_PROCESS_ENTER the toolkit sends no
        // wxEVT_TEXT_ENTER for it.
        first = new TextBox(frame, 401, "", wxSize(120, -1), wxTE_PROCESS_ENTER);
        second = new TextBox(frame, 402, "", wxSize(120, -1));
        label = new StaticText(frame, wxID_ANY, "Label");
        auto* column = new wxBoxSizer(wxVERTICAL);
        // The element type is spelled out because the pointers are of different classes, and a
        // plain braced list could not be deduced.
        for (wxWindow* w : std::initializer_list<wxWindow*>{first, second, label})
            column->Add(w, 0, wxALL, 6);
        frame->SetSizer(column);
        frame->Layout();
        pump(30);
    }
    void TearDown() override
    {
        // The menu bar owns the item, while TextBox was told of it statically. Clearing it before
        // the base class tears down keeps a dead pointer from reaching the next test's fields.
        TextBox::setPasteMenuItem(nullptr);
        GuiTest::TearDown();
    }

    wxMenuItem* paste = nullptr;
    TextBox* first = nullptr;
    TextBox* second = nullptr;
    StaticText* label = nullptr;
};

TEST_F(TextControlsTest, LeavingTheFieldCommitsItsTextAfterReturn)
{
    CommandRecorder lost(frame, EVT_TEXTBOX_FOCUS_LOST);
    std::vector<wxString> texts;
    // The toolkit calls the handler bound last first, so this one has to skip the event or a
    // handler bound earlier would not get it.
    frame->Bind(EVT_TEXTBOX_FOCUS_LOST, [&texts](wxCommandEvent& e) {
        texts.push_back(e.GetString());
        e.Skip();
    });
    CommandRecorder entered(frame, wxEVT_TEXT_ENTER);

    type(first, "0.5");
    key(first, WXK_RETURN);
    // Return alone reports the entry and nothing else; the text is committed when Tab moves the
    // focus away, and then exactly once, carrying the field's id and its text.
    EXPECT_EQ(entered.commands().size(), 1u);
    EXPECT_TRUE(lost.commands().empty());
    key(first, WXK_TAB);
    ASSERT_TRUE(waitUntil([&lost] { return !lost.commands().empty(); }));
    ASSERT_EQ(lost.commands().size(), 1u);
    EXPECT_EQ(lost.commands()[0].id, 401);
    EXPECT_EQ(texts, std::vector<wxString>{"0.5"});
    EXPECT_EQ(label->GetFont().GetPointSize(), first->GetFont().GetPointSize());
    EXPECT_FALSE(screenshot(frame, "text-fields").empty());
}

// While a menu item holds Ctrl+V the key could be taken as a menu command. The focused field
// therefore shortens the item's label to "Paste", which drops the shortcut, and the label gets it
// back once the focus is on something that is not a text field.
TEST_F(TextControlsTest, CtrlVPastesIntoTheFocusedFieldNotTheMenu)
{
    CommandRecorder menu(frame);
    first->SetFocus();
    // The field clears the shortcut when the focus has really arrived.
    EXPECT_TRUE(waitUntil([this] { return paste->GetItemLabel() == "Paste"; })) << paste->GetItemLabel();

    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here. The clipboard
    // has to be closed again before the key is sent, as the field opens it to paste.
    wxTheClipboard->SetData(new wxTextDataObject("pasted"));
    wxTheClipboard->Close();
    key(first, 'V', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue() == "pasted"; }, 1000)) << first->GetValue();
    EXPECT_TRUE(menu.commands().empty());

    auto* other = new wxButton(frame, wxID_ANY, "Other");
    frame->GetSizer()->Add(other);
    frame->Layout();
    other->SetFocus();
    // The item was appended with "Ctrl-V" and comes back with "Ctrl+V", so this label cannot be
    // mistaken for one that was never changed.
    EXPECT_TRUE(waitUntil([this] { return paste->GetItemLabel() == "Paste\tCtrl+V"; })) << paste->GetItemLabel();
}

// A box fitted to its widest value measures the same whatever room it had
// when asked: laid out first in a few pixels (a window manager's first
// size of a window, a layout before the window is up), its text scrolled
// out of the field, and the box measured from that stayed a fraction of
// its value wide ("398" of "0.785398").
TEST_F(TextControlsTest, AFittedBoxMeasuresItsWidestValueWhateverRoomItHad)
{
    for (const wxString widest : {wxString("0.785398"), wxString("-6.020600"), wxString("12706.670580")}) {
        SCOPED_TRACE(widest.utf8_string());
        auto* box = new TextBox(frame, wxID_ANY, widest, wxDefaultSize, wxTE_PROCESS_ENTER);
        box->fitText(widest);
        frame->GetSizer()->Add(box, 0, wxALL, 6);
        frame->Layout();
        pump(100);
        const int roomy = box->GetBestSize().x;
        // The margin of 20 pixels leaves room for the field's own border and padding beside the
        // bare text.
        EXPECT_GE(roomy, box->GetTextExtent(widest).x + 20);
        box->SetFocus();
        // With the insertion point at the end, shrinking the box to 24 pixels scrolls the start of
        // the text out of sight, which is the state the measurement must not depend on.
        box->SetInsertionPointEnd();
        box->SetSize(24, -1);
        pump(200);
        // The best size is cached, so without this call the width measured earlier would simply be
        // returned and the comparison would prove nothing.
        box->InvalidateBestSize();
        EXPECT_EQ(box->GetBestSize().x, roomy);
        // Destroying the box also detaches it from the frame's sizer, so the next value is laid
        // out without it.
        box->Destroy();
    }
}

// A window's shortcut table holding the edit keys, as the main window's
// does, never takes them from a focused field: each acts on the field's text.
TEST_F(TextControlsTest, EditKeysActOnTheFocusedFieldWhateverTheShortcutTable)
{
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'A', 5100}, {wxACCEL_CTRL, 'C', 5101}, {wxACCEL_CTRL, 'X', 5102},
        {wxACCEL_CTRL, 'Z', 5103}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', 5104}, {wxACCEL_CTRL, 'Y', 5105},
    };
    frame->SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
    CommandRecorder menu(frame);
    const auto clipboardText = [] {
        wxTextDataObject data;
        // An empty answer while the clipboard is busy lets the caller's waitUntil try again
        // instead of failing at once.
        if (!wxTheClipboard->Open())
            return wxString();
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return data.GetText();
    };

    type(first, "abc");
    key(first, 'A', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetStringSelection() == "abc"; })) << first->GetStringSelection();
    key(first, 'C', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([&] { return clipboardText() == "abc"; }));
    // The text goes "abc", cut to empty, undone to "abc", redone to empty with Ctrl+Shift+Z,
    // undone again and redone with Ctrl+Y, so both redo keys are exercised.
    key(first, 'X', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue().empty(); })) << first->GetValue();
    key(first, 'Z', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue() == "abc"; })) << first->GetValue();
    key(first, 'Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue().empty(); })) << first->GetValue();
    key(first, 'Z', wxMOD_CONTROL);
    key(first, 'Y', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue().empty(); })) << first->GetValue();
    EXPECT_TRUE(menu.commands().empty());

    // Typed steps go back one by one; a text set by the owner while the
    // field has no focus is where the steps start again.
    type(first, "d");
    key(first, 'Z', wxMOD_CONTROL);
    EXPECT_TRUE(waitUntil([this] { return first->GetValue().empty(); })) << first->GetValue();
    second->SetFocus();
    // The loss of focus has to be processed before SetValue, since only a text set on an unfocused
    // field is expected to clear the undo steps.
    pump(50);
    first->SetValue("0.5");
    EXPECT_FALSE(first->CanUndo());
    EXPECT_FALSE(first->CanRedo());
    // Away from the fields the table's keys are the window's again.
    auto* other = new wxButton(frame, wxID_ANY, "Other");
    frame->GetSizer()->Add(other);
    frame->Layout();
    key(other, 'Z', wxMOD_CONTROL);
    ASSERT_TRUE(waitUntil([&menu] { return !menu.commands().empty(); }));
    EXPECT_EQ(menu.commands()[0].id, 5103);
}

// Keeps each call in order with its id, so a test can also prove that no call was made by counting
// the entries.
class RenameRecorder : public ChangeableStaticTextListener {
public:
    void textChanged(int id, const std::string& text) override { renames.emplace_back(id, text); }
    std::vector<std::pair<int, std::string>> renames;
};

// Answers the rename dialog the label opens: types the text, then OK or Cancel.
void answerRename(const std::string& text, int key)
{
    // Text and key are captured by value because the hook runs later, inside the dialog's modal
    // loop, when this function has returned. It must therefore be armed before the call that opens
    // the dialog.
    GuiTest::onNextDialog([text, key](wxDialog* shown) {
        auto* dialog = dynamic_cast<RenameDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->textCtrl->SelectAll();
        // Typing nothing would leave the selected old name in place, so an empty answer has to
        // delete it.
        if (text.empty())
            GuiTest::key(dialog->textCtrl, WXK_DELETE);
        else
            GuiTest::type(dialog->textCtrl, text);
        GuiTest::key(dialog->textCtrl, key);
    });
}

TEST_F(TextControlsTest, DoubleClickRenamesTheLabelAndTellsTheListener)
{
    RenameRecorder recorder;
    auto* name = new ChangeableStaticText(frame, 450, "Strip 1", wxDefaultSize, &recorder);
    frame->GetSizer()->Add(name, 0, wxALL, 6);
    frame->Layout();
    pump(30);

    answerRename("Drums", WXK_RETURN);
    doubleClick(name);
    ASSERT_TRUE(waitUntil([&recorder] { return !recorder.renames.empty(); }));
    EXPECT_EQ(name->GetLabel(), "Drums");
    EXPECT_EQ(recorder.renames[0], std::make_pair(450, std::string("Drums")));

    answerRename("Bass", WXK_ESCAPE);
    // rename() is modal and returns after the dialog has closed, so its result and the label can
    // be checked without waiting. Escape gives false and keeps "Drums".
    EXPECT_FALSE(name->rename());
    EXPECT_EQ(name->GetLabel(), "Drums");

    answerRename("", WXK_RETURN);
    EXPECT_TRUE(name->rename());
    EXPECT_EQ(name->GetLabel(), "");
    // The two entries are "Drums" and the empty name: an empty answer counts as a rename, while
    // the cancelled "Bass" was not reported.
    ASSERT_EQ(recorder.renames.size(), 2u);
    EXPECT_EQ(recorder.renames[1].second, "");
}

} // namespace
