/*
 * Checks the modules that rewrite one field of a MIDI message: the channel, the note number, the
 * controller number, or the way a controller's value is encoded. The first three go through the
 * shared step runner, which builds a new module per case and sends each message in a block of its
 * own. The encoding remapper also needs its tracked value read between blocks, so its tests drive
 * a ModuleBench directly: set parameters, queue a message, run a block, compare.
 */
#include "modules/midi/transposers/FieldRemappers.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/transposers/NoteStepRun.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::field_remappers_test {

using test::msg;
using test::setTo;

TEST(FieldRemappers, SingleValueCaseTable)
{
    auto channel = [] { return static_cast<Nodlet*>(new MIDIChannelRemapper); };
    auto note = [] { return static_cast<Nodlet*>(new MIDINoteRemapper); };
    auto cc = [] { return static_cast<Nodlet*>(new MIDICCRemapper); };
    // Channel value 15 fills the low nibble, so 0x92 becomes 0x9F; in 0xF8 and 0xF2 that nibble is
    // part of the message type and must survive. The 0xFB row guards the same distinction for
    // controllers: it ends in B but is no 0xB0 message.
    test::runCases({
        {"channel 16; system messages keep their status", channel,
         {setTo(0, 15), msg(0x92, 60, 100), msg(0xB0, 7, 127), msg(0xE3, 1, 2), msg(0xF8, 0, 0), msg(0xF2, 1, 2)},
         {{0x9F, 60, 100}, {0xBF, 7, 127}, {0xEF, 1, 2}, {0xF8, 0, 0}, {0xF2, 1, 2}}},
        {"note 36: ons, offs and velocity 0; aftertouch passes", note,
         {setTo(0, 36), msg(0x90, 64, 90), msg(0x90, 67, 80), msg(0x90, 64, 0), msg(0x81, 70, 3), msg(0xA0, 64, 20)},
         {{0x90, 36, 90}, {0x90, 36, 80}, {0x90, 36, 0}, {0x81, 36, 3}, {0xA0, 64, 20}}},
        {"cc 11: mode controllers too; others pass", cc,
         {setTo(0, 11), msg(0xB3, 1, 64), msg(0xB3, 123, 0), msg(0xE0, 1, 2), msg(0xC0, 5, 0), msg(0xFB, 0, 0)},
         {{0xB3, 11, 64}, {0xB3, 11, 0}, {0xE0, 1, 2}, {0xC0, 5, 0}, {0xFB, 0, 0}}},
    });
}

TEST(FieldRemappers, ChoiceTexts)
{
    MIDINoteRemapper note;
    MIDICCRemapper cc;
    MIDIChannelRemapper channel;
    std::string text;
    Parameter* p = note.getParameter(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "Remap To");
    ASSERT_EQ(p->getChoices().size(), 128u);
    EXPECT_EQ(p->getChoices()[60], "C5 Note:  60");
    ASSERT_EQ(cc.getParameter(0)->getChoices().size(), 128u);
    // The number is right-aligned to three columns, so 7 is padded and 123 is not.
    EXPECT_EQ(cc.getParameter(0)->getChoices()[7], " CC#  7 : Channel Volume");
    EXPECT_EQ(cc.getParameter(0)->getChoices()[123], " CC#123 : All notes off");
    ASSERT_EQ(channel.getParameter(0)->getChoices().size(), 16u);
    // The index is zero-based and the text one-based: value 15 in the case table above is channel
    // 16.
    EXPECT_EQ(channel.getParameter(0)->getChoices()[15], "16");
}

// Encoding pairs: each case sets the tracked value, then sends values and
// expects the bytes sent and the tracked value after each.
TEST(FieldRemappers, CCTypeCaseTable)
{
    using R = MIDICCTypeRemapper;
    // Entry k of in, out and tracked belongs to the k-th control change. Relative bytes carry a
    // step: +5 is 5 in two's complement and sign bit but 69 in binary offset; -3 is 125, 67 and 61
    // in that order.
    struct Case {
        const char* what;
        int from, to, start;
        std::vector<int> in, out, tracked;
    };
    // Relative output is the difference from the tracked value, limited to what the byte can hold:
    // 0 to 127 in binary offset sends 64 + 63 = 127, and the fall back sends 64 - 64 = 0. The
    // tracked value still follows the full jump, so the next difference starts from the real
    // position. A relative step of 5 from 126 would give 131 and leaves the tracked value at 126,
    // while -1 at 0 is still sent, as 63.
    const std::vector<Case> cases = {
        {"absolute to absolute", R::Absolute, R::Absolute, 0, {5, 99}, {5, 99}, {5, 99}},
        {"absolute to two's complement", R::Absolute, R::TwosComplement, 10, {15, 12}, {5, 125}, {15, 12}},
        {"absolute to binary offset", R::Absolute, R::BinaryOffset, 10, {15, 12}, {69, 61}, {15, 12}},
        {"absolute to sign bit", R::Absolute, R::SignBit, 10, {15, 12}, {5, 67}, {15, 12}},
        {"two's complement to absolute stops at the top", R::TwosComplement, R::Absolute, 126, {5, 127}, {126, 125},
         {126, 125}},
        {"binary offset to sign bit", R::BinaryOffset, R::SignBit, 50, {64, 70}, {64, 6}, {50, 56}},
        {"sign bit to two's complement", R::SignBit, R::TwosComplement, 50, {70, 3}, {122, 3}, {44, 47}},
        {"two's complement to binary offset at 0", R::TwosComplement, R::BinaryOffset, 0, {127}, {63}, {0}},
        {"absolute jumps beyond what relative bytes carry", R::Absolute, R::BinaryOffset, 0, {127, 0, 100},
         {127, 0, 127}, {127, 0, 100}},
        {"absolute jumps in two's complement and sign bit", R::Absolute, R::TwosComplement, 0, {127, 0, 0},
         {63, 64, 0}, {127, 0, 0}},
        {"sign bit rising 64 to falling sign bit", R::SignBit, R::SignBit, 0, {64}, {64}, {64}},
        {"absolute to sign bit, large fall", R::Absolute, R::SignBit, 127, {0}, {127}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);
        bench.load(new MIDICCTypeRemapper);
        bench.setParameter(R::RemapTypeFrom, c.from);
        bench.setParameter(R::RemapTypeTo, c.to);
        // A new module has no last control change to copy, so this start value causes no message.
        bench.setParameter(R::CurrentValue, c.start);
        bench.runBlocks(1);  // no control change yet: nothing is sent
        EXPECT_TRUE(bench.midiOutput(0).empty());
        for (size_t k = 0; k < c.in.size(); ++k) {
            bench.addMIDI(0, bench.position() + 3, 0xB0, 7, uint8_t(c.in[k]));
            bench.runBlocks(1);
            EXPECT_EQ(bench.parameterInt(R::CurrentValue), c.tracked[k]) << k;
        }
        std::vector<int> sent;
        for (const MIDIEvent& e : bench.midiOutput(0)) {
            EXPECT_EQ(e.status, 0xB0);
            EXPECT_EQ(e.data1, 7);
            sent.push_back(e.data2);
        }
        EXPECT_EQ(sent, c.out);
    }
}

// "Current Value" set from outside: the next block begins with the change as
// a copy of the last control change; the module's own writes reach the
// parameter's listeners from a module command, never resending.
TEST(FieldRemappers, CurrentValueFromOutsideAndFromProcessing)
{
    using R = MIDICCTypeRemapper;
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDICCTypeRemapper);
    bench.setParameter(R::RemapTypeTo, R::BinaryOffset);
    bench.setParameter(R::CurrentValue, 20);
    bench.runBlocks(1);
    bench.addMIDI(0, bench.position() + 9, 0xB2, 74, 30);
    bench.runBlocks(1);
    EXPECT_EQ(bench.parameterInt(R::CurrentValue), 30);
    size_t commands = 0;  // the announcement, for the GUI thread
    for (const InstanceEvent& e : bench.pushedEvents())
        commands += e.kind == InstanceEvent::ModuleCommand ? 1 : 0;
    EXPECT_EQ(commands, 1u);
    // Delivering the announcement must not look like an outside change, or the next block would
    // repeat the control change just processed.
    bench.runModuleCommands();
    bench.runBlocks(1);
    EXPECT_EQ(bench.midiOutput(0).size(), 1u);  // the announcement sent nothing
    bench.clearOutputs();
    bench.setParameter(R::CurrentValue, 20);
    // Taken before the blocks run: the resent change belongs on the first sample of the next
    // block, ahead of the note queued 9 samples in.
    const int start = int(bench.position());
    bench.addMIDI(0, bench.position() + 9, 0x90, 60, 100);
    bench.runBlocks(2);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 2u);
    // Going from 30 to 20 is a step of -10, sent as 64 - 10 = 54 with the status and controller
    // number of the last control change.
    EXPECT_EQ((std::vector<int>{out[0].offset, out[0].status, out[0].data1, out[0].data2}),
              (std::vector<int>{start, 0xB2, 74, 54}));
    EXPECT_EQ((std::vector<int>{out[1].status, out[1].data1, out[1].data2}), (std::vector<int>{0x90, 60, 100}));
}

} // namespace tarvik::field_remappers_test
