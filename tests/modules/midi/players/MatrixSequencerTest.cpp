/*
 * Drives MatrixSequencer through a ModuleBench and compares what leaves it with values worked out
 * by hand. Signals built by stepsAt feed the row and column inputs, and a cell plays when the pair
 * of indices they pick changes, not while it stays the same. Variant 0 answers with value, trigger
 * and gate signals; variant 1 answers with MIDI notes, which notesOf flattens into plain rows for
 * comparison. Parameters are set before the blocks that should use them.
 */
#include "modules/midi/players/MatrixSequencer.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::matrix_sequencer_test {

using Sent = std::vector<std::vector<int>>;

Sent notesOf(const test::ModuleBench& bench)
{
    Sent sent;
    for (const MIDIEvent& e : bench.midiOutput(0))
        sent.push_back({e.offset, e.status, e.data1, e.data2});
    return sent;
}

// A position signal: value v from sample `from` on (0 before).
std::vector<Sample> stepsAt(std::initializer_list<std::pair<size_t, double>> changes, size_t length)
{
    // Changes must be listed in ascending order, because each one fills the signal to its end and
    // the next overwrites the tail. {{10, 2}, {30, 1}} gives 0 up to sample 9, 2 from 10 to 29 and
    // 1 from 30 on.
    std::vector<Sample> signal(length, 0);
    for (const auto& [from, v] : changes)
        for (size_t i = from; i < length; ++i)
            signal[i] = Sample(v);
    return signal;
}

TEST(MatrixSequencer, DeclaresItsGrid)
{
    struct Case {
        uint32_t rows, columns, variant;
        const char* type;
        int lastId;
        const char* minName;
    };
    // The last ids fit a spacing of ten per cell, starting from the first cell's value at 21: 21 +
    // 15 * 10 = 171 for 16 cells and 21 + 63 * 10 = 651 for 64, each followed by the cell's LED.
    const Case cases[] = {
        {4, 4, 0, "com.tarvik.MatrixSequencer_4", 172, "Min Value"},
        {8, 8, 1, "com.tarvik.MIDIMatrixSequencer_8", 652, "Min Note"},
    };
    for (const Case& c : cases) {
        MatrixSequencer m(c.rows, c.columns, c.variant);
        EXPECT_EQ(m.getTypeId(), c.type);
        EXPECT_EQ(m.getInstanceName(), "Matrix Sequencer");
        EXPECT_EQ(m.getParameter(0)->getName(), c.minName);
        ASSERT_NE(m.getParameter(c.lastId), nullptr);
        EXPECT_EQ(m.getParameter(c.lastId + 1), nullptr);
        EXPECT_EQ(m.getParameter(c.lastId)->getGUIKind(), int(Control::LED));
        EXPECT_FALSE(m.getParameter(c.lastId)->isSaveable());
        EXPECT_EQ(m.getParameter(c.lastId - 1)->getGUIKind(), int(Control::Knob));
        EXPECT_EQ(m.getParameter(c.lastId - 1)->getName(),
                  c.rows == 8 ? "R8 C8 Value" : "R4 C4 Value");
        EXPECT_EQ(m.getParameter(21)->getName(), "R1 C1 Value");
        EXPECT_EQ(m.hasFlags(Nodlet::FlagStepByStep), c.variant == 0);
    }
}

// min 10, max 20, cell 0.25: "Value" 12.5 from the change on, a trigger of
// one sample, the gate up until a change to a disabled cell drops all
// three; -2.7 and 2.7 both pick index 2; too large positions are ignored.
TEST(MatrixSequencer, AudioVariantPlaysCellsAtChanges)
{
    test::ModuleBench bench(44100, 64);
    auto& m = bench.load(new MatrixSequencer(4, 4, 0));
    bench.setParameter(MatrixSequencer::MinValue, 10);
    bench.setParameter(MatrixSequencer::MaxValue, 20);
    bench.setParameter(m.cellId(2, 1, MatrixSequencer::CellValue), 0.25);
    bench.setParameter(m.cellId(2, 3, MatrixSequencer::CellEnable), 0);
    // Sample 10 picks cell (2, 1), which plays 10 + 0.25 * (20 - 10) = 12.5. Row 4.0 at 20 lies
    // outside four rows and 2.7 at 30 picks row 2 again, so neither triggers. Column 3.5 at 40
    // reaches the disabled cell (2, 3). The initial position (0, 0) is no change, so the outputs
    // stay 0 before sample 10.
    bench.setInput(MatrixSequencer::RowPosition, stepsAt({{10, -2.7}, {20, 4.0}, {30, 2.7}}, 64));
    bench.setInput(MatrixSequencer::ColumnPosition, stepsAt({{10, 1.2}, {40, 3.5}, {50, 1e30}}, 64));
    bench.runBlocks(1);
    const auto& value = bench.output(MatrixSequencer::Value);
    const auto& trigger = bench.output(MatrixSequencer::EventTrigger);
    const auto& gate = bench.output(MatrixSequencer::EventGate);
    for (size_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        const bool playing = i >= 10 && i < 40;
        EXPECT_DOUBLE_EQ(value[i], playing ? 12.5 : 0.0);
        EXPECT_EQ(trigger[i], i == 10 ? 1.0 : 0.0);
        EXPECT_EQ(gate[i], playing ? 1.0 : 0.0);
    }
    // The lit cell is counted row by row, so (2, 3) is 11. It follows the position onto a disabled
    // cell, and 1e30 leaves it there.
    EXPECT_EQ(m.litCell(), 2 * 4 + 3);
}

// Block and step runs agree, disabled cells included.
TEST(MatrixSequencer, StepsMatchBlocks)
{
    test::ModuleBench blocks(44100, 32), steps(44100, 32);
    for (test::ModuleBench* b : {&blocks, &steps}) {
        auto& m = b->load(new MatrixSequencer(8, 8, 0));
        b->setParameter(m.cellId(1, 6, MatrixSequencer::CellEnable), 0);
        b->setParameter(m.cellId(7, 6, MatrixSequencer::CellValue), 0.8);
        // The path is (1, 0) at 3, the disabled (1, 6) at 5, (0, 6) at 40, (7, 6) at 70 and (7, 0)
        // at 90. With blocks of 32 samples the changes fall into three different blocks, so state
        // carried across block borders is compared too.
        b->setInput(0, stepsAt({{3, 1}, {40, 0}, {70, 7.9}}, 128));
        b->setInput(1, stepsAt({{5, 6}, {90, 0}}, 128));
    }
    test::ModuleBench::runBoth(blocks, steps, 4);
    test::ModuleBench::expectSameOutputs(blocks, steps);
}

// MIDI 60..72, cell 0.5: note 66 velocity 127; a change to a disabled cell
// only ends it; the same position again sends nothing.
TEST(MatrixSequencer, MidiVariantSendsNotes)
{
    test::ModuleBench bench(44100, 64);
    auto& m = bench.load(new MatrixSequencer(4, 4, 1));
    bench.setParameter(MatrixSequencer::MinValue, 60);
    bench.setParameter(MatrixSequencer::MaxValue, 72);
    bench.setParameter(m.cellId(0, 1, MatrixSequencer::CellValue), 0.5);
    bench.setParameter(m.cellId(1, 1, MatrixSequencer::CellEnable), 0);
    bench.setParameter(m.cellId(1, 2, MatrixSequencer::CellValue), 1.0);
    bench.setInput(0, stepsAt({{20, 1}, {40, 1.5}}, 64));
    bench.setInput(1, stepsAt({{5, 1}, {30, 2}}, 64));
    bench.runBlocks(1);
    // Notes end as 0x90 with velocity 0. Sample 30 needs no release, because the disabled cell
    // entered at 20 started nothing, and row 1.5 at 40 still picks row 1.
    EXPECT_EQ(notesOf(bench), (Sent{{5, 0x90, 66, 127}, {20, 0x90, 66, 0}, {30, 0x90, 72, 127}}));
    // Editing the current cell plays nothing until the position moves.
    bench.clearOutputs();
    bench.setParameter(m.cellId(1, 2, MatrixSequencer::CellValue), 0.0);
    // Both inputs hold the position where the last run ended, (1, 2), so the edit is the one thing
    // that differs.
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 2);
    bench.runBlocks(1);
    EXPECT_EQ(notesOf(bench), Sent{});
    std::string shown;
    // With both bounds at 60, a cell of 0.5 gives note 60, which is shown as C5.
    bench.setParameter(MatrixSequencer::MaxValue, 60);
    m.formatValue(m.getParameter(m.cellId(0, 1, MatrixSequencer::CellValue)), shown);
    EXPECT_EQ(shown, "C5");
}

// Processing only notes the lit cell; the idle pass moves the LEDs.
TEST(MatrixSequencer, IdlePassMovesTheLitLED)
{
    test::ModuleBench bench(44100, 64);
    auto& m = bench.load(new MatrixSequencer(4, 4, 0));
    const int first = m.cellId(0, 2, MatrixSequencer::CellActive);
    const int second = m.cellId(3, 2, MatrixSequencer::CellActive);
    // The first block ends at sample 63 with (0, 2) lit; row 3 arrives at 70, in the second block,
    // and moves the light to (3, 2).
    bench.setInput(1, stepsAt({{1, 2}}, 128));
    bench.setInput(0, stepsAt({{70, 3}}, 128));
    bench.runBlocks(1);
    EXPECT_EQ(bench.parameterInt(first), 0);
    bench.runIdle();
    EXPECT_EQ(bench.parameterInt(first), 1);
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(bench.parameterInt(first), 0);
    EXPECT_EQ(bench.parameterInt(second), 1);
}

} // namespace tarvik::matrix_sequencer_test
