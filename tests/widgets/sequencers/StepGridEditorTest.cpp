/*
 * Plays mouse gestures on the step grid editor and checks the cells they leave in the sequencer's
 * bank. A cell holds the velocity at a note's start, -1 for a tie, -2 for the note's last step and
 * 0 when empty. A press picks the mode, motion() carries out the drag or, with no button down,
 * reports the hovered velocity, and buttonUp() ends the gesture. Outcome tells the caller whether
 * to repaint and what the status line should say.
 */
#include "widgets/sequencers/StepGridEditor.h"

#include "model/parameters/Parameter.h"
#include "modules/sequencer/MIDIStepSequencer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::step_grid_editor_test {
namespace {

class StepGrid : public ::testing::Test {
protected:
    MIDIStepSequencer module;
    StepGridEditor editor{module};

    // The centre of the cell of note n on step t at zoom 32.
    static int x(int t) { return StepGridEditor::kLeftMargin + t * 16 + 8; }
    // Note 127 is the top row, so rows count down from there. The 4 pixels keep the point inside
    // the row even at the smallest height, 7.
    int y(int note) const { return StepGridEditor::kTopMargin + (127 - note) * editor.rowHeight() + 4; }
    // The bank takes sequence, step, note; this helper puts the sequence last so that it can
    // default to the first.
    int cell(int t, int note, int s = 0) const { return module.bank().cell(s, t, note); }
    std::vector<int> row(int note, int from, int to) const
    {
        std::vector<int> cells;
        for (int t = from; t <= to; ++t)
            cells.push_back(cell(t, note));
        return cells;
    }
};

TEST_F(StepGrid, ClickDrawsANoteAndDraggingLengthensAndShortensIt)
{
    EXPECT_TRUE(editor.leftDown(x(0), y(60), false).repaint);
    EXPECT_EQ(cell(0, 60), 127);
    EXPECT_TRUE(module.bank().used(0, 60));
    EXPECT_EQ(editor.mode(), StepGridEditor::Draw);
    // y(60) is 4 pixels into its row, so the strip begins 8 pixels above the row, half the row
    // height of 16.
    EXPECT_EQ(editor.stripTop(), y(60) - 12);
    EXPECT_TRUE(editor.motion(x(3), y(60)).repaint);
    // The start keeps its velocity, steps 1 and 2 are ties and step 3 closes the note. Moving back
    // to step 2 has to turn that tie into the end and clear step 3.
    EXPECT_EQ(row(60, 0, 4), (std::vector<int>{127, -1, -1, -2, 0}));
    editor.motion(x(2), y(60));
    EXPECT_EQ(row(60, 0, 3), (std::vector<int>{127, -1, -2, 0}));
    EXPECT_FALSE(editor.motion(x(2), y(60) + 1).repaint) << "nothing changed";
    editor.buttonUp();
    EXPECT_EQ(editor.mode(), StepGridEditor::None);

    // Towards another note the drag stops one step before it; a click on
    // a note changes nothing.
    module.bank().setCell(0, 10, 50, 90);
    editor.leftDown(x(6), y(50), false);
    // One jump from step 6 past the note at step 10. Nothing is written, so the new note stays one
    // step long until the pointer returns to step 9.
    editor.motion(x(12), y(50));
    EXPECT_EQ(row(50, 6, 10), (std::vector<int>{127, 0, 0, 0, 90}));
    editor.motion(x(9), y(50));
    EXPECT_EQ(row(50, 6, 10), (std::vector<int>{127, -1, -1, -2, 90}));
    editor.buttonUp();
    editor.leftDown(x(10), y(50), false);
    editor.motion(x(14), y(50));
    EXPECT_EQ(row(50, 10, 12), (std::vector<int>{90, 0, 0}));
    editor.buttonUp();
    // A note started on the last step cannot be lengthened.
    editor.leftDown(x(31), y(40), false);
    editor.motion(x(40), y(40));
    EXPECT_EQ(cell(31, 40), 127);
    editor.buttonUp();
}

TEST_F(StepGrid, RightDragChangesTheVelocityOfTheNoteStart)
{
    module.bank().setCell(0, 4, 60, 100);
    module.bank().setCell(0, 5, 60, -1);
    module.bank().setCell(0, 6, 60, -2);
    editor.rightDown(x(6), y(60));  // on the note's tail
    // One pixel up adds one to the velocity: 100 plus 20 gives 120. The drag began on the tail, so
    // the editor first has to walk back from step 6 to the start at step 4.
    StepGridEditor::Outcome out = editor.motion(x(6), y(60) - 20);
    EXPECT_EQ(cell(4, 60), 120);
    EXPECT_EQ(out.status, "Velocity: 120");
    EXPECT_TRUE(out.repaint);
    editor.motion(x(6), y(60) - 100);
    EXPECT_EQ(cell(4, 60), 127);
    // Far below the press the velocity stops at 0, which is also the value of an empty cell, so
    // the start vanishes. The used flag goes with it although the ties remain.
    editor.motion(x(6), y(60) + 400);
    EXPECT_EQ(row(60, 4, 6), (std::vector<int>{0, -1, -2})) << "the start is gone, its ties stay";
    EXPECT_FALSE(module.bank().used(0, 60));
    editor.buttonUp();
}

// Ties with no start before them reach back to step 0: every walk back
// stops there.
TEST_F(StepGrid, WalksBackStopAtTheFirstStep)
{
    module.bank().setCell(0, 0, 70, -1);
    module.bank().setCell(0, 1, 70, -2);
    editor.rightDown(x(1), y(70));
    editor.motion(x(1), y(70) - 50);
    EXPECT_EQ(row(70, 0, 1), (std::vector<int>{-1, -2})) << "no velocity to change";
    editor.buttonUp();
    const StepGridEditor::Outcome hover = editor.motion(x(1), y(70));
    EXPECT_TRUE(hover.statusChanged);
    EXPECT_EQ(hover.status, "");
    EXPECT_TRUE(editor.middleDown(x(1), y(70)).repaint);
    EXPECT_EQ(row(70, 0, 1), (std::vector<int>{0, 0}));
    editor.buttonUp();
}

TEST_F(StepGrid, EraseRemovesTheWholeNoteAndHoverShowsItsVelocity)
{
    module.bank().setCell(0, 2, 30, 64);
    module.bank().setCell(0, 3, 30, -1);
    module.bank().setCell(0, 4, 30, -2);
    module.bank().setCell(0, 5, 30, 33);
    // The tail itself holds -2; the 64 comes from the start, two steps back.
    EXPECT_EQ(editor.motion(x(4), y(30)).status, "Velocity: 64");
    EXPECT_FALSE(editor.motion(x(4), y(30) + 1).statusChanged) << "same cell";
    EXPECT_EQ(editor.motion(x(9), y(30)).status, "");
    editor.leftDown(x(3), y(30), true);  // Shift-left erases
    EXPECT_EQ(editor.mode(), StepGridEditor::Erase);
    // Pressed in the middle, the note goes from start to tail, and the erasing stops before the
    // separate note at step 5.
    EXPECT_EQ(row(30, 2, 5), (std::vector<int>{0, 0, 0, 33}));
    editor.motion(x(5), y(30));  // dragging erases on
    EXPECT_EQ(cell(5, 30), 0);
    editor.buttonUp();
}

TEST_F(StepGrid, OutsideTheGridNothingChangesAndTheShownSequenceIsEdited)
{
    const auto before = module.bank().cells;
    // In order: the left margin, right of the last step, above the top row, below the bottom row,
    // and far off both edges.
    for (const auto& [px, py] : std::vector<std::pair<int, int>>{
             {5, y(60)}, {x(32), y(60)}, {x(0), 2}, {x(0), 5 + 128 * 16 + 1}, {-400, -400}}) {
        editor.leftDown(px, py, false);
        editor.motion(px + 40, py);
        editor.buttonUp();
        editor.rightDown(px, py);
        editor.motion(px, py - 30);
        editor.buttonUp();
        editor.middleDown(px, py);
        editor.buttonUp();
    }
    EXPECT_TRUE(module.bank().cells == before);

    // The parameter counts sequences from 1 and the bank from 0, so 7 selects index 6.
    module.getParameter(MIDIStepSequencer::ParamSequence)->setValue(7.0);
    editor.leftDown(x(1), y(61), false);
    EXPECT_EQ(cell(1, 61, 6), 127);
    EXPECT_EQ(cell(1, 61, 0), 0);
}

TEST_F(StepGrid, ZoomSetsTheRowHeightAndTheScrollUnits)
{
    std::vector<int> units, heights;
    for (int zoom = 14; zoom <= 32; zoom += 2) {
        units.push_back(StepGridEditor::verticalUnits(zoom));
        editor.setZoom(zoom);
        heights.push_back(editor.rowHeight());
    }
    // Pinned as a list because the values don't grow evenly: 61 to 69 is 8, 69 to 75 is 6. The row
    // height is simply half the zoom.
    EXPECT_EQ(units, (std::vector<int>{50, 55, 61, 69, 75, 82, 89, 96, 103, 110}));
    EXPECT_EQ(heights, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    editor.setZoom(14);
    int step = 0, r = 0;
    // Ten rows of 7 pixels below the top margin of 5, then 3 pixels into the next row. The result
    // is a row counted from the top, not a note number. Step 3 is still found at x(3), so steps
    // keep their 16 pixels when the zoom shrinks the rows.
    ASSERT_TRUE(editor.cellAt(x(3), 5 + 10 * 7 + 3, step, r));
    EXPECT_EQ(step, 3);
    EXPECT_EQ(r, 10);
}

} // namespace
} // namespace tarvik::step_grid_editor_test
