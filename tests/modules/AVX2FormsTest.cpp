/*
 * Renders a set of modules twice, with the AVX2 loops off and on, and demands the same output bits
 * from both. Each case makes a new module and feeds it fixed signals, so the switch is the only
 * thing that differs between the two runs. The inputs are chosen to reach awkward places such as
 * resets, ramps and edges inside a block. Input signals have kLength samples, which is the number
 * the two halves of a render play together.
 */
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/midi/converters/NoteExtractor.h"

#include "model/dsp/WideLoops.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace tarvik {
namespace avx2_forms_test {

using test::ModuleBench;

constexpr size_t kBlocks = 40;
constexpr uint32_t kBlock = 64;
// 40 blocks of 64 give 2560 samples.
constexpr size_t kLength = kBlocks * kBlock;

// A fixed pseudo-random signal in [lo, hi): the same every run.
std::vector<Sample> signal(uint32_t seed, double lo, double hi)
{
    std::vector<Sample> v(kLength);
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
    uint32_t x = seed * 2654435761u + 1;
    for (Sample& s : v) {
        x = x * 1664525u + 1013904223u;
        // The shift drops the low 8 bits and leaves 24, so dividing by 2^24 gives a fraction from
        // 0 up to but not including 1.
        s = static_cast<Sample>(lo + (hi - lo) * (x >> 8) / double(1 << 24));
    }
    return v;
}

// A gate that opens and closes at uneven lengths, at uneven levels.
std::vector<Sample> gate()
{
    // Stretches of 97 samples, of which every third is open. Stretch 1 has level 0.25 + 0.5 * 1/4
    // = 0.375 and stretch 4 has 0.75. As 97 is no multiple of the block size, edges fall inside
    // blocks.
    std::vector<Sample> v(kLength, 0);
    for (size_t k = 0; k < kLength; ++k)
        v[k] = (k / 97) % 3 == 1 ? Sample(0.25 + 0.5 * double((k / 97) % 5) / 4) : Sample(0);
    return v;
}

// make builds a fresh module for each render. feed is called twice in a render, so it must also
// work on a bench that has already played.
struct Case {
    const char* name;
    std::function<Nodlet*()> make;
    std::function<void(ModuleBench&)> feed;
};

void feedOscillator(ModuleBench& b, int wave, bool bandLimited)
{
    b.setParameter(ToneGenerator::WaveType, wave);
    b.setParameter(ToneGenerator::BandLimited, bandLimited ? 1 : 0);
    // Frequencies past the Nyquist frequency and below 0 too, and resets.
    b.setInput(ToneGenerator::Frequency, signal(1, -2000, 30000));
    b.setInput(ToneGenerator::Amplitude, signal(2, -1, 1));
    std::vector<Sample> reset(kLength, 0);
    // Every 301 samples, so the resets land at changing places within the blocks of 64.
    for (size_t k = 0; k < kLength; k += 301)
        reset[k] = 1;
    b.setInput(ToneGenerator::PhaseReset, reset);
    b.setInput(ToneGenerator::PhaseOffset, signal(3, 0, 1));
}

void feedEnvelope(ModuleBench& b, int attackCurve, int releaseCurve)
{
    b.setParameter(NodletAR::AttackCurve, attackCurve);
    b.setParameter(NodletAR::ReleaseCurve, releaseCurve);
    // The times change with each sample and may come close to 0, the shortest an attack can be.
    b.setInput(NodletAR::AttackTime, signal(4, 0, 60));
    b.setInput(NodletAR::ReleaseTime, signal(5, 0, 90));
    b.setInput(NodletAR::GateIn, gate());
    std::vector<Sample> trigger(kLength, 0);
    for (size_t k = 40; k < kLength; k += 613)
        trigger[k] = 1;
    b.setInput(NodletAR::Trigger, trigger);
}

void feedMixer(ModuleBench& b, size_t inputs)
{
    // Each input gets its own seed; with equal signals, two swapped inputs would go unnoticed.
    for (size_t i = 0; i < inputs; ++i)
        b.setInput(i, signal(uint32_t(10 + i), -1, 1));
    // Pan and volume changes ramp; between them the gains hold.
    b.setParameter(Mixer::stripParameter(0, Mixer::Pan), 0.2);
    b.setParameter(Mixer::stripParameter(1, Mixer::Volume), 0.37);
}

void feedFIR(ModuleBench& b)
{
    // Sets every third point to a scattered value from -1 to 1. Point 3 gets (23757 % 2001 - 1000)
    // / 1000 = 0.746.
    for (int k = 0; k < FIRTable::kPoints; k += 3)
        b.setParameter(k, double((k * 7919) % 2001 - 1000) / 1000.0);
    b.setInput(FIRTable::AudioIn, signal(20, -1, 1));
}

// Notes that start, overlap and end inside and across blocks, with glides
// and amplitude ramps between held stretches.
void feedExtractor(ModuleBench& b)
{
    b.setParameter(NodletMIDIToFreqAmp::GlideTime, 2);
    // Events are placed relative to the current position, so the second feed adds its notes after
    // what has been played.
    const uint64_t at = b.position();
    for (uint64_t k = 0; k < 12; ++k) {
        const uint64_t on = at + k * 101;
        b.addMIDI(0, on, 0x90, uint8_t(40 + (k * 7) % 40), uint8_t(20 + k * 9));
        // Notes start 101 samples apart and a released one lasts 77, so it ends before the next
        // begins. Notes 1, 4, 7 and 10 get no note-off, and these overlap the later ones.
        if (k % 3 != 1)
            b.addMIDI(0, on + 77, 0x80, uint8_t(40 + (k * 7) % 40));
    }
}

const Case kCases[] = {
    {"sine", [] { return new ToneGenerator; }, [](ModuleBench& b) { feedOscillator(b, ToneGenerator::Sine, false); }},
    {"ramp", [] { return new ToneGenerator; }, [](ModuleBench& b) { feedOscillator(b, ToneGenerator::Ramp, false); }},
    {"saw, band limited", [] { return new ToneGenerator; },
     [](ModuleBench& b) { feedOscillator(b, ToneGenerator::Saw, true); }},
    {"square, band limited", [] { return new ToneGenerator; },
     [](ModuleBench& b) { feedOscillator(b, ToneGenerator::Square, true); }},
    {"attack release, linear", [] { return new NodletAR; }, [](ModuleBench& b) { feedEnvelope(b, 0, 0); }},
    {"attack release, logarithmic / exponential", [] { return new NodletAR; },
     [](ModuleBench& b) { feedEnvelope(b, 1, 2); }},
    {"attack release, exponential / logarithmic", [] { return new NodletAR; },
     [](ModuleBench& b) { feedEnvelope(b, 2, 1); }},
    {"note extractor", [] { return new NodletMIDIToFreqAmp; }, feedExtractor},
    {"FIR table", [] { return new FIRTable; }, feedFIR},
    {"ITU mixer", [] { return new MixerITUOut(3, 1); }, [](ModuleBench& b) { feedMixer(b, 3); }},
    {"stereo mixer", [] { return new MixerStereoOut(3, 2); }, [](ModuleBench& b) { feedMixer(b, 6); }},
};

// Runs the case with the AVX2 forms on or off; the vector paths are allowed
// either way, so only the forms differ.
std::vector<std::vector<Sample>> render(const Case& c, bool avx2)
{
    ModuleBench bench(48000, kBlock);
    // Both switches are set before the module is loaded, so it never runs under any other setting.
    bench.dsp().useVectors = true;
    bench.dsp().useAVX2Forms = avx2;
    Nodlet& m = bench.load(c.make());
    c.feed(bench);
    bench.runBlocks(kBlocks / 2);
    c.feed(bench);  // the second half starts with new ramps
    bench.runBlocks(kBlocks / 2);
    std::vector<std::vector<Sample>> outputs;
    for (size_t o = 0; o < m.getConnectors(Nodlet::Outputs).size(); ++o)
        if (m.getConnectors(Nodlet::Outputs)[o].type == SignalSample)
            outputs.push_back(bench.output(o));
    return outputs;
}

// Returns the first index where the samples differ, or the largest size_t if none do. Comparing
// bytes tells -0.0 from 0.0 and lets equal NaN bits match, unlike ==. b must be at least as long
// as a.
size_t firstDifference(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    for (size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(Sample)) != 0)
            return k;
    return std::numeric_limits<size_t>::max();
}

TEST(AVX2Forms, GiveThePortableFormsBitsExactly)
{
    // Without the instructions there is no second form to run, so the test is skipped and not
    // failed.
    if (!processorRunsAVX2())
        GTEST_SKIP() << "this processor has no AVX2";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto portable = render(c, false);
        const auto wide = render(c, true);
        // The sizes are asserted first because the loop indexes both results with the same
        // numbers.
        ASSERT_EQ(portable.size(), wide.size());
        for (size_t o = 0; o < portable.size(); ++o) {
            ASSERT_EQ(portable[o].size(), kLength);
            ASSERT_EQ(wide[o].size(), kLength);
            EXPECT_EQ(firstDifference(portable[o], wide[o]), std::numeric_limits<size_t>::max()) << "output " << o;
        }
        // The fixture plays: a silent render would compare equal for nothing.
        double energy = 0;
        // Only the first output is summed, so that is the one each case has to make audible.
        for (Sample s : portable[0])
            energy += std::fabs(double(s));
        EXPECT_GT(energy, 1.0);
    }
}

} // namespace avx2_forms_test
} // namespace tarvik
