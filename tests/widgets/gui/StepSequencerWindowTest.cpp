/*
 * Opens the step sequencer's window and the play list window it leads to, and checks that edits
 * made there arrive in the module and that the module's state shows in the controls. The fixture
 * holds one bench and one sequencer for each test; open() shows the window and must come before
 * the helpers that use panel. mouseDown(), mouseMove() and click() act as the pointer, so a test
 * may have to wait for the result, while press(), choose(), enter() and mouse() hand an event to
 * the control's handler, which has run when they return.
 */
#include "support/ModuleBench.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/sequencers/MIDIStepSequencerGUI.h"
#include "widgets/sequencers/PlayListGridFrame.h"
#include "widgets/sequencers/SequencerCanvas.h"
#include "widgets/windows/FloatingFrames.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "platform/preferences/Settings.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

class StepSequencerWindowTest : public GuiTest {
protected:
    // These three members depend on their order: bench refers to what owner holds, and seq to the
    // module loaded into that bench. Both references are dead once TearDown() has reset owner.
    std::unique_ptr<ModuleBench> owner = std::make_unique<ModuleBench>(48000, 512);
    ModuleBench& bench = *owner;
    MIDIStepSequencer& seq = bench.load(new MIDIStepSequencer);
    ModuleWindow* window = nullptr;

    // The module and its window go before the test's frame.
    void TearDown() override
    {
        owner.reset();
        GuiTest::TearDown();
    }
    MIDIStepSequencerGUI* panel = nullptr;

    // Shows the window and fills window and panel; calling it again after a close picks up the new
    // ones. It returns void because the ASSERT macros leave the function with a plain return.
    void open()
    {
        seq.showGUI(ModuleWindow::handleOf(frame));
        window = dynamic_cast<ModuleWindow*>(seq.getWindow());
        ASSERT_NE(window, nullptr);
        panel = dynamic_cast<MIDIStepSequencerGUI*>(window->getPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    }
    void press(wxWindow* button)
    {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }
    void choose(Choice* choice, int selection)
    {
        choice->SetSelection(selection);
        // SetSelection() sends no event of its own, so one is made here. It does not carry the
        // selection, which a handler has to read from the control.
        wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
        e.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(e);
    }
    void enter(TextBox* box, const char* text)
    {
        // ChangeValue() raises no text event, so the Enter event is what the handler acts on, with
        // the text in the box and in the event alike.
        box->ChangeValue(text);
        wxCommandEvent e(wxEVT_TEXT_ENTER, box->GetId());
        e.SetEventObject(box);
        e.SetString(text);
        box->GetEventHandler()->ProcessEvent(e);
    }
    // A mouse event of the canvas at a window point.
    void mouse(wxEventType type, wxPoint at)
    {
        SequencerCanvas* canvas = panel->canvas();
        // No button flags are set on the event, so a motion counts as a drag by the DOWN event
        // that came before it.
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(e);
    }
    // Scrolls note n's row into view; the centre of its cell on step t.
    wxPoint cell(int step, int note)
    {
        SequencerCanvas* canvas = panel->canvas();
        // Notes run downwards from 127, so note 60 has 67 rows above it; dividing by 20 turns
        // pixels into scroll steps, and taking off 2 keeps the row clear of the upper edge.
        canvas->Scroll(0, (127 - note) * canvas->editor().rowHeight() / 20 - 2);
        pump(50);
        // Asked for after scrolling, since the point is in window coordinates. A step is 16 pixels
        // wide, so 8 is its middle.
        return canvas->cellPoint(step, note) + wxPoint(8, canvas->editor().rowHeight() / 2);
    }
};

TEST_F(StepSequencerWindowTest, GridDrawsLengthensAndChangesVelocity)
{
    open();
    const wxPoint start = cell(0, 60);
    click(panel->canvas(), start);
    ASSERT_TRUE(waitUntil([&] { return seq.bank().cell(0, 0, 60) == 127; }));
    EXPECT_TRUE(seq.bank().used(0, 60));
    // A real drag with the pointer: press on step 1 of note 62, let go on step 3.
    const wxPoint from = cell(1, 62);
    mouseDown(panel->canvas(), from);
    mouseMove(panel->canvas(), from + wxPoint(16, 0));
    mouseMove(panel->canvas(), from + wxPoint(32, 0));
    mouseUp(panel->canvas(), from + wxPoint(32, 0));
    // A held note is stored as its velocity on the first step, -1 on the steps in between and -2
    // on the last. A drag of 32 pixels, two steps, from step 1 gives 127, -1, -2 on steps 1 to 3.
    ASSERT_TRUE(waitUntil([&] { return seq.bank().cell(0, 3, 62) == -2; }));
    EXPECT_EQ(seq.bank().cell(0, 1, 62), 127);
    EXPECT_EQ(seq.bank().cell(0, 2, 62), -1);

    // Dragging the note of step 0 to step 3 (events straight to the canvas).
    const wxPoint p = cell(0, 60);
    mouse(wxEVT_LEFT_UP, p);
    // Emptied first, so the 127 checked below comes from this press and not from the click at the
    // start.
    seq.bank().setCell(0, 0, 60, 0);
    mouse(wxEVT_LEFT_DOWN, p);
    mouse(wxEVT_MOTION, p + wxPoint(48, 0));
    mouse(wxEVT_LEFT_UP, p + wxPoint(48, 0));
    EXPECT_EQ(seq.bank().cell(0, 0, 60), 127);
    EXPECT_EQ(seq.bank().cell(0, 1, 60), -1);
    EXPECT_EQ(seq.bank().cell(0, 2, 60), -1);
    EXPECT_EQ(seq.bank().cell(0, 3, 60), -2);

    // A right-drag 20 pixels up on a note of velocity 100.
    seq.bank().setCell(0, 8, 60, 100);
    const wxPoint v = cell(8, 60);
    mouse(wxEVT_RIGHT_DOWN, v);
    // Upwards is towards smaller y; 20 pixels add 20 to the velocity, so 100 becomes 120.
    mouse(wxEVT_MOTION, v - wxPoint(0, 20));
    mouse(wxEVT_RIGHT_UP, v - wxPoint(0, 20));
    EXPECT_EQ(seq.bank().cell(0, 8, 60), 120);
    EXPECT_EQ(window->getStatusText(), "Velocity: 120");
    pump(100);
    screenshot(dynamic_cast<wxWindow*>(window), "step-sequencer-grid");
}

// A modal dialog comes up during a drag (a shortcut's question): it takes
// the mouse, the note ends where the drag was, and later motion leaves it.
TEST_F(StepSequencerWindowTest, ADragEndsWhereItWasWhenADialogTakesTheMouse)
{
    open();
    const wxPoint from = cell(1, 64);
    mouseDown(panel->canvas(), from);
    mouseMove(panel->canvas(), from + wxPoint(16, 0));
    ASSERT_TRUE(panel->canvas()->HasCapture());
    wxDialog question(frame, wxID_ANY, "Save changes?");
    runModal(question, [&] { question.EndModal(wxID_CANCEL); });
    EXPECT_FALSE(panel->canvas()->HasCapture());
    // Had the drag gone on, 48 pixels would have stretched the note to step 4; it has to stay at
    // step 2, where the dialog came up.
    mouse(wxEVT_MOTION, from + wxPoint(48, 0));
    mouseUp(panel->canvas(), from + wxPoint(48, 0));
    EXPECT_EQ(seq.bank().cell(0, 1, 64), 127);
    EXPECT_EQ(seq.bank().cell(0, 2, 64), -2);
    EXPECT_EQ(seq.bank().cell(0, 3, 64), 0);
    EXPECT_EQ(seq.bank().cell(0, 4, 64), 0);
}

TEST_F(StepSequencerWindowTest, GridOpensWithItsLowestNoteOrElseMiddleCInView)
{
    // Whether the cell of note n shows whole in the grid's view.
    auto inView = [&](int note) {
        SequencerCanvas* canvas = panel->canvas();
        // The point is relative to the visible area, so a row scrolled off above has a negative y;
        // both edges of the row must lie inside.
        const int top = canvas->cellPoint(0, note).y;
        return top >= 0 && top + canvas->editor().rowHeight() <= canvas->GetClientSize().y;
    };
    open();
    EXPECT_TRUE(inView(60));
    // Note 127 out of view shows that the grid has been scrolled, and not merely that the window
    // is tall enough for the whole range.
    EXPECT_FALSE(inView(127));
    window->Close();
    pump(50);

    // A bass line two octaves down, with a held note and a melody above it.
    seq.bank().setCell(0, 0, 36, 100);
    // A cell of -1 holds no velocity but still counts as a note in use, which makes 31 and not 36
    // the lowest.
    seq.bank().setCell(0, 4, 31, -1);
    seq.bank().setCell(0, 8, 67, 90);
    open();
    EXPECT_TRUE(inView(31));
    EXPECT_TRUE(inView(36));
    EXPECT_FALSE(inView(127));
    pump(100);
    screenshot(dynamic_cast<wxWindow*>(window), "step-sequencer-opens-at-its-notes");
}

TEST_F(StepSequencerWindowTest, BarControlsZoomPlayAndParameters)
{
    open();
    EXPECT_EQ(panel->bpmBox()->GetId(), 221);
    EXPECT_EQ(panel->editPlayListId(), 228);
    EXPECT_FALSE(panel->button(MIDIStepSequencerGUI::ZoomIn)->IsEnabled());
    EXPECT_TRUE(panel->button(MIDIStepSequencerGUI::ZoomOut)->IsEnabled());
    std::vector<int> zooms;
    for (int i = 0; i < 9; ++i) {
        press(panel->button(MIDIStepSequencerGUI::ZoomOut));
        zooms.push_back(panel->canvas()->zoom());
    }
    EXPECT_EQ(zooms, (std::vector<int>{30, 28, 26, 24, 22, 20, 18, 16, 14}));
    EXPECT_FALSE(panel->button(MIDIStepSequencerGUI::ZoomOut)->IsEnabled());
    EXPECT_TRUE(panel->button(MIDIStepSequencerGUI::ZoomIn)->IsEnabled());
    EXPECT_EQ(panel->canvas()->GetViewStart(), wxPoint(0, 0));
    screenshot(dynamic_cast<wxWindow*>(window), "step-sequencer-zoom-14");

    // Play and Stop follow the module.
    EXPECT_TRUE(panel->button(MIDIStepSequencerGUI::Play)->IsEnabled());
    EXPECT_FALSE(panel->button(MIDIStepSequencerGUI::Stop)->IsEnabled());
    press(panel->button(MIDIStepSequencerGUI::Play));
    EXPECT_TRUE(seq.isPlaying());
    EXPECT_EQ(bench.parameterInt(MIDIStepSequencer::ParamPlay), 1);
    EXPECT_FALSE(panel->button(MIDIStepSequencerGUI::Play)->IsEnabled());
    EXPECT_TRUE(panel->button(MIDIStepSequencerGUI::Stop)->IsEnabled());

    // BPM: refused texts put the value back.
    enter(panel->bpmBox(), "abc");
    EXPECT_EQ(panel->bpmBox()->GetValue(), "120.0");
    enter(panel->bpmBox(), "1000");
    EXPECT_EQ(bench.parameter(MIDIStepSequencer::ParamBPM), 120.0);
    enter(panel->bpmBox(), "140");
    EXPECT_EQ(bench.parameter(MIDIStepSequencer::ParamBPM), 140.0);

    // Channel and sequence choices follow the channel assignment.
    choose(panel->channelChoice(), 2);
    choose(panel->sequenceChoice(), 6);
    EXPECT_EQ(seq.bank().seqsPlaying[2], 6);
    choose(panel->channelChoice(), 4);
    // Channel 4 still has the sequence of its own index. The parameter counts from one, so
    // selection 4 reads as 5.
    EXPECT_EQ(panel->sequenceChoice()->GetSelection(), 4);
    EXPECT_EQ(bench.parameterInt(MIDIStepSequencer::ParamSequence), 5);

    // Playlist mode disables BPM, Steps and Channel.
    panel->playlistModeBox()->SetValue(true);
    // SetValue() ticks the box without an event, so the handler is given one whose value 1 means
    // checked.
    wxCommandEvent checked(wxEVT_CHECKBOX, panel->playlistModeBox()->GetId());
    checked.SetInt(1);
    panel->playlistModeBox()->GetEventHandler()->ProcessEvent(checked);
    EXPECT_FALSE(panel->bpmBox()->IsEnabled());
    EXPECT_FALSE(panel->stepsChoice()->IsEnabled());
    EXPECT_FALSE(panel->channelChoice()->IsEnabled());
    EXPECT_TRUE(panel->sequenceChoice()->IsEnabled());
}

// The play cursor is drawn by the idle repaint after the play position
// moved, never by a repaint made for an edit, and not at all when the
// setting turns it off.
TEST_F(StepSequencerWindowTest, PlayCursorFollowsThePositionButNotEdits)
{
    open();
    SequencerCanvas* canvas = panel->canvas();
    seq.requestPlay(true);
    const auto blocks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            seq.connectListeners();
            bench.runBlocks(1);
        }
    };
    blocks(20);
    pump(100);
    int before = canvas->cursorPaints();
    canvas->OnIdle(120);
    ASSERT_TRUE(waitUntil([&] { return canvas->cursorPaints() > before; }));
    screenshot(dynamic_cast<wxWindow*>(window), "step-sequencer-cursor");

    const wxPoint p = cell(5, 72);  // scrolling repaints the whole grid, cursor included
    pump(200);
    before = canvas->cursorPaints();
    mouse(wxEVT_LEFT_DOWN, p);
    mouse(wxEVT_LEFT_UP, p);
    // A count that must not change cannot be waited for, so the repaint gets a fixed time to
    // happen.
    pump(200);
    EXPECT_EQ(seq.bank().cell(0, 5, 72), 127);
    EXPECT_EQ(canvas->cursorPaints(), before) << "an edit's repaint leaves the cursor out";
    canvas->OnIdle(120);
    pump(200);
    EXPECT_EQ(canvas->cursorPaints(), before) << "the position has not moved";
    // With the position moved on, the same idle call draws the cursor again; the count stood still
    // above for want of movement and not because drawing had stopped.
    blocks(3);
    canvas->OnIdle(120);
    ASSERT_TRUE(waitUntil([&] { return canvas->cursorPaints() > before; }));
}

// A canvas wider than its 32 steps shows the panel's colour beyond them,
// not black.
TEST_F(StepSequencerWindowTest, BeyondTheStepsTheCanvasShowsThePanelColour)
{
    open();
    auto* frameWindow = dynamic_cast<wxWindow*>(window);
    frameWindow->SetSize(frameWindow->GetSize() + wxSize(300, 0));
    pump(300);
    SequencerCanvas* canvas = panel->canvas();
    const int gridWidth = StepGridEditor::kLeftMargin + 32 * StepGridEditor::kStepWidth + 10;
    ASSERT_GT(canvas->GetClientSize().x, gridWidth + 60);
    const std::string path = screenshot(canvas, "step-sequencer-wide");
    ASSERT_FALSE(path.empty());
    const wxImage shot(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    // The client area's offset within the window, such as a border takes up; the coordinates read
    // from the picture are shifted by it.
    const wxPoint inside = canvas->ClientToScreen(wxPoint(0, 0)) - canvas->GetScreenPosition();
    // Inside a row of the view, off its lines (the view scrolls by rows).
    const int y = inside.y + StepGridEditor::kTopMargin + 10 * canvas->editor().rowHeight() + 8;
    const wxColour panelColour = panel->GetBackgroundColour();
    const auto level = [&](int x) { return shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y); };
    EXPECT_LT(level(inside.x + StepGridEditor::kLeftMargin + 8), 30) << "the grid stays black";
    const int beyond = inside.x + gridWidth + 30;
    EXPECT_EQ(wxColour(shot.GetRed(beyond, y), shot.GetGreen(beyond, y), shot.GetBlue(beyond, y)), panelColour);
}

TEST_F(StepSequencerWindowTest, CursorSettingTurnsItOff)
{
    // Written before open(), and put back to 1 at the end since the setting outlasts the window.
    writeConfigIntValue("StepSequencer.showCursor", 0);
    open();
    EXPECT_FALSE(panel->canvas()->cursorShown());
    // Forces a repaint, so that a count of 0 means no cursor was drawn and not that nothing was.
    panel->canvas()->Refresh(false);
    pump(200);
    EXPECT_EQ(panel->canvas()->cursorPaints(), 0);
    writeConfigIntValue("StepSequencer.showCursor", 1);
}

TEST_F(StepSequencerWindowTest, PlayListWindowEditsTheList)
{
    open();
    wxWindow* edit = panel->FindWindow(panel->editPlayListId());
    ASSERT_NE(edit, nullptr);
    press(edit);
    press(edit);
    ASSERT_TRUE(panel->playListOpen);
    PlayListGridFrame* list = panel->playListWindow;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->IsShownOnScreen(); }));
    wxGrid* grid = list->grid();
    // Columns are the events and rows 0 to 15 the channels, with the tempo in row 16; labels count
    // from one, so row 1 is Channel 2.
    EXPECT_EQ(grid->GetNumberCols(), 16);
    EXPECT_EQ(grid->GetNumberRows(), 18);
    EXPECT_EQ(grid->GetCellValue(0, 0), "none");
    EXPECT_EQ(grid->GetCellValue(16, 0), "120");
    EXPECT_EQ(grid->GetCellValue(17, 0), "32");
    EXPECT_EQ(grid->GetColLabelValue(0), "1");
    EXPECT_EQ(grid->GetRowLabelValue(1), "Channel 2");
    EXPECT_EQ(list->box(PlayListGridFrame::BPMId)->GetValue(), "120.000");
    EXPECT_EQ(grid->GetCellBackgroundColour(1, 0), wxColour("LIGHT GREY"));
    EXPECT_NE(grid->GetCellBackgroundColour(2, 0), wxColour("LIGHT GREY"));

    grid->SetCellValue(16, 2, "999.99");
    EXPECT_FLOAT_EQ(seq.playListEvents()[2].bpm, 999.99f);
    grid->SetCellValue(16, 2, "1000");
    EXPECT_FLOAT_EQ(seq.playListEvents()[2].bpm, 999.99f);
    // The cell shows sequences from one and the event stores them from zero: 12 becomes 11, for
    // channel index 3 of event index 1.
    grid->SetCellValue(3, 1, "12");
    EXPECT_EQ(seq.playListEvents()[1].sequence[3], 11);

    list->box(PlayListGridFrame::LengthId)->ChangeValue("20");
    list->handle(PlayListGridFrame::LengthId, "20");
    EXPECT_EQ(grid->GetNumberCols(), 20);
    list->handle(PlayListGridFrame::EndId, "20");
    list->handle(PlayListGridFrame::LengthId, "4");
    EXPECT_EQ(grid->GetNumberCols(), 4);
    EXPECT_EQ(list->box(PlayListGridFrame::EndId)->GetValue(), "4");
    // A number with a letter after it is refused whole, not read as 12, and the box goes back to
    // the length in force.
    list->handle(PlayListGridFrame::LengthId, "12x");
    EXPECT_EQ(list->box(PlayListGridFrame::LengthId)->GetValue(), "4");
    list->handle(PlayListGridFrame::LengthId, "5000000");
    EXPECT_EQ(grid->GetNumberCols(), int(PlayListState::kMaxEvents));
    list->handle(PlayListGridFrame::LengthId, "6");
    list->refreshStatus();
    EXPECT_EQ(list->GetStatusBar()->GetStatusText(1), "Current event: 1");
    pump(100);
    screenshot(list, "step-sequencer-play-list");

    // It follows the application's activation like the other tool windows.
    std::vector<wxFrame*> leveled;
    // The setter holds a reference to leveled, so it is replaced by an empty one before the test
    // ends.
    FloatingFrames::setLevelSetter([&](wxFrame* frame, bool, bool) { leveled.push_back(frame); });
    writeConfigIntValue("Application.floatOnparent", 1);
    FloatingFrames::setFloatingLevel(true);
    writeConfigIntValue("Application.floatOnparent", 0);
    FloatingFrames::setLevelSetter({});
    EXPECT_NE(std::find(leveled.begin(), leveled.end(), list), leveled.end());

    list->Close(true);
    // Closing may finish later, so the flag is waited for. From here on list is just an address to
    // compare and is not to be dereferenced.
    ASSERT_TRUE(waitUntil([&] { return !panel->playListOpen; }));
    EXPECT_EQ(FloatingFrames::frames().count(list), 0u);
    press(edit);
    EXPECT_TRUE(panel->playListOpen) << "a new one after the first closed";
}

} // namespace
