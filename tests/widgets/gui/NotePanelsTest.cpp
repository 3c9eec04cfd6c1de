/*
 * Drives the panels of a comment module, a MIDI monitor and a value list through real widgets, and
 * checks both directions of the exchange. What is typed or clicked must reach the module's
 * parameters straight away, while a change made on the module's side shows in the comment and
 * monitor panels once the window's idle pass has run. Those panels are opened inside their module
 * window by a shared helper, which leaves the bench and the window in the fixture. The value list
 * panel is built directly on the frame instead, so its test reports outside changes to it by a
 * direct call.
 */
#include "model/parameters/Parameter.h"
#include "modules/math/NodletComment.h"
#include "modules/monitors/MIDIMonitor2.h"
#include "platform/launcher/PLauncher.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/notes/CommentGUI.h"
#include "widgets/notes/MIDIMonitorGUI.h"
#include "widgets/notes/MIDINoteOnToValueListGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include <sys/stat.h>
#include <wx/sizer.h>

#include <fstream>
#include <memory>

namespace tarvik::test {
namespace note_panels_test {

class NotePanelsTest : public GuiTest {
protected:
    void TearDown() override
    {
        // The bench goes before the base fixture is torn down, because the module's window was
        // opened against that fixture's frame.
        bench.reset();
        GuiTest::TearDown();
    }

    // Loads a newly made module, shows its window and returns the panel as type P. The result is
    // null when the module has no ModuleWindow or the panel is of another type, so callers assert
    // on it before use. A second call replaces the bench of the first.
    template <class P, class M>
    P* open(M* module)
    {
        bench = std::make_unique<ModuleBench>();
        Nodlet& loaded = bench->load(module);
        loaded.showGUI(ModuleWindow::handleOf(frame));
        window = dynamic_cast<ModuleWindow*>(loaded.getWindow());
        if (!window)
            return nullptr;
        auto* panel = dynamic_cast<P*>(window->getPanel());
        waitUntil([this] { return window->IsShownOnScreen(); });
        pump(50);
        return panel;
    }

    static std::string text(Nodlet& module, int id) { return module.getParameter(id)->getStringValue(); }

    std::unique_ptr<ModuleBench> bench;
    ModuleWindow* window = nullptr;
    // Outlives the frame and the panels on it.
    std::unique_ptr<TestModule> listModule;
};

// Typing reaches the comment at every keystroke, Return as a line break; a
// comment set elsewhere replaces the text with the caret left in place.
TEST_F(NotePanelsTest, CommentEditsReachTheModuleAtOnce)
{
    auto* comment = new NodletComment;
    auto* panel = open<CommentGUI>(comment);
    ASSERT_NE(panel, nullptr);
    TextBox* area = panel->textArea();
    EXPECT_EQ(area->GetId(), 221);
    EXPECT_EQ(wxWindow::FindFocus(), area);

    type(area, "ab");
    // Read without an idle pass in between: the keystrokes themselves must have written the
    // parameter.
    EXPECT_EQ(text(*comment, NodletComment::Text), "ab");
    key(area, WXK_RETURN);
    type(area, "c");
    EXPECT_EQ(text(*comment, NodletComment::Text), "ab\nc");

    // The caret sits in the middle of the old four characters, so a refresh that sent it to the
    // start or the end of the new text would show.
    area->SetInsertionPoint(2);
    comment->setParameterString(comment->getParameter(NodletComment::Text), "changed over OSC");
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(area->GetValue(), "changed over OSC");
    EXPECT_EQ(area->GetInsertionPoint(), 2);
    EXPECT_EQ(text(*comment, NodletComment::Text), "changed over OSC");
    EXPECT_FALSE(screenshot(window, "comment-panel").empty());
}

// A click on an address in the comment hands web and mail addresses to
// the opener as one argument; other schemes are not opened.
TEST_F(NotePanelsTest, CommentAddressesOpenWebAndMailOnly)
{
    ScratchFolder scratch;
    // The script appends each argument it gets as a line of its own to a log named after itself.
    // An address split into two arguments would therefore show up as two lines.
    const std::string recorder = scratch.write("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n");
    // Without the execute permission the script could not be started as a program.
    chmod(recorder.c_str(), 0700);
    const std::string previous = PUrlOpener();
    PSetUrlOpener(recorder);
    // Reads the log afresh at each call. As long as the opener has not run there is no log, and
    // the list comes back empty.
    const auto opened = [&] {
        std::ifstream in(recorder + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };

    auto* comment = new NodletComment;
    comment->getParameter(NodletComment::Text)->setValue("ftp://example.org/f\nsee https://example.org/a?b=1 now\n");
    auto* panel = open<CommentGUI>(comment);
    ASSERT_NE(panel, nullptr);
    TextBox* area = panel->textArea();
    pump(100);
    const wxString all = area->GetValue();
    const auto pointAt = [&](const wxString& part) {
        wxPoint at = area->PositionToCoords(all.Find(part) + 3);
        return at + wxPoint(2, 4);
    };
    click(area, pointAt("ftp://"));
    // That nothing happens cannot be waited for, so a fixed pump gives a launch the time to show
    // in the log.
    pump(300);
    EXPECT_TRUE(opened().empty());
    click(area, pointAt("https://"));
    ASSERT_TRUE(waitUntil([&] { return !opened().empty(); }));
    // The query belongs to the address, while the blank and "now" after it do not.
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.org/a?b=1"});
    PSetUrlOpener(previous);
}

// The monitor shows the messages that pass through it, newest line in
// view; "Freeze" and "Send command" write their parameters, the latter on
// every click.
TEST_F(NotePanelsTest, MonitorShowsIncomingMIDIAndSendsItsCommands)
{
    auto* monitor = new MIDIMonitor2(0);
    auto* panel = open<MIDIMonitorGUI>(monitor);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->freezeBox()->GetId(), 221);
    EXPECT_EQ(panel->clearButton()->GetId(), 223);
    EXPECT_EQ(panel->activityArea()->GetValue(), "nothing");

    // One note per frame, all within the first block: keys 40 to 79, so the newest line must name
    // key 79.
    for (int i = 0; i < 40; ++i)
        bench->addMIDI(0, static_cast<uint64_t>(i), 0x90, static_cast<uint8_t>(40 + i), 100);
    bench->runBlocks(1);
    bench->runIdle();
    window->OnIdle(1000.0 / 60);
    const wxString shown = panel->activityArea()->GetValue();
    EXPECT_EQ(shown.utf8_string(), text(*monitor, LogMonitor::Activity));
    EXPECT_TRUE(shown.EndsWith("Note On ( 79 -   G6): 100")) << shown;
    // The caret at the very end is what keeps the newest line in view.
    EXPECT_EQ(panel->activityArea()->GetInsertionPoint(), panel->activityArea()->GetLastPosition());

    Parameter* freeze = monitor->getParameter(LogMonitor::Freeze);
    bool on = false;
    // Two clicks, on and then off, each read back without an idle pass.
    for (const bool expected : {true, false}) {
        click(panel->freezeBox());
        freeze->getValue(on);
        EXPECT_EQ(on, expected);
    }
    monitor->setParameterBool(freeze, true);
    window->OnIdle(1000.0 / 60);
    EXPECT_TRUE(panel->freezeBox()->GetValue()) << "set elsewhere";
    monitor->setParameterBool(freeze, false);
    monitor->fireParameterUpdate(freeze, true);
    window->OnIdle(1000.0 / 60);
    EXPECT_FALSE(panel->freezeBox()->GetValue());

    // A block and an idle pass use the command up and drop the flag to false. The second round
    // shows that a further click raises it again.
    for (int round = 0; round < 2; ++round) {
        click(panel->clearButton());
        on = false;
        monitor->getParameter(LogMonitor::ClearBuffer)->getValue(on);
        EXPECT_TRUE(on) << round;
        bench->runBlocks(1);
        bench->runIdle();
        window->OnIdle(1000.0 / 60);
        monitor->getParameter(LogMonitor::ClearBuffer)->getValue(on);
        EXPECT_FALSE(on) << "used up";
    }
    EXPECT_EQ(text(*monitor, LogMonitor::Activity), "");
    EXPECT_EQ(panel->activityArea()->GetValue(), "");
    // Blocks have already run, so the frames count from the bench's current position. The messages
    // are a control change on channel 2 (controller 7, value 64) and a centred pitch bend on
    // channel 1.
    bench->addMIDI(0, bench->position() + 3, 0xB1, 7, 64);
    bench->addMIDI(0, bench->position() + 4, 0xE0, 0, 64);
    bench->runBlocks(1);
    bench->runIdle();
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(panel->activityArea()->GetValue().utf8_string(), text(*monitor, LogMonitor::Activity));
    // Two empty strings would also pass the comparison above, so the text must hold something.
    EXPECT_NE(text(*monitor, LogMonitor::Activity), "");
    EXPECT_FALSE(screenshot(window, "midi-monitor-panel").empty());
}

// Bounds are taken only when the whole field is a number on its side of
// the other bound and the parameter accepts it; a refused entry gives way
// to the bound in force. The list reaches the module as typed, and a range
// changed elsewhere shows in the fields.
TEST_F(NotePanelsTest, ValueListBoundsShowTheRangeInForce)
{
    listModule = std::make_unique<TestModule>("com.tarvik.test.ValueList");
    TestModule& module = *listModule;
    // The parameter itself allows -10 to 10. The user range set below, 0 to 1, is what the two
    // fields edit.
    Parameter* output = module.addReal("Modulation", 0.0, -10.0, 10.0);
    module.addText("Values", "1 2 3");
    ASSERT_TRUE(output->setUserMin(0.0));
    ASSERT_TRUE(output->setUserMax(1.0));
    auto* panel = new MIDINoteOnToValueListGUI(module, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    pump(50);
    EXPECT_EQ(panel->minField()->GetValue(), "0.0");
    EXPECT_EQ(panel->maxField()->GetValue(), "1.0");
    EXPECT_EQ(panel->valuesArea()->GetValue(), "1 2 3");

    // The rows run in order on the same panel, each starting from the range the row before left.
    // An accepted entry keeps its text as typed, as "0,25" does, where the comma counts as a
    // decimal point; a refused one is replaced by the bound written out, so "-1" as maximum turns
    // into "0.500000".
    const struct {
        bool max;
        const char* typed;
        const char* shown;
        double userMin, userMax;
    } entries[] = {
        {true, "0.5", "0.5", 0.0, 0.5},
        {true, "-1", "0.500000", 0.0, 0.5},     // not above the minimum
        {false, "abc", "0.0", 0.0, 0.5},
        {false, "1.5x", "0.0", 0.0, 0.5},
        {true, "20", "0.500000", 0.0, 0.5},     // outside the parameter's range: refused by it
        {false, "-2.25", "-2.25", -2.25, 0.5},
        {false, "0,25", "0,25", 0.25, 0.5},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.typed);
        TextBox* box = e.max ? panel->maxField() : panel->minField();
        // ChangeValue sends no text event, so the Return event built below is the only thing that
        // can commit the entry.
        box->ChangeValue(e.typed);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
        enter.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(box->GetValue(), e.shown);
        EXPECT_DOUBLE_EQ(output->getUserMin(), e.userMin);
        EXPECT_DOUBLE_EQ(output->getUserMax(), e.userMax);
    }

    type(panel->valuesArea(), "4");
    // Compared with the area's own text, since the caret decides where the "4" lands.
    EXPECT_EQ(module.getParameter(1)->getStringValue(), panel->valuesArea()->GetValue().utf8_string());
    EXPECT_NE(module.getParameter(1)->getStringValue(), "1 2 3");

    ASSERT_TRUE(output->setUserMax(0.75));
    // The change was made on the parameter directly, and here the test itself has to tell the
    // panel that parameter 0 changed.
    panel->parametersChanged({0});
    EXPECT_EQ(panel->maxField()->GetValue(), "0.750000");
    EXPECT_EQ(panel->minField()->GetValue(), "0,25") << "unchanged bound, text as typed";
    EXPECT_FALSE(screenshot(frame, "value-list-panel").empty());
}

} // namespace note_panels_test
} // namespace tarvik::test
