/*
 * Drives the MIDI learn dialog through its whole life without a modal run: opening arms the
 * source, a controller sent from a fake port is linked to the Cutoff parameter, and cancelling
 * disarms it again. The controller type choice is followed into the settings and back into the
 * next dialog. The fixture supplies the port, its module and a messenger that records what the
 * user would be told, and the event loop is pumped by hand so that the dialog gets its idle
 * passes.
 */
#include "editor/dialogs/LearnDialog.h"
#include "editor/gui/MIDIPortSupport.h"
#include "model/context/DSPInfo.h"
#include "model/context/UserMessenger.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/parameters/ParameterPool.h"
#include "platform/preferences/Settings.h"
#include "support/FakeNodletContext.h"
#include "support/TestModule.h"
#include "widgets/controls/Choice.h"
#include "widgets/harness/GuiTest.h"

#include <wx/button.h>

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Stands in for the user: texts and kinds are stored at matching indexes, and returning true at
// once means no test waits for an answer.
class Messages : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind kind, int, bool) override
    {
        shown.push_back(text);
        kinds.push_back(kind);
        return true;
    }
    void showAlert(const std::string&, const std::string&, Kind) override {}
    std::vector<std::string> shown;
    std::vector<Kind> kinds;
};

// A learnable source that is not a controller source (a note source).
class NoteSource : public MIDIParamsSource {
public:
    // The name matters, because the settings key checked for this source is built from "Notes".
    NoteSource() { setInstanceName("Notes"); }
    void process() override {}
};

// The dialog is only ever shown without a modal run here: the test drives
// its idle passes and controls itself, so nothing can wait for a user.
class LearnDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        UserMessenger::install(&messages);
        // The port must exist before module(0) looks it up, otherwise module returns null and the
        // assert below stops the test.
        ports.addPort("Keys");
        keys.reset(ports.module(0, &context, &dsp));
        ASSERT_NE(keys, nullptr);
        cutoff = target.addReal("Cutoff", 0.5, 0.0, 1.0);
    }
    // The pool is shared by all tests, so the link to cutoff is removed while both of its
    // parameters still exist. The messenger is a fixture member and has to be uninstalled before
    // the fixture dies.
    void TearDown() override
    {
        ParameterPool::instance()->unlinkParameter(cutoff);
        keys.reset();
        UserMessenger::install(nullptr);
        GuiTest::TearDown();
    }
    // Pumping gives the dialog its first idle pass, which arms learning, or ends the dialog when
    // source is null. The caller must Destroy the result.
    LearnDialog* show(MIDIParamsSource* source)
    {
        auto* dialog = new LearnDialog(frame, cutoff, source);
        dialog->Show();
        pump(20);
        return dialog;
    }
    // Setting the selection from code doesn't notify the dialog, so the choice event a user would
    // cause is sent by hand with the same index.
    static void pick(LearnDialog* dialog, int index)
    {
        dialog->ccTypeChoice()->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, LearnDialog::kCCTypeId);
        event.SetEventObject(dialog->ccTypeChoice());
        event.SetInt(index);
        dialog->ccTypeChoice()->ProcessWindowEvent(event);
    }
    bool linked(Parameter* from) const
    {
        for (const ParameterLink& link : ParameterPool::instance()->getLinks())
            if (link.producer == from && link.listener == cutoff)
                return true;
        return false;
    }

    Messages messages;
    MIDIPorts ports;
    // Declared before context, which is constructed with its address.
    DSPInfo dsp{44100, 512, 512, 4, 0, 1};
    FakeNodletContext context{&dsp};
    std::unique_ptr<MIDIDevice> keys;
    TestModule target{"com.tarvik.test.Filter", "Filter"};
    Parameter* cutoff = nullptr;
};

TEST_F(LearnDialogTest, ChosenCCTypeIsStoredAtOnceAndOfferedNextTime)
{
    const std::string key = LearnDialog::ccTypeKey("Keys");
    EXPECT_EQ(key, "MIDICCSources.Keys.DefaultCCType");
    LearnDialog* dialog = show(keys.get());
    EXPECT_EQ(dialog->GetTitle(), "Learning parameter...");
    ASSERT_EQ(dialog->ccTypeChoice()->GetCount(), 5u);
    EXPECT_EQ(dialog->ccTypeChoice()->GetString(2), "Relative (binary offset)");
    EXPECT_EQ(dialog->ccTypeChoice()->GetSelection(), 0);
    screenshot(dialog, "learn-dialog");

    pick(dialog, 2);
    // No choice has index -1, so a value still at -1 after the read shows that nothing was stored
    // under the key.
    int32_t stored = -1;
    readConfigIntValue(key, stored);
    EXPECT_EQ(stored, 2);  // before any controller was learnt
    EXPECT_FALSE(dialog->hasLearned());
    dialog->Destroy();
    pump(20);

    LearnDialog* again = show(keys.get());
    EXPECT_EQ(again->ccTypeChoice()->GetSelection(), 2);
    again->Destroy();
    pump(20);

    // A source that reads no controllers: the choice starts at the first
    // type and changing it neither reaches the source nor the settings.
    NoteSource notes;
    LearnDialog* other = show(&notes);
    EXPECT_EQ(other->ccTypeChoice()->GetSelection(), 0);
    pick(other, 3);
    int32_t untouched = -1;
    readConfigIntValue(LearnDialog::ccTypeKey("Notes"), untouched);
    EXPECT_EQ(untouched, -1);
    other->Destroy();
}

TEST_F(LearnDialogTest, ControllerFromThePortIsLinkedOnceAndTheUserTold)
{
    LearnDialog* dialog = show(keys.get());
    // The first idle pass only armed learning.
    EXPECT_TRUE(keys->isLearning());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(dialog->IsShown());

    // Port 0, channel 0, controller 7, value 100 goes out as the bytes 0xB0, 7, 100. The module
    // takes it in at once, but the dialog notices it in a later idle pass, hence the wait.
    ports.controlChange(0, keys.get(), 0, 7, 100);
    ASSERT_TRUE(waitUntil([&] { return dialog->hasLearned(); }));
    Parameter* volume = keys->getParameter(7);
    EXPECT_TRUE(linked(volume));
    EXPECT_FALSE(keys->isLearning());
    EXPECT_FALSE(dialog->IsShown());
    // The code is the same as after a cancel, so hasLearned() is what tells success apart.
    EXPECT_EQ(dialog->GetReturnCode(), LearnDialog::kCancelId);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "MIDI Learn\nParameter Cutoff controlled by " + volume->getName());
    EXPECT_NE(messages.kinds[0], UserMessenger::Error);

    // Later movements before the dialog has gone change nothing.
    ports.controlChange(0, keys.get(), 0, 8, 90);
    pump(30);
    EXPECT_FALSE(linked(keys->getParameter(8)));
    EXPECT_EQ(messages.shown.size(), 1u);
    dialog->Destroy();
}

TEST_F(LearnDialogTest, CancelAndCloseBoxStopLearningWithoutALink)
{
    enum class End { CancelButton, CloseBox, EscapeKey };
    // The rounds share one module, so each also proves that learning can be armed again after the
    // previous ending.
    for (End end : {End::CancelButton, End::CloseBox, End::EscapeKey}) {
        SCOPED_TRACE(int(end));
        LearnDialog* dialog = show(keys.get());
        ASSERT_TRUE(keys->isLearning());
        switch (end) {
        case End::CancelButton: {
            wxCommandEvent clicked(wxEVT_BUTTON, LearnDialog::kCancelId);
            clicked.SetEventObject(dialog->cancelButton());
            dialog->cancelButton()->ProcessWindowEvent(clicked);
            break;
        }
        case End::CloseBox:
            dialog->Close();
            break;
        case End::EscapeKey:
            key(dialog, WXK_ESCAPE);
            pump(30);
            break;
        }
        EXPECT_FALSE(keys->isLearning());
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->GetReturnCode(), LearnDialog::kCancelId);
        // A controller arriving after the end must find nobody learning: it may neither count as
        // learned nor leave a link.
        ports.controlChange(0, keys.get(), 0, 7, 20);
        pump(20);
        EXPECT_FALSE(dialog->hasLearned());
        EXPECT_FALSE(linked(keys->getParameter(7)));
        dialog->Destroy();
        pump(20);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LearnDialogTest, WithoutASourceTheDialogEndsOnItsFirstIdlePass)
{
    LearnDialog* dialog = show(nullptr);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), LearnDialog::kCancelId);
    dialog->Destroy();
}

} // namespace
} // namespace tarvik::test
