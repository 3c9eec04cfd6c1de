/*
 * Runs forty blocks of seeded broken input through one spectral note module at a time and checks
 * after each block that the output is still usable. fuzz owns the bench, the input frames and one
 * block of bin numbers, and the check passed in by the test reads the module's output beside the
 * frames that produced it. The seeds are fixed, so a failing run can be repeated. Allocations add
 * up over the whole run and must stay at zero.
 */
#include "modules/spectral/notes/NotesRig.h"

#include "modules/spectral/notes/NoteRule.h"
#include "modules/spectral/notes/SpectralBinMonitor.h"
#include "modules/spectral/notes/SpectralCherizer.h"
#include "modules/spectral/notes/SpectralToFreqAmp.h"
#include "modules/spectral/notes/SpectralToMIDI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tarvik::test {
namespace spectral_notes_fuzz_test {

class FuzzedToMIDI : public SpectralToMIDI {
public:
    using SpectralToMIDI::midiPorts;
};
template <class T, int32_t Form>
class FormOf : public T {
public:
    // Bakes the constructor argument into the type, since fuzz takes only a type and gives the
    // module no arguments.
    FormOf() : T(Form) {}
};

// One value of a hostile spectrum: ordinary, not a number, infinite,
// huge, tiny or negative.
float wildValue(std::mt19937& random)
{
    constexpr float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                  -std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::denorm_min(),
                                  0.0f,
                                  -0.0f};
    std::uniform_int_distribution<int> pick(0, 9);
    const int k = pick(random);
    // k is 0 to 9 over nine special values, and a second draw lets three in ten of those through,
    // so about 27% of the values are special. k == 9 skips the second draw and is an ordinary
    // value.
    if (k < static_cast<int>(std::size(kSpecial)) && pick(random) < 3)
        return kSpecial[k];
    std::uniform_real_distribution<float> plain(-100.0f, 20000.0f);
    return plain(random);
}

double wildNumber(std::mt19937& random)
{
    constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 1e300, -1e300, 4294967296.0, -0.5};
    std::uniform_int_distribution<int> pick(0, 9);
    const int k = pick(random);
    // No second draw here: seven of ten picks are special. 1e300 and 4294967296.0 do not fit the
    // int32_t that binIndex() returns.
    if (k < static_cast<int>(std::size(kSpecial)))
        return kSpecial[k];
    std::uniform_real_distribution<double> plain(-10.0, 600.0);
    return plain(random);
}

// Seeded hostile frames and bin numbers through a module, block after
// block, under the allocation guard; check looks at each block's result.
template <class T, class Check>
void fuzz(uint32_t seed, Check check)
{
    FrameBench<T> bench(1024, 512, 4);
    FedFrames frames(bench);
    std::vector<Sample> binNumber(bench.dsp->bufferSize, 0.0);
    // The module keeps reading this buffer, so later blocks refill it in place and must not resize
    // it.
    bench.module.setSampleInputPointer(0, binNumber.data());
    std::mt19937 random(seed);
    for (int block = 0; block < 40; ++block) {
        for (size_t i = 0; i < frames.magnitude.size(); ++i)
            for (uint32_t k = 0; k < bench.bins(); ++k) {
                frames.magnitude[i][k] = wildValue(random);
                frames.frequency[i][k] = wildValue(random);
            }
        std::fill(binNumber.begin(), binNumber.end(), wildNumber(random));
        bench.run();
        check(bench, frames);
    }
    EXPECT_EQ(bench.allocations, 0u);
}

template <class Bench, class Frames>
void monitorCheck(Bench& bench, Frames&)
{
    const int32_t bin = bench.module.binIndex();
    EXPECT_GE(bin, 0);
    EXPECT_LT(bin, static_cast<int32_t>(bench.bins()));
    // Only NaN is ruled out; an infinite value may be shown.
    EXPECT_FALSE(std::isnan(bench.module.lastValue()));
    // Runs the idle path in each block too, while the module holds a value taken from hostile
    // frames.
    bench.module.OnIdle(100.0);
}

TEST(SpectralNotesFuzz, HostileFramesThroughEveryModule)
{
    fuzz<FuzzedToMIDI>(651, [](auto& bench, auto&) {
        auto& out = bench.module.midiPorts().out(0);
        // At most a note-off and the next note-on. A note-off also has status 0x90, with velocity
        // 0.
        EXPECT_LE(out.size(), 2u);
        for (const MIDIEvent& e : out) {
            EXPECT_EQ(e.status, 0x90);
            EXPECT_LE(e.data1, 127);
            EXPECT_FALSE(std::isnan(e.cents));
        }
        // Without this the messages could pile up over the blocks and break the limit of two.
        out.clear();
    });
    fuzz<SpectralCherizer>(652, [](auto& bench, auto& frames) {
        const auto& out = bench.module.frequencyPorts().out(0);
        for (size_t i = 0; i < frames.frequency.size(); ++i)
            for (uint32_t k = 0; k < bench.bins(); ++k) {
                const float f = frames.frequency[i][k];
                const int32_t n = note_rule::noteOf(f);
                // A frequency with a note must come out as exactly that note's frequency, so 452
                // Hz, which is note 69, gives 440 Hz. One without a note passes unchanged, and NaN
                // needs its own test because it never equals itself.
                if (n >= 0)
                    ASSERT_EQ(out[i][k], note_rule::noteFrequency(n));
                else
                    ASSERT_TRUE(out[i][k] == f || (std::isnan(f) && std::isnan(out[i][k])));
            }
    });
    fuzz<SpectralToFreqAmp>(653, [](auto& bench, auto&) {
        const Sample* frequency = bench.module.getSampleOutputBuffer(SpectralToFreqAmp::FrequencyOut);
        const Sample* amplitude = bench.module.getSampleOutputBuffer(SpectralToFreqAmp::AmplitudeOut);
        EXPECT_GE(frequency[0], 0.0);
        EXPECT_GE(amplitude[0], 0.0);
        EXPECT_FALSE(std::isnan(frequency[0]) || std::isnan(amplitude[0]));
    });
    // monitorCheck is a template and cannot be passed on by name alone, so a generic lambda wraps
    // it.
    const auto monitor = [](auto& bench, auto& frames) { monitorCheck(bench, frames); };
    fuzz<FormOf<FrequencyValueDisplay, 0>>(654, monitor);
    fuzz<FormOf<MagnitudeValueDisplay, 0>>(655, monitor);
    fuzz<FormOf<FrequencyValueExtractor, 0>>(656, monitor);
    fuzz<FormOf<MagnitudeValueExtractor, 0>>(657, monitor);
    fuzz<FormOf<MagnitudeValueExtractor, 1>>(658, monitor);
}

} // namespace spectral_notes_fuzz_test
} // namespace tarvik::test
