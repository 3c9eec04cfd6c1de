#include "modules/generators/BandLimitedWavetables.h"
#include "modules/generators/ToneGenerator.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"
#include "support/ScriptedRandom.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik {
namespace tone_generator_test {

using test::ModuleBench;

// 4800 samples at 48 kHz: bins 10 Hz apart, and every frequency used here
// runs a whole number of periods in it, so nothing leaks between bins.
constexpr int kRate = 48000;
constexpr size_t kLength = 4800;
constexpr size_t kSkip = 1024;  // samples rendered before the analysed ones

using test::amplitudeSpectrum;
using test::strayLevel;

std::vector<Sample> render(int wave, bool bandLimited, double frequency, size_t samples)
{
    ModuleBench bench(kRate, 256);
    bench.load(new ToneGenerator);
    bench.setParameter(ToneGenerator::WaveType, wave);
    bench.setParameter(ToneGenerator::BandLimited, bandLimited ? 1 : 0);
    bench.setInputConstant(ToneGenerator::Frequency, static_cast<Sample>(frequency));
    bench.setInputConstant(ToneGenerator::Amplitude, 1);
    bench.runBlocks((samples + 255) / 256);
    return bench.output(0);
}

struct BandLimitedCase {
    int wave;
    const char* name;
    double blendGain;
    double singleGain;
    double (*amplitude)(int n);  // of harmonic n in the spectrum
    double firstAmplitude;
};

const BandLimitedCase kBandLimitedCases[] = {
    {ToneGenerator::Square, "square", 1 / 0.94348, 1.0, [](int n) { return n % 2 ? 1.0 / n : 0.0; }, 1.0},
    {ToneGenerator::Saw, "saw", 1 / 0.9341, 1.0, [](int n) { return 1.0 / (2.0 * n); }, 0.5},
    {ToneGenerator::Triangular, "triangle", 1 / 1.23143, 1 / 1.23143,
     [](int n) { return n % 2 ? 1.0 / (double(n) * n) : 0.0; }, 1.0},
};

// 1 kHz at 48 kHz: 24 harmonics lie below the Nyquist frequency, so the
// 23-harmonic table plays (the 24th would sit on the Nyquist frequency);
// every partial has the spectrum's amplitude times the blend gain, and
// nothing else comes within 80 dB of the fundamental.
TEST(ToneGenerator, BandLimitedSpectraHaveOnlyTheirHarmonics)
{
    for (const BandLimitedCase& c : kBandLimitedCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Sample> y = render(c.wave, true, 1000, kSkip + kLength);
        const std::vector<double> spectrum = amplitudeSpectrum(y, kSkip, kLength);
        for (int n = 1; n <= 23; ++n) {
            const double expected = c.amplitude(n) * c.blendGain;
            const double got = spectrum[size_t(n) * 100];
            if (expected == 0)
                EXPECT_LT(20 * std::log10(got / spectrum[100] + 1e-30), -80.0) << "harmonic " << n;
            else
                EXPECT_NEAR(got, expected, 0.005 * expected) << "harmonic " << n;
        }
        EXPECT_LT(strayLevel(spectrum, 100), -80.0);
    }
}

// Above a quarter of the rate only the fundamental fits: a pure sinusoid of
// the spectrum's first amplitude times the single gain.
TEST(ToneGenerator, AboveAQuarterOfTheRateAPureSinePlays)
{
    for (const BandLimitedCase& c : kBandLimitedCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Sample> y = render(c.wave, true, 15000, kSkip + kLength);
        const std::vector<double> spectrum = amplitudeSpectrum(y, kSkip, kLength);
        const double expected = c.firstAmplitude * c.singleGain;
        EXPECT_NEAR(spectrum[1500], expected, 0.005 * expected);
        double rest = 0;
        for (size_t k = 0; k < spectrum.size(); ++k)
            if (k != 1500)
                rest = std::max(rest, spectrum[k]);
        EXPECT_LT(20 * std::log10(rest / spectrum[1500] + 1e-30), -80.0);
    }
}

// The same check finds the aliases of the plain table saw at 5 kHz (its
// harmonics above 24 kHz fold back between the harmonics).
TEST(ToneGenerator, PlainSawAliases)
{
    const std::vector<Sample> y = render(ToneGenerator::Saw, false, 5000, kSkip + kLength);
    EXPECT_GT(strayLevel(amplitudeSpectrum(y, kSkip, kLength), 500), -80.0);
}

// Exactly half the rate still plays on the plain block path (the test is
// "above"), while the band-limited one is silent from there on; above it
// both block paths are silent.
TEST(ToneGenerator, HalfTheRatePlaysOnlyOnThePlainPath)
{
    const struct {
        bool bandLimited;
        double frequency;
        bool sounds;
    } cases[] = {{false, 24000, true}, {true, 24000, false}, {false, 24001, false}, {true, 24001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bandLimited << " " << c.frequency);
        const std::vector<Sample> y = render(ToneGenerator::Square, c.bandLimited, c.frequency, 512);
        double peak = 0;
        for (Sample v : y)
            peak = std::max(peak, std::fabs(double(v)));
        EXPECT_EQ(peak > 0.5, c.sounds) << peak;
    }
}

// Band limiting means nothing to sine, noise and ramp: choosing them
// disables the switch (its state), keeping its value.
TEST(ToneGenerator, WavesWithoutBandLimitingDisableTheSwitch)
{
    ModuleBench bench(44100, 64);
    ToneGenerator& osc = bench.load(new ToneGenerator);
    EXPECT_EQ(osc.getConnectors(Nodlet::Inputs)[0].name, "Frequency Input (Hz) [0, 22050]");
    const bool enabled[] = {false, true, true, true, false, false};
    for (int wave : {1, 0, 2, 4, 3, 5, 1}) {
        bench.setParameter(ToneGenerator::WaveType, wave);
        const Parameter* p = osc.getParameter(ToneGenerator::BandLimited);
        EXPECT_EQ(p->getState(), enabled[wave]) << wave;
        EXPECT_EQ(bench.parameter(ToneGenerator::BandLimited), 1.0) << wave;
    }
}

// On the step path only frequencies above 0 play band-limited: a negative
// or NaN one is silent there and leaves the player where it was (it would
// read below the first table); the block path plays a negative frequency
// as its size and silences NaN.
TEST(ToneGenerator, StepPathSilencesFrequenciesAtOrBelowZeroAndNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double f : {-1000.0, 0.0, nan}) {
        SCOPED_TRACE(f);
        ModuleBench bench(kRate, 64);
        ToneGenerator& osc = bench.load(new ToneGenerator);
        bench.setParameter(ToneGenerator::WaveType, ToneGenerator::Saw);
        bench.setInputConstant(ToneGenerator::Frequency, static_cast<Sample>(f));
        bench.setInputConstant(ToneGenerator::Amplitude, 1);
        bench.setInputConstant(ToneGenerator::PhaseOffset, 0.25f);
        bench.runSamples(64);
        for (Sample v : bench.output(0))
            ASSERT_EQ(v, 0);
        EXPECT_EQ(osc.player(SawSet).phase, 0.0);
    }
    const std::vector<Sample> up = render(ToneGenerator::Saw, true, 1000, 256);
    const std::vector<Sample> down = render(ToneGenerator::Saw, true, -1000, 256);
    EXPECT_EQ(up, down);
    for (Sample v : render(ToneGenerator::Saw, true, nan, 256))
        ASSERT_EQ(v, 0);
}

// Block and step paths play the same tone for every wave but noise (the
// plain step path takes 512/sr in single precision).
TEST(ToneGenerator, BlockAndStepPathsAgree)
{
    for (int wave : {0, 1, 2, 3, 5})
        for (bool bandLimited : {false, true}) {
            SCOPED_TRACE(testing::Message() << wave << " " << bandLimited);
            ModuleBench blocks(kRate, 64), steps(kRate, 64);
            for (ModuleBench* b : {&blocks, &steps}) {
                b->load(new ToneGenerator);
                b->setParameter(ToneGenerator::WaveType, wave);
                b->setParameter(ToneGenerator::BandLimited, bandLimited);
                b->setInputConstant(ToneGenerator::Frequency, 700);
                b->setInputConstant(ToneGenerator::Amplitude, 0.5f);
                b->setInputConstant(ToneGenerator::PhaseOffset, 0.25f);
                std::vector<Sample> reset(640, 0);
                reset[300] = 1;
                b->setInput(ToneGenerator::PhaseReset, reset);
            }
            ModuleBench::runBoth(blocks, steps, 10);
            ModuleBench::expectSameOutputs(blocks, steps, 1e-4);
        }
}

// A block without resets and offsets takes the steady loop, which must give
// the general loop's bits and phase: frequencies that wrap, past the Nyquist
// frequency, negative, infinite and NaN (which stops the phase until the
// next block with a reset), for every basic table.
TEST(ToneGenerator, SteadyBlocksGiveTheGeneralLoopsBits)
{
    using namespace tone_generator;
    if (!SharedTables::filled())
        SharedTables::fill();
    constexpr uint32_t kN = 64;
    std::vector<Sample> f(kN), a(kN), zeros(kN, 0), general(kN), steadyOut(kN);
    for (uint32_t i = 0; i < kN; ++i) {
        f[i] = static_cast<Sample>(std::fmod(i * 2731.0, 60000.0) - 9000.0);
        a[i] = static_cast<Sample>(std::sin(i * 0.37));
    }
    f[5] = static_cast<Sample>(std::numeric_limits<double>::infinity());
    f[40] = static_cast<Sample>(std::numeric_limits<double>::quiet_NaN());
    zeros[7] = static_cast<Sample>(-0.0);
    const double increment = 512.0 / kRate, nyquist = double(float(kRate / 2));
    for (const BasicWaveTable& table : SharedTables::smallWaveTables)
        for (double start : {0.0, 3.25, 511.9}) {
            for (uint32_t to : {4u, 39u, kN}) {
                SCOPED_TRACE(testing::Message() << start << " " << to);
                const Block g{f.data(), a.data(), zeros.data(), zeros.data(), general.data(), to};
                const Block s{f.data(), a.data(), zeros.data(), zeros.data(), steadyOut.data(), to};
                ASSERT_TRUE(steady(s));
                const double pg = plainBlock(g, table, increment, nyquist, start);
                const double ps = steadyBlock(s, table, increment, nyquist, start);
                EXPECT_EQ(std::memcmp(&pg, &ps, sizeof pg), 0) << pg << " " << ps;
                EXPECT_EQ(std::memcmp(general.data(), steadyOut.data(), to * sizeof(Sample)), 0);
            }
        }
    // A reset or any offset but a zero leaves the block to the general loop.
    for (const auto& [pin, value] : {std::pair{2, 1.0}, std::pair{3, 1e-30}, std::pair{3, -0.5}}) {
        std::vector<Sample> r(kN, 0), o(kN, 0);
        (pin == 2 ? r : o)[63] = static_cast<Sample>(value);
        EXPECT_FALSE(steady(Block{f.data(), a.data(), r.data(), o.data(), general.data(), kN})) << value;
    }
}

// A phase run off to NaN or infinity (a bad input) reads point 0 of the
// table, never outside it, and recovers at the next reset.
TEST(ToneGenerator, BadFrequenciesStayInsideTheTables)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (int wave : {0, 2, 5}) {
        SCOPED_TRACE(wave);
        ModuleBench bench(kRate, 64);
        bench.load(new ToneGenerator);
        bench.setParameter(ToneGenerator::WaveType, wave);
        bench.setParameter(ToneGenerator::BandLimited, 0);
        std::vector<Sample> f(128, 1000), reset(128, 0);
        f[10] = static_cast<Sample>(-inf);
        f[11] = static_cast<Sample>(std::numeric_limits<double>::quiet_NaN());
        reset[64] = 1;
        bench.setInput(ToneGenerator::Frequency, f);
        bench.setInput(ToneGenerator::PhaseReset, reset);
        bench.setInputConstant(ToneGenerator::Amplitude, 1);
        bench.runBlocks(2);
        const std::vector<Sample> fresh = render(wave, false, 1000, 64);
        for (size_t i = 0; i < 128; ++i)
            ASSERT_TRUE(std::isfinite(double(bench.output(0)[i]))) << i;
        // From the reset on, the tone is a fresh one's, one step along.
        for (size_t i = 0; i < 63; ++i)
            ASSERT_EQ(bench.output(0)[64 + i], fresh[i]) << i;
    }
}

// While the band-limited output is silenced (frequency 0, amplitude 0 or
// NaN) the player stands still and a reset is ignored; the plain path
// resets even above the Nyquist frequency.
TEST(ToneGenerator, SilencedBandLimitedPlayerHoldsItsPhase)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double frequency, amplitude;
    } cases[] = {{0, 1}, {1000, 0}, {1000, nan}, {-30000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.amplitude);
        ModuleBench bench(kRate, 64);
        ToneGenerator& osc = bench.load(new ToneGenerator);
        bench.setParameter(ToneGenerator::WaveType, ToneGenerator::Saw);
        std::vector<Sample> f(128, 1000), a(128, 1), reset(128, 0);
        for (size_t i = 64; i < 128; ++i) {
            f[i] = static_cast<Sample>(c.frequency);
            a[i] = static_cast<Sample>(c.amplitude);
        }
        reset[70] = 1;
        bench.setInput(ToneGenerator::Frequency, f);
        bench.setInput(ToneGenerator::Amplitude, a);
        bench.setInput(ToneGenerator::PhaseReset, reset);
        bench.runBlocks(1);
        const double phase = osc.player(SawSet).phase;
        EXPECT_NE(phase, 0.0);
        bench.runBlocks(1);
        EXPECT_EQ(osc.player(SawSet).phase, phase);
        for (size_t i = 64; i < 128; ++i)
            ASSERT_EQ(bench.output(0)[i], 0) << i;
    }
    ModuleBench plain(kRate, 64);
    plain.load(new ToneGenerator);
    plain.setParameter(ToneGenerator::WaveType, ToneGenerator::Saw);
    plain.setParameter(ToneGenerator::BandLimited, 0);
    std::vector<Sample> f(64, 1000), reset(64, 0);
    f[10] = 30000;
    reset[10] = 1;
    plain.setInput(ToneGenerator::Frequency, f);
    plain.setInput(ToneGenerator::PhaseReset, reset);
    plain.setInputConstant(ToneGenerator::Amplitude, 1);
    plain.runBlocks(1);
    const std::vector<Sample> fresh = render(ToneGenerator::Saw, false, 1000, 64);
    EXPECT_EQ(plain.output(0)[10], 0);
    EXPECT_EQ(plain.output(0)[11], fresh[0]);
}

// The block path is taken again only after "Wave Type" or "Band Limited"
// changed: each change plays from the next block. The plain waves share one
// phase, which the band-limited block leaves where it was.
TEST(ToneGenerator, WaveAndBandLimitingChangesPlayFromTheNextBlock)
{
    ModuleBench bench(kRate, 64);
    auto& osc = bench.load(new ToneGenerator);
    bench.setInputConstant(ToneGenerator::Frequency, 1000);
    bench.setInputConstant(ToneGenerator::Amplitude, 1);
    bench.runBlocks(1);
    bench.setParameter(ToneGenerator::WaveType, ToneGenerator::Saw);
    const double start = osc.player(SawSet).phase;
    bench.runBlocks(1);
    const double played = osc.player(SawSet).phase;
    EXPECT_NE(played, start);
    bench.setParameter(ToneGenerator::BandLimited, 0);
    bench.runBlocks(1);
    EXPECT_EQ(osc.player(SawSet).phase, played);
    bench.setParameter(ToneGenerator::WaveType, ToneGenerator::Sine);
    bench.runBlocks(1);
    const std::vector<Sample> sine = render(ToneGenerator::Sine, false, 1000, 192);
    const std::vector<Sample> saw = render(ToneGenerator::Saw, false, 1000, 128);
    const std::vector<Sample>& y = bench.output(0);
    EXPECT_TRUE(std::equal(y.begin(), y.begin() + 64, sine.begin()));
    EXPECT_TRUE(std::equal(y.begin() + 128, y.begin() + 192, saw.begin() + 64));
    EXPECT_TRUE(std::equal(y.begin() + 192, y.end(), sine.begin() + 128));
}

// After a reset the band-limited triangle, like the plain one, starts at
// zero and rises; after a stop every wave plays as a new module's.
TEST(ToneGenerator, ResetAndStopStartTheWavesAfresh)
{
    for (bool bandLimited : {false, true}) {
        SCOPED_TRACE(bandLimited);
        const std::vector<Sample> y = render(ToneGenerator::Triangular, bandLimited, 100, 64);
        EXPECT_NEAR(y[0], 0.0, 0.02);
        EXPECT_GT(y[5], y[0]);
        EXPECT_GT(y[10], y[5]);
    }
    for (int wave : {0, 1, 2, 3, 5})
        for (bool bandLimited : {false, true}) {
            SCOPED_TRACE(testing::Message() << wave << " " << bandLimited);
            ModuleBench bench(kRate, 256);
            ToneGenerator& osc = bench.load(new ToneGenerator);
            bench.setParameter(ToneGenerator::WaveType, wave);
            bench.setParameter(ToneGenerator::BandLimited, bandLimited);
            bench.setInputConstant(ToneGenerator::Frequency, 1000);
            bench.setInputConstant(ToneGenerator::Amplitude, 1);
            bench.runBlocks(1);
            osc.stop();
            osc.start();
            bench.clearOutputs();
            bench.runBlocks(1);
            EXPECT_EQ(bench.output(0), render(wave, bandLimited, 1000, 256));
        }
}

// Noise takes only the amplitude: each sample is a draw scaled to -1..1,
// rounded to single precision, times the amplitude, on both paths.
TEST(ToneGenerator, NoiseIsScaledDrawsTimesTheAmplitude)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps);
        test::ScriptedRandom draws({0, 2147483647, 1073741824, 123456789});
        ModuleBench bench(kRate, 64);
        bench.load(new ToneGenerator);
        bench.setParameter(ToneGenerator::WaveType, ToneGenerator::Noise);
        bench.setInputConstant(ToneGenerator::Frequency, 1000);
        bench.setInputConstant(ToneGenerator::PhaseReset, 1);
        bench.setInputConstant(ToneGenerator::Amplitude, 0.5f);
        if (steps)
            bench.runSamples(64);
        else
            bench.runBlocks(1);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(bench.output(0)[i], static_cast<Sample>(static_cast<float>(draws.bipolar(i)) * Sample(0.5))) << i;
    }
}

// The sets hold, table by table, the running sums of the spectrum's
// sinusoids (computed here directly).
TEST(BandLimitedWavetables, TablesAreSumsOfTheirHarmonics)
{
    for (const HarmonicSpectrumSpec& spec : kHarmonicSpectrumSpecs) {
        SCOPED_TRACE(spec.name);
        const HarmonicSpectrum s = createHarmonicSpectrum(spec);
        ASSERT_EQ(s.count, 401);
        const BandLimitedWavetableSet& set = sharedBandLimitedSet(spec.setIndex);
        ASSERT_EQ(set.tableCount, 400);
        ASSERT_EQ(set.tableLength, 4096);
        for (int k : {0, 1, 22, 399})
            for (int j : {0, 1, 1000, 2048, 4095}) {
                double sum = 0;
                for (int n = 1; n <= k + 1; ++n) {
                    const double amplitude = spec.harmonicStep == 2 && n % 2 == 0 ? 0.0
                                             : spec.setIndex == SawSet            ? 1.0 / (2.0 * n)
                                             : spec.setIndex == SquareSet         ? 1.0 / n
                                                                                  : 1.0 / (double(n) * n);
                    sum += amplitude * std::sin(2 * M_PI * (n * j / 4096.0 + spec.phaseOffset));
                }
                ASSERT_NEAR(set.table(k)[j], sum, 1e-9) << k << " " << j;
            }
    }
}

} // namespace tone_generator_test
} // namespace tarvik
