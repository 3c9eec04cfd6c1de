/*
 * Checks how the audio matrices route inputs to outputs, in mono and in stereo pairs, and how a
 * switched crosspoint fades in or out. Each test loads a matrix into a ModuleBench, sets
 * crosspoint and fade parameters between blocks, and compares the recorded output with the input
 * times windowAt. The bench's outputs grow from run to run, so sample indices count from the start
 * of the test. The last test runs one script in blocks and in single steps and expects equal
 * outputs.
 */
#include "modules/matrix/AudioMatrix2.h"

#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tarvik {
namespace audio_matrix_test {

using test::ModuleBench;

// The fade window as the DSP settings define it: sin(i (1/L) pi/2).
double windowAt(int i, int length)
{
    // With length 264 this is 0 at i = 0 and about 0.707 at i = 132. At i = 263 it is about
    // 0.99998, yet the tests expect exactly full gain there, so a fade covers L - 1 samples.
    return std::sin((i * (1.0 / length)) * (M_PI / 2.0));
}

// Faded samples are compared within this tolerance; full gain and silence after a fade are
// compared exactly.
constexpr double kWindowTol = 1e-6;

TEST(AudioMatrix, OutputsAreSumsOfTheRoutedInputsOthersSilent)
{
    ModuleBench bench(44100, 64);
    AudioMatrix& m = bench.load(new AudioMatrix());
    EXPECT_EQ(m.getTypeId(), "com.tarvik.AudioMatrix");
    EXPECT_EQ(m.getNumInputs(SignalSample), 8u);
    EXPECT_EQ(m.fadeParameterId(), 64);
    EXPECT_TRUE(m.hasFlags(Nodlet::FlagStepByStep));
    for (size_t pin = 0; pin < 8; ++pin)
        bench.setInput(pin, test::noiseSignal(256, static_cast<uint32_t>(pin + 3)));
    // A crosspoint's parameter is input * width + output: 7 * 8 + 6 = 62 joins input 7 to output
    // 6. The 64 crosspoints take ids 0 to 63, so the fade parameter follows at 64.
    bench.setParameter(0 * 8 + 0, 1);
    bench.setParameter(1 * 8 + 0, 1);
    bench.setParameter(7 * 8 + 6, 1);
    bench.runBlocks(4);
    const auto x0 = test::noiseSignal(256, 3), x1 = test::noiseSignal(256, 4), x7 = test::noiseSignal(256, 10);
    for (size_t k = 0; k < 256; ++k) {
        ASSERT_EQ(bench.output(0)[k], Sample(x0[k] + x1[k])) << k;
        ASSERT_EQ(bench.output(6)[k], x7[k]) << k;
        for (size_t pin : {1u, 2u, 3u, 4u, 5u, 7u})
            ASSERT_EQ(bench.output(pin)[k], 0) << pin << " " << k;
    }
}

// Fade length L of the settings, the gains of a fade-in over blocks of 64
// (w[0..63] ... w[192..255], then w[256..262] and full gain from the 8th
// sample of the fifth block at 44.1 kHz) and the mirrored fade-out.
TEST(AudioMatrix, FadesFollowTheWindowAtEachRate)
{
    const struct {
        int rate;
        int length;
    } rates[] = {{44100, 264}, {48000, 288}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.rate);
        ModuleBench bench(r.rate, 64);
        AudioMatrix2& m = bench.load(new AudioMatrix2(16));
        ASSERT_EQ(static_cast<int>(bench.dsp().fadeLength), r.length);
        const std::vector<Sample> x = test::noiseSignal(2048, 5);
        bench.setInput(2, x);
        // Fades are enabled before the crosspoint is switched; a switch made without them goes to
        // full gain at once.
        bench.setParameter(m.fadeParameterId(), 1);
        bench.setParameter(2 * 16 + 9, 1);
        bench.runBlocks(8);
        const std::vector<Sample>& y = bench.output(9);
        for (int k = 0; k < r.length - 1; ++k)
            ASSERT_NEAR(y[k], windowAt(k, r.length) * x[k], kWindowTol) << k;
        for (int k = r.length - 1; k < 512; ++k)
            ASSERT_EQ(y[k], x[k]) << k;

        bench.setParameter(2 * 16 + 9, 0);
        bench.runBlocks(8);
        // The fade-out starts at sample 512, after eight blocks of 64, and uses 1 - w from the
        // window's start, so its first sample still has full gain.
        for (int k = 0; k < r.length - 1; ++k)
            ASSERT_NEAR(y[512 + k], (1.0 - windowAt(k, r.length)) * x[512 + k], kWindowTol) << k;
        for (int k = 512 + r.length - 1; k < 1024; ++k)
            ASSERT_EQ(y[k], 0) << k;
    }
}

TEST(AudioMatrix, SwitchingBackDuringAFadeStartsAFreshFade)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(16));
    bench.setInputConstant(0, 1.0);
    bench.setParameter(m.fadeParameterId(), 1);
    bench.setParameter(0, 1);
    bench.runBlocks(2);
    // Off and on again with no block in between: the fade does not carry on from w[128] but starts
    // again at w[0].
    bench.setParameter(0, 0);
    bench.setParameter(0, 1);
    bench.runBlocks(1);
    const std::vector<Sample>& y = bench.output(0);
    EXPECT_EQ(y[128], 0.0) << "w[0]";
    EXPECT_NEAR(y[129], windowAt(1, 264), kWindowTol);

    // Without fades the input passes at full gain from the next block on.
    bench.setParameter(m.fadeParameterId(), 0);
    bench.setParameter(1 * 16 + 0, 1);
    bench.setInputConstant(1, 0.5);
    bench.runBlocks(1);
    // The sum is 1.0 + 0.5. Had the fade gone on, its gain at this point would be w[64], about
    // 0.37, and the sum about 0.87.
    EXPECT_EQ(y[192], 1.5) << "the running fade ended with the switch";
}

TEST(AudioMatrix, ApplyingEveryParameterFadesEachOnCrosspointIn)
{
    ModuleBench bench(44100, 64);
    AudioMatrix& m = bench.load(new AudioMatrix());
    bench.setInputConstant(3, 1.0);
    bench.setParameter(3 * 8 + 1, 1);
    bench.setParameter(m.fadeParameterId(), 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(1)[0], 1.0);
    // The crosspoint was switched on before fades were enabled, so it has been at full gain;
    // applying the parameters fades it in again from 0 although its value is unchanged.
    m.parameterChanged(Nodlet::AllParameters, nullptr);
    bench.runBlocks(5);
    const std::vector<Sample>& y = bench.output(1);
    for (int k = 0; k < 263; ++k)
        ASSERT_NEAR(y[64 + k], windowAt(k, 264), kWindowTol) << k;
    EXPECT_EQ(y[64 + 263], 1.0);
}

TEST(AudioMatrix, StereoPairsRouteLeftToLeftAndRightToRight)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(8, true));
    EXPECT_EQ(m.getTypeId(), "com.tarvik.AudioMatrix2S_8");
    ASSERT_EQ(m.getNumInputs(SignalSample), 16u);
    EXPECT_EQ(m.getConnectors(Nodlet::Outputs)[11].name, "Output 6 Right");
    const std::vector<Sample> left = test::noiseSignal(512, 1), right = test::noiseSignal(512, 2);
    bench.setInput(6, left);
    bench.setInput(7, right);
    bench.setParameter(m.fadeParameterId(), 1);
    // Crosspoints address pairs in a stereo matrix: pair 3 is input pins 6 and 7, pair 5 is output
    // pins 10 and 11. The connector names count pairs from 1, hence Output 6 Right for pin 11.
    bench.setParameter(3 * 8 + 5, 1);
    bench.runBlocks(8);
    for (size_t k = 0; k < 512; ++k) {
        const double gain = k < 263 ? windowAt(static_cast<int>(k), 264) : 1.0;
        ASSERT_NEAR(bench.output(10)[k], gain * left[k], kWindowTol) << k;
        ASSERT_NEAR(bench.output(11)[k], gain * right[k], kWindowTol) << k;
        for (size_t pin : {0u, 6u, 7u, 9u, 12u, 15u})
            ASSERT_EQ(bench.output(pin)[k], 0) << pin;
    }
}

// The larger matrices clear only what they wrote: an output switched off
// without fades is silent in the next block, and nothing the engine left in
// an output (a bypass copy) survives the return to processing.
TEST(AudioMatrix, OutputsNoLongerRoutedAreSilent)
{
    ModuleBench bench(44100, 64);
    AudioMatrix2& m = bench.load(new AudioMatrix2(16));
    for (size_t pin = 0; pin < 16; ++pin)
        bench.setInputConstant(pin, 0.25 * double(pin + 1));
    bench.setParameter(4 * 16 + 4, 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(4)[63], 1.25);
    bench.setParameter(4 * 16 + 4, 0);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(4)[64], 0.0);

    m.setProcessingMode(Nodlet::ModeBypass, false);
    m.bypassCopy();
    // Makes sure the bypass left a signal in the buffer; otherwise silence afterwards would prove
    // nothing.
    ASSERT_NE(m.getSampleOutputBuffer(2)[0], 0.0);
    m.setProcessingMode(Nodlet::ModeProcess, false);
    bench.runBlocks(1);
    for (size_t pin = 0; pin < 16; ++pin)
        EXPECT_EQ(bench.output(pin)[128], 0.0) << pin;
}

// The same script of switches, run block by block and one sample at a
// time, gives the same output, fades included.
TEST(AudioMatrix, StepsAndBlocksAgreeThroughFades)
{
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        ModuleBench blocks(44100, 64), steps(44100, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            AudioMatrix2& m = b->load(new AudioMatrix2(16, stereo));
            for (size_t pin = 0; pin < m.getNumInputs(SignalSample); ++pin)
                b->setInput(pin, test::noiseSignal(2048, static_cast<uint32_t>(pin + 11)));
            b->setParameter(m.fadeParameterId(), 1);
        }
        // Each entry applies before one block of 64, and an empty one lets fades run on; a fade at
        // 44.1 kHz reaches into a fifth block. Crosspoint 0 goes off and back on while fading, and
        // 17 goes off at sample 320, with its fade over by sample 583 of the 640.
        const std::vector<std::pair<int, double>> script[] = {
            {{0, 1}, {17, 1}}, {}, {{0, 0}, {2 * 16 + 1, 1}}, {{0, 1}}, {}, {{17, 0}}, {}, {}, {}, {}};
        for (const auto& changes : script) {
            for (const auto& [id, value] : changes) {
                blocks.setParameter(id, value);
                steps.setParameter(id, value);
            }
            blocks.runBlocks(1);
            steps.runSamples(64);
        }
        ModuleBench::expectSameOutputs(blocks, steps);
        // Rules out that the two benches agree merely because both are silent.
        EXPECT_NE(blocks.output(1)[300], 0.0);
    }
}

} // namespace audio_matrix_test
} // namespace tarvik
