#include "modules/midi/converters/NoteCreator.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

using CreatorSent = test::SentMessages;

// A signal of `length` samples: `base` everywhere, `value` from `from` on
// until `to` (exclusive).
std::vector<Sample> creatorStep(size_t length, Sample base, Sample value, size_t from, size_t to)
{
    std::vector<Sample> s(length, base);
    for (size_t i = from; i < to && i < length; ++i)
        s[i] = value;
    return s;
}

TEST(NoteCreator, NoteNumbersAndVelocities)
{
    struct Case {
        double f;
        int note;
    };
    // Nearest note, halves up; outside 0..127 or not above 0: none.
    for (const Case& c : {Case{440.0, 69}, Case{452.9, 70}, Case{261.63, 60}, Case{8.18, 0}, Case{12543.9, 127},
                          Case{7.9, -1}, Case{13000.0, -1}, Case{0.0, -1}, Case{-440.0, -1}, Case{NAN, -1}})
        EXPECT_EQ(NodletMIDINoteCreator::noteOfFrequency(c.f), c.note) << c.f;
    // Against 69 + 12 log2(f / 440) rounded half up, over a sweep.
    for (double f = 8.2; f < 12000.0; f *= 1.0137)
        EXPECT_EQ(NodletMIDINoteCreator::noteOfFrequency(f), int(std::floor(69.0 + 12.0 * std::log2(f / 440.0) + 0.5)))
            << f;
    EXPECT_EQ(NodletMIDINoteCreator::velocityOf(1.0), 127);
    EXPECT_EQ(NodletMIDINoteCreator::velocityOf(3.0), 127);
    EXPECT_EQ(NodletMIDINoteCreator::velocityOf(0.5), 64);
    EXPECT_EQ(NodletMIDINoteCreator::velocityOf(0.003), 0);
}

// Gate at exactly 1.0 starts a note at its sample, gate 0 ends it there;
// a gate of 0.5, a silent amplitude or an unplayable pitch start nothing.
TEST(NoteCreator, GateStartsAndEndsNotesSampleAccurately)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new NodletMIDINoteCreator);
    const size_t n = 64 * 4;
    std::vector<Sample> f(n, 440.0);
    std::vector<Sample> a(n, 1.0);
    std::vector<Sample> g = creatorStep(n, 0.0, 1.0, 10, 50);
    for (size_t i = 70; i < 90; ++i)
        g[i] = 0.5;  // not exactly 1.0
    for (size_t i = 100; i < 110; ++i)
        g[i] = 1.0, a[i] = 0.0;  // silent
    for (size_t i = 120; i < 130; ++i)
        g[i] = 1.0, f[i] = 13000.0;  // past note 127
    for (size_t i = 140; i < 150; ++i)
        g[i] = 1.0, f[i] = 7.9;  // below note 0
    for (size_t i = 200; i < 256; ++i)
        g[i] = 1.0, a[i] = 0.5;
    bench.setInput(NodletMIDINoteCreator::Frequency, f);
    bench.setInput(NodletMIDINoteCreator::Amplitude, a);
    bench.setInput(NodletMIDINoteCreator::Gate, g);
    bench.setInputConstant(NodletMIDINoteCreator::Trigger, 0.0);
    bench.runBlocks(4);
    EXPECT_EQ(test::sentMessages(bench), (CreatorSent{{10, 0x90, 69, 127}, {50, 0x90, 69, 0}, {200, 0x90, 69, 64}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// A trigger at exactly 1.0 while a note sounds ends it one sample before
// and restarts it at its own; at a block's first sample the pair is 0 and
// 1, and at block size 1 both stay inside the block.
TEST(NoteCreator, TriggerRestartsTheNote)
{
    for (uint32_t block : {64u, 1u}) {
        SCOPED_TRACE(block);
        test::ModuleBench bench(44100, int32_t(block));
        bench.load(new NodletMIDINoteCreator);
        bench.setInputConstant(NodletMIDINoteCreator::Frequency, 440.0);
        bench.setInputConstant(NodletMIDINoteCreator::Amplitude, 1.0);
        bench.setInput(NodletMIDINoteCreator::Gate, creatorStep(192, 0.0, 1.0, 5, 192));
        std::vector<Sample> t(192, 0.0);
        t[20] = 1.0;
        t[64] = 1.0;
        t[90] = 0.99;
        bench.setInput(NodletMIDINoteCreator::Trigger, t);
        bench.runBlocks(192 / block);
        for (const MIDIEvent& e : bench.midiOutput(0))
            EXPECT_LT(uint64_t(e.offset) % 64, 64u);
        if (block == 64) {
            EXPECT_EQ(test::sentMessages(bench), (CreatorSent{{5, 0x90, 69, 127},
                                                       {19, 0x90, 69, 0},
                                                       {20, 0x90, 69, 127},
                                                       {64, 0x90, 69, 0},
                                                       {65, 0x90, 69, 127}}));
        } else {
            // Every block holds one sample: end and restart share it.
            EXPECT_EQ(test::sentMessages(bench), (CreatorSent{{5, 0x90, 69, 127},
                                                       {20, 0x90, 69, 0},
                                                       {20, 0x90, 69, 127},
                                                       {64, 0x90, 69, 0},
                                                       {64, 0x90, 69, 127}}));
        }
    }
}

TEST(NoteCreator, MicrotonalCents)
{
    struct Case {
        double f;
        bool on;
        int note;
        double cents;
    };
    for (const Case& c : {Case{450.0, true, 69, 38.906}, Case{452.9, true, 70, -49.973}, Case{450.0, false, 69, 0.0},
                          Case{261.6255798339844, true, 60, 0.0}}) {
        test::ModuleBench bench(44100, 32);
        bench.load(new NodletMIDINoteCreator);
        bench.setParameter(NodletMIDINoteCreator::Microtonal, c.on ? 1.0 : 0.0);
        bench.setInputConstant(NodletMIDINoteCreator::Frequency, Sample(c.f));
        bench.setInputConstant(NodletMIDINoteCreator::Amplitude, 1.0);
        bench.setInput(NodletMIDINoteCreator::Gate, creatorStep(64, 0.0, 1.0, 3, 40));
        bench.setInputConstant(NodletMIDINoteCreator::Trigger, 0.0);
        bench.runBlocks(2);
        ASSERT_EQ(bench.midiOutput(0).size(), 2u) << c.f;
        EXPECT_EQ(bench.midiOutput(0)[0].data1, c.note);
        EXPECT_NEAR(bench.midiOutput(0)[0].cents, c.cents, 0.01) << c.f;
        EXPECT_NEAR(1200.0 * std::log2(c.f / (440.0 * std::exp2((c.note - 69) / 12.0))), c.on ? c.cents : 0.0,
                    c.on ? 0.01 : 40.0);
        EXPECT_EQ(bench.midiOutput(0)[1].cents, bench.midiOutput(0)[0].cents) << "the end carries the note's cents";
    }
}

} // namespace
} // namespace tarvik
