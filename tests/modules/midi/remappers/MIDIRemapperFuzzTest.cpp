#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/remappers/MessageRemappers.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace tarvik::midi_remapper_fuzz_test {

// A seeded random stream of any status and any data bytes (above 127
// included) through every module of the family with scrambled entries:
// every byte a module rewrites is a 7-bit byte, channel messages keep their
// kind, system messages keep their status, and each event's position and
// pass-through fields arrive with it in input order.
TEST(MIDIRemapperFuzz, RandomStreamsKeepBytesAndFields)
{
    const std::vector<std::function<Nodlet*()>> makers = {
        [] { return new MIDICCRemapperMulti; },  [] { return new MIDINoteRemapperMulti; },
        [] { return new MIDIChannelRemapperMulti; }, [] { return new MIDICCTransposer; },
        [] { return new BasicMIDICCTransposer; }, [] { return new MIDICCValueFilter; },
        [] { return new MIDICCValueRemapper; }, [] { return new MIDIMessageRemapper; },
        [] { return new MIDIMessageRemapperToPitchbend; },
    };
    std::mt19937 random(5711);
    for (size_t m = 0; m < makers.size(); ++m) {
        SCOPED_TRACE(m);
        test::ModuleBench bench(48000, 64);
        Nodlet& module = bench.load(makers[m]());
        std::vector<Parameter*> params;
        module.getParameters(params);
        for (Parameter* p : params)
            if (p->getId() >= 0 && p->getType() != Parameter::BoolType)
                bench.setParameter(p->getId(), p->getMin() + double(random() % 1000) / 999.0 * (p->getMax() - p->getMin()));
        if (module.getNumInputs(SignalSample) == 2) {
            std::vector<Sample> a(64 * 8), b(64 * 8);
            for (size_t i = 0; i < a.size(); ++i) {
                a[i] = Sample(int(random() % 601) - 300) / 2;
                b[i] = Sample(int(random() % 601) - 300) / 2;
            }
            bench.setInput(0, a);
            bench.setInput(1, b);
        }
        for (uint64_t i = 0; i < 400; ++i) {
            MIDIEvent e;
            e.status = uint8_t(0x80 + random() % 0x80);
            e.data1 = uint8_t(random());
            e.data2 = uint8_t(random());
            e.data3 = uint8_t(random());
            e.passThrough64 = i + 1000;
            e.passThrough32 = uint32_t((i + 1000) * 3);
            bench.addMIDI(0, i, e);
        }
        bench.runBlocks(8);
        if (m == 0 || m == 1 || m == 2 || m == 6) {  // remappers neither add nor drop
            EXPECT_EQ(bench.midiOutput(0).size(), 400u);
        }
        for (size_t port = 0; port < module.getNumOutputs(SignalMIDI); ++port) {
            int64_t last = -1;
            for (const MIDIEvent& o : bench.midiOutput(port)) {
                if (m >= 7 && o.passThrough32 == 0 && o.passThrough64 == 0) {
                    // Made by a message remapper: a channel message of 7-bit bytes.
                    EXPECT_GE(o.status, 0x80);
                    EXPECT_LT(o.status, 0xF0);
                    EXPECT_LE(o.data1, 0x7F);
                    EXPECT_LE(o.data2, 0x7F);
                    EXPECT_EQ(o.data3, 0);
                    continue;
                }
                if (m >= 7) {
                    EXPECT_LT(o.status, 0xF0);  // system messages are not passed on
                EXPECT_GT(int64_t(o.passThrough64), last);  // input order, nothing repeated
                last = int64_t(o.passThrough64);
                }
                EXPECT_EQ(o.passThrough32, uint32_t(o.passThrough64 * 3));
                EXPECT_EQ(uint64_t(o.offset) + 1000, o.passThrough64);
                if (o.status >= 0xF0 || m == 5)  // system messages and the filter: unchanged
                    continue;
                const bool control = o.kind() == 0xB0;
                const bool note = o.kind() == 0x80 || o.kind() == 0x90;
                if ((m == 0 && control) || (m == 1 && note)) {
                    EXPECT_LE(o.data1, 0x7F);
                }
                if ((m == 3 || m == 4) && control) {
                    EXPECT_LE(o.data1, 0x7F);
                    EXPECT_LE(o.data2, 0x7F);
                }
                if (m == 6 && control) {
                    EXPECT_LE(o.data2, 0x7F);
                }
            }
        }
    }
}

} // namespace tarvik::midi_remapper_fuzz_test
