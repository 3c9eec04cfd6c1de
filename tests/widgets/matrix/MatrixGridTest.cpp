/*
 * Drives MatrixGrid without a window: each test loads a matrix module into a ModuleBench, builds
 * the grid on it and passes plain points and indices. The grid keeps its own labels and shown
 * cells, so a change made on the module afterwards has to be brought in by a call such as
 * readLabels().
 */
#include "widgets/matrix/MatrixGrid.h"

#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace matrix_grid_test {

using test::ModuleBench;

TEST(MatrixGrid, GeometryAndNumberLabelsFollowTheSize)
{
    // The extent is one header of 20 plus 20 for each cell, and a scroll step covers 10: for 16
    // channels 20 + 16 * 20 = 340, hence 34 steps.
    const struct {
        int32_t n;
        int extent, steps;
        const char* first;
        const char* last;
    } cases[] = {{8, 180, 18, "1", "8"}, {16, 340, 34, " 1", "16"}, {64, 1300, 130, " 1", "64"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        ModuleBench bench(44100, 64);
        AudioMatrix2& m = bench.load(new AudioMatrix2(c.n));
        MatrixGrid grid(m);
        EXPECT_EQ(grid.extent(), c.extent);
        EXPECT_EQ(grid.scrollSteps(), c.steps);
        EXPECT_EQ(grid.inputLabel(0), c.first);
        EXPECT_EQ(grid.outputLabel(c.n - 1), c.last);
    }
    // Index 4 is shown as 5, padded with spaces to the three digits of the count 100.
    EXPECT_EQ(MatrixGrid::numberLabel(4, 100), "  5");
}

TEST(MatrixGrid, LabelsShowTwoCharactersOfAUserName)
{
    // Characters count, not bytes: "Ñ" takes two bytes in UTF-8, so a cut after two bytes would
    // lose the "u".
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"Kick", "Ki"}, {"B", "B"}, {"Ñu bass", "Ñu"}, {"ÅÖ!", "ÅÖ"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(MatrixGrid::shortLabel(c.name), c.label) << c.name;

    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    // The command's index counts from 0, so input 2, still unnamed, is labelled "3".
    m.executeCommand("MATRIX_setOutputName_2", "Synth");
    MatrixGrid grid(m);
    EXPECT_EQ(grid.outputLabel(2), "Sy");
    EXPECT_EQ(grid.inputLabel(2), "3");
    m.executeCommand("MATRIX_setInputName_2", "Keys");
    EXPECT_EQ(grid.inputLabel(2), "3") << "until the refresh";
    grid.readLabels();
    EXPECT_EQ(grid.inputLabel(2), "Ke");
}

// Releases toggle the cell under the point (input column - 1, output row -
// 1); headers, the corner and points past the last cell toggle nothing.
TEST(MatrixGrid, ReleasesToggleOnlyGridCells)
{
    ModuleBench bench(44100, 64);
    AudioMatrix& m = bench.load(new AudioMatrix());
    // The parameter id is input * 8 + output, so this switches on input 2, output 5 before the
    // grid reads the module.
    bench.setParameter(2 * 8 + 5, 1);
    MatrixGrid grid(m);
    EXPECT_TRUE(grid.shown(2, 5));
    // The rows share one grid and their order counts. The point (65, 125) falls in column 65 / 20
    // - 1 = 2 and row 125 / 20 - 1 = 5, which is id 21; 179 is the last point of the last cell,
    // and 180 is already outside.
    const struct {
        MatrixGrid::Point at;
        int32_t id;
    } cases[] = {{{20, 20}, 0},        {{39, 39}, 0},         {{65, 125}, 2 * 8 + 5}, {{179, 179}, 63},
                 {{5, 50}, -1},        {{50, 5}, -1},         {{10, 10}, -1},         {{180, 50}, -1},
                 {{50, 180}, -1},      {{-3, 50}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.toggleAt(c.at), c.id) << c.at.x << "," << c.at.y;
    EXPECT_FALSE(grid.shown(2, 5)) << "toggled once";
    EXPECT_FALSE(grid.shown(0, 0)) << "toggled twice";
    EXPECT_TRUE(grid.shown(7, 7));
    grid.showParameter(0, true);
    EXPECT_TRUE(grid.shown(0, 0));
}

TEST(MatrixGrid, DoubleClicksOnHeadersRenameWithTheFullName)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(8, true));
    MatrixGrid grid(m);
    // The left header names outputs and the top header inputs: (5, 45) is output 45 / 20 - 1 = 1.
    // The point (5, 185) would be row 8, past the last output 7.
    const struct {
        MatrixGrid::Point at;
        bool valid, output;
        int32_t index;
    } cases[] = {{{5, 45}, true, true, 1}, {{45, 5}, true, false, 1}, {{5, 5}, false, false, 0},
                 {{45, 45}, false, false, 0}, {{5, 185}, false, false, 0}};
    for (const auto& c : cases) {
        const MatrixGrid::RenameTarget t = grid.renameAt(c.at);
        EXPECT_EQ(t.valid, c.valid) << c.at.x << "," << c.at.y;
        if (c.valid) {
            EXPECT_EQ(t.output, c.output);
            EXPECT_EQ(t.index, c.index);
        }
    }
    const MatrixGrid::RenameTarget input = grid.renameAt({45, 5});
    EXPECT_EQ(grid.renameText(input), "2");
    grid.rename(input, "Strings");
    EXPECT_EQ(grid.inputLabel(1), "St");
    EXPECT_EQ(grid.renameText(input), "Strings");
    // Input 1 covers connectors 2 and 3 here, and the rename reaches the second with " Right"
    // added.
    EXPECT_EQ(m.getConnectors(Nodlet::Inputs)[3].name, "Strings Right");
}

} // namespace matrix_grid_test
} // namespace tarvik
