/*
 * Plays random but repeatable MIDI streams through the program change, aftertouch and channel
 * pressure modules with random settings. For each subject it builds a bench, draws parameters and
 * input signals, queues the events while keeping a copy of each, runs the blocks and then matches
 * what came out with the copies. An event carries its index in the list of copies in a
 * pass-through field, which is how an output record finds its source. The checks are rules that
 * hold for any settings, so no expected output is written down.
 */
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace tarvik::midi_table_fuzz_test {

// The kind is the upper half of the status byte that the module acts on. The routes flag is off
// for the transposers, which may drop an event when wrapping is off.
struct Subject {
    const char* name;
    std::function<Nodlet*()> make;
    uint8_t kind;
    bool routes;  // filters: every event leaves exactly once
};

// Seeded random streams (any status, data bytes past 0x7F, tagged records)
// through every module of the family with random settings: each event
// leaves at most once (exactly once through a filter or a remapper) in input
// order, with its offset, time, cents, third byte and pass-through fields;
// messages of other kinds leave untouched; rewritten bytes stay 7-bit.
TEST(MIDITableFuzz, RandomStreamsKeepRecordsWhole)
{
    const std::vector<Subject> subjects = {
        {"pc filter", [] { return new MIDIPCFilter; }, 0xC0, true},
        {"pc remapper", [] { return new MIDIPCRemapperMulti; }, 0xC0, true},
        {"pc transposer", [] { return new MIDIPCTransposer; }, 0xC0, false},
        {"basic pc transposer", [] { return new MIDIBasicPCTransposer; }, 0xC0, false},
        {"at filter", [] { return new MIDIAftertouchFilter; }, 0xA0, true},
        {"at pressure filter", [] { return new MIDIAftertouchPressureFilter; }, 0xA0, true},
        {"at remapper", [] { return new MIDIAftertouchRemapperMulti; }, 0xA0, true},
        {"at transposer", [] { return new MIDIAftertouchTransposer; }, 0xA0, false},
        {"basic at transposer", [] { return new BasicMIDIAftertouchTransposer; }, 0xA0, false},
        {"cp filter", [] { return new MIDIChannelPressureFilter; }, 0xD0, true},
        {"cp pressure filter", [] { return new MIDIChannelPressurePressureFilter; }, 0xD0, true},
        {"cp remapper", [] { return new MIDIChannelPressureRemapperMulti; }, 0xD0, true},
    };
    constexpr uint32_t kBlock = 32;
    constexpr size_t kBlocks = 16;
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.name);
        // Seeded anew for each subject, so its stream does not depend on which subjects ran before
        // it.
        std::mt19937 random(4321);
        test::ModuleBench bench(44100, int32_t(kBlock));
        Nodlet* module = s.make();
        bench.load(module);
        std::vector<Parameter*> parameters;
        module->getParameters(parameters);
        // Parameters with negative ids and text parameters are left alone. For numbers, random() %
        // 1000 / 999 runs from 0 to 1 with both ends included, so the lowest and highest settings
        // can be drawn.
        for (Parameter* p : parameters)
            if (p->getId() >= 0 && p->getType() != Parameter::StringType)
                bench.setParameter(p->getId(), p->getType() == Parameter::BoolType
                                                   ? double(random() % 2)
                                                   : p->getUserMin() + double(random() % 1000) / 999.0
                                                                           * (p->getUserMax() - p->getUserMin()));
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin) {
            // One sample for every position of the run, 32 * 16 = 512. The range goes well past
            // 127 on both sides so that the offset limit is reached too.
            std::vector<Sample> signal(kBlock * kBlocks);
            for (Sample& x : signal)
                x = Sample(std::uniform_real_distribution<double>(-300, 300)(random));
            bench.setInput(pin, signal);
        }
        std::vector<MIDIEvent> sent;
        // Steps of 1 to 3 keep the positions rising and below the end of the last block, so each
        // event is played.
        for (uint64_t position = 0; position < kBlock * kBlocks; position += 1 + random() % 3) {
            MIDIEvent e;
            // About half the events are forced to the subject's own kind on a random channel; the
            // rest take any status from 0x80 to 0xFF.
            e.status = uint8_t(random() % 2 ? s.kind | (random() % 16) : 0x80 + random() % 128);
            e.data1 = uint8_t(random());
            e.data2 = uint8_t(random());
            e.data3 = uint8_t(random());
            e.hostTime = random();
            e.cents = float(random() % 100) / 7.0f;
            // Taken before the push_back below, so it equals the index this event will have in the
            // list.
            e.passThrough64 = sent.size();
            e.passThrough32 = uint32_t(random());
            bench.addMIDI(0, position, e);
            // Only the kept copy gets the offset; the bench is told the position separately. The
            // output is later compared with this position counted from the start of the run.
            e.offset = int32_t(position);
            sent.push_back(e);
        }
        bench.runBlocks(kBlocks);
        size_t received = 0;
        for (size_t port = 0; port < module->getNumOutputs(SignalMIDI); ++port) {
            // Restarted for each port, as order is only kept within one output. The index must
            // strictly rise, so an event sent twice on the same port fails as well.
            int64_t previous = -1;
            for (const MIDIEvent& e : bench.midiOutput(port)) {
                // Stops before a damaged tag could be used as an index into the list.
                ASSERT_LT(e.passThrough64, sent.size());
                const MIDIEvent& in = sent[e.passThrough64];
                EXPECT_GT(int64_t(e.passThrough64), previous);
                previous = int64_t(e.passThrough64);
                EXPECT_EQ(e.offset, in.offset);
                EXPECT_EQ(e.hostTime, in.hostTime);
                EXPECT_EQ(e.cents, in.cents);
                EXPECT_EQ(e.data3, in.data3);
                EXPECT_EQ(e.passThrough32, in.passThrough32);
                // Judged by the status that went in, so a module that wrongly turned a message
                // into another kind is still caught.
                if ((in.status & 0xF0) != s.kind) {
                    EXPECT_EQ(e.status, in.status);
                    EXPECT_EQ(e.data1, in.data1);
                    EXPECT_EQ(e.data2, in.data2);
                } else {
                    // Only the kind is compared, because the channel pressure remapper rewrites
                    // the channel.
                    EXPECT_EQ(e.status & 0xF0, s.kind);
                    // A byte may leave as it came, even above 0x7F, since filters do not alter
                    // what they pass; a changed byte must fit in 7 bits.
                    EXPECT_TRUE(e.data1 == in.data1 || e.data1 <= 0x7F);
                    EXPECT_TRUE(e.data2 == in.data2 || e.data2 <= 0x7F);
                }
                ++received;
            }
        }
        if (s.routes)
            EXPECT_EQ(received, sent.size());
        else
            EXPECT_LE(received, sent.size());
        EXPECT_EQ(bench.processingAllocations(), 0u);
    }
}

} // namespace tarvik::midi_table_fuzz_test
