/*
 * Tests the text side of the play list editor: what its cells and boxes show, and which typed
 * texts they accept. The editor works on a MIDIStepSequencer, so edits made through it are also
 * checked in the module. A refused text leaves the old value standing, and the setters for the
 * boxes return the text to show afterwards. Cases within a test build on each other, so their
 * order matters.
 */
#include "widgets/sequencers/PlayListEditor.h"

#include "files/sequences/PlayListState.h"
#include "modules/sequencer/MIDIStepSequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::play_list_editor_test {
namespace {

class PlayListBoxes : public ::testing::Test {
protected:
    MIDIStepSequencer module;
    // Holds on to module, which therefore has to be declared first and outlive it.
    PlayListEditor editor{module};
};

TEST_F(PlayListBoxes, NewListShowsSixteenEmptyEvents)
{
    EXPECT_EQ(editor.columns(), 16);
    EXPECT_EQ(editor.value(0, 0), "none");
    EXPECT_EQ(editor.value(15, 15), "none");
    // A cell shows the tempo in its short form, while the box for the whole list shows the same
    // value with three decimals, "120.000".
    EXPECT_EQ(editor.value(PlayListEditor::kBPMRow, 3), "120");
    EXPECT_EQ(editor.value(PlayListEditor::kStepsRow, 3), "32");
    EXPECT_EQ(editor.value(0, 16), "none") << "a column past the list";
    EXPECT_EQ(std::vector<std::string>({editor.lengthText(), editor.startText(), editor.endText(),
                                        editor.bpmText(), editor.stepsText()}),
              (std::vector<std::string>{"16", "1", "16", "120.000", "32"}));
    EXPECT_EQ(editor.currentEvent(), "Current event: 1");
}

TEST_F(PlayListBoxes, CellsTakeOnlyWhatTheEventCanHold)
{
    struct Case {
        int row;
        const char* text;
        std::string shown;
    };
    // All rows edit column 1 in turn, so a refused text must show what the last accepted one left:
    // 65, 0 and 3x all leave 64. The number of twenty digits doesn't fit in 64 bits and must be
    // refused, not wrapped into range. Text typed into the steps row leaves 32; setSteps() below
    // changes it.
    for (const Case& c : {Case{2, "12", "12"}, Case{2, "none", "none"}, Case{2, "64", "64"}, Case{2, "65", "64"},
                          Case{2, "0", "64"}, Case{2, "3x", "64"}, Case{2, "99999999999999999999", "64"},
                          Case{PlayListEditor::kBPMRow, "999.99", "999.99"}, Case{PlayListEditor::kBPMRow, "1000", "999.99"},
                          Case{PlayListEditor::kBPMRow, "0", "999.99"}, Case{PlayListEditor::kBPMRow, "90,5", "90.5"},
                          Case{PlayListEditor::kStepsRow, "7", "32"}}) {
        editor.setValue(c.row, 1, c.text);
        EXPECT_EQ(editor.value(c.row, 1), c.shown) << c.row << " " << c.text;
    }
    // Patterns are shown from 1 but stored from 0, so the 64 in the cell is 63 in the event.
    EXPECT_EQ(module.playListEvents()[1].sequence[2], 63);
    editor.setSteps(1, 33);
    editor.setSteps(1, 0);
    EXPECT_EQ(editor.steps(1), 32);
    editor.setSteps(1, 12);
    EXPECT_EQ(editor.steps(1), 12);
    editor.setValue(0, 40, "5");  // past the list: nothing
    EXPECT_EQ(editor.columns(), 16);
}

TEST_F(PlayListBoxes, LengthStartAndEndStayInsideTheList)
{
    int change = 0;
    EXPECT_EQ(editor.setLength("20", change), "20");
    EXPECT_EQ(change, 4);
    EXPECT_EQ(editor.value(PlayListEditor::kBPMRow, 19), "120");
    EXPECT_EQ(editor.setEnd("20"), "20");
    EXPECT_EQ(editor.setLength("4", change), "4");
    EXPECT_EQ(change, -16);
    // The end was 20 and is pulled back with the list, so it never points past the last event.
    EXPECT_EQ(editor.endText(), "4");
    for (const char* bad : {"abc", "12x", "-3", ""}) {
        EXPECT_EQ(editor.setLength(bad, change), "4") << bad;
        // change still held -16 from the cut to 4, so a refused text must write 0 to it, not leave
        // it alone.
        EXPECT_EQ(change, 0);
    }
    EXPECT_EQ(editor.setLength("0", change), "0") << "the box keeps 0, the list its length";
    EXPECT_EQ(editor.columns(), 4);
    editor.setLength("100000", change);
    EXPECT_EQ(editor.columns(), int(PlayListState::kMaxEvents));

    editor.setLength("8", change);
    editor.setEnd("6");
    struct Case {
        bool start;
        const char* text;
        const char* shown;
    };
    // Start and end may be equal but not cross, and end may not pass the length of 8. With end at
    // 6, start takes 6 and refuses 7; once start is 2, end refuses 1 and takes 2.
    for (const Case& c : {Case{true, "6", "6"}, Case{true, "7", "6"}, Case{true, "0", "6"}, Case{true, "2", "2"},
                          Case{false, "8", "8"}, Case{false, "9", "8"}, Case{false, "1", "8"}, Case{false, "2", "2"}})
        EXPECT_EQ(c.start ? editor.setStart(c.text) : editor.setEnd(c.text), c.shown) << c.start << c.text;
}

TEST_F(PlayListBoxes, DefaultsApplyToEveryEvent)
{
    EXPECT_EQ(editor.setAllBPM("90.5"), "90.5");
    EXPECT_EQ(module.defaultBPM(), 90.5f);
    EXPECT_EQ(editor.value(PlayListEditor::kBPMRow, 15), "90.5");
    // An accepted text comes back as typed, "90.5"; after a refusal the box gets the current value
    // with three decimals.
    EXPECT_EQ(editor.setAllBPM("1000"), "90.500");
    EXPECT_EQ(editor.setAllBPM("-3"), "90.500");
    EXPECT_EQ(editor.setAllSteps("33"), "32");
    EXPECT_EQ(editor.setAllSteps("0"), "32");
    EXPECT_EQ(editor.setAllSteps("16"), "16");
    EXPECT_EQ(editor.value(PlayListEditor::kStepsRow, 0), "16");
    editor.setValue(4, 2, "9");
    // Clears the patterns but keeps the defaults set above: the steps remain 16 and don't return
    // to 32.
    editor.resetEvents();
    EXPECT_EQ(editor.columns(), 16);
    EXPECT_EQ(editor.value(4, 2), "none");
    EXPECT_EQ(editor.value(PlayListEditor::kStepsRow, 2), "16");
}

} // namespace
} // namespace tarvik::play_list_editor_test
