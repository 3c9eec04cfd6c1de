/*
 * Drives both audio switchers through parameters and MIDI program changes, and checks which output
 * carries the input and what the parameters then report. Audio and parameters are checked apart,
 * because a switch made during processing reaches the parameters only when the bench runs the
 * module commands. The helpers serve both modules: a test tone that is easy to tell from silence,
 * a search for the one active output and a check of the published parameters. Output indexes count
 * from 0, while mode parameters count from 1.
 */
#include "modules/audio/routing/AudioSwitcher.h"
#include "modules/audio/routing/AudioSwitcher2.h"

#include "model/registry/Generator0.h"
#include "model/registry/Generator1.h"
#include "model/registry/Generator2.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

using test::ModuleBench;

// The offset of 0.5 keeps the tone from starting at zero, so even a short range of it differs from
// silence.
std::vector<Sample> switcherTone(size_t n, double freq)
{
    std::vector<Sample> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = Sample(0.5 + std::sin(freq * i));
    return s;
}

// The end is limited to the length of the capture, so the default covers everything from the start
// index on. An empty range counts as silent.
bool silent(const std::vector<Sample>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        if (v[i] != 0)
            return false;
    return true;
}

// Active output as the outputs show it over the captured range [from, to):
// the one pin that carries the input, -1 when none or several do.
int activeOutput(const ModuleBench& bench, const std::vector<Sample>& x, size_t from, size_t to)
{
    // The range must lie inside both the capture and x, since the comparison below doesn't limit
    // it as silent() does. A pin that is neither silent nor an exact copy ends the search with -1,
    // so a fading output doesn't count as active.
    int found = -1;
    for (size_t pin = 0; pin < bench.module().getNumOutputs(SignalSample); ++pin) {
        const auto& y = bench.output(pin);
        if (silent(y, from, to))
            continue;
        if (!std::equal(y.begin() + from, y.begin() + to, x.begin() + from) || found >= 0)
            return -1;
        found = static_cast<int>(pin);
    }
    return found;
}

// Mode parameters 1..n read 0 for the active output and 1 elsewhere.
void expectPublished(const ModuleBench& bench, int n, int active)
{
    // The active index is zero-based: with active 7, parameter 0 reads 7 and mode parameter 8 is
    // the one that reads 0. A failed ASSERT leaves only this helper, and the calling test goes on.
    EXPECT_EQ(bench.parameterInt(0), active);
    for (int k = 1; k <= n; ++k)
        ASSERT_EQ(bench.parameterInt(k), k == active + 1 ? 0 : 1) << "mode parameter " << k;
}

TEST(AudioSwitcher, IdentityPinsAndParameters)
{
    std::unique_ptr<Nodlet> m(Generator0<AudioSwitcher>().create());
    EXPECT_EQ(m->getTypeId(), "com.tarvik.AudioSwitcher");
    EXPECT_EQ(m->getInstanceName(), "Audio Switcher");
    EXPECT_EQ(m->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(m->getNumOutputs(SignalSample), 16u);
    EXPECT_EQ(m->getNumInputs(SignalMIDI), 1u);
    EXPECT_FALSE(m->hasFlags(Nodlet::FlagStepByStep));

    Parameter* active = m->getParameter(0);
    EXPECT_EQ(active->getName(), "Active Output");
    EXPECT_EQ(active->getGUIKind(), 3);
    auto choices = active->getChoices();
    ASSERT_EQ(choices.size(), 16u);
    EXPECT_EQ(choices[0], "Output 1");
    EXPECT_EQ(choices[15], "Output 16");
    // Parameter 0 holds the selection, 1 to 16 hold the modes of the outputs with the same number,
    // and 17 switches the fades. Index 18 is past the end and gives null.
    Parameter* mode5 = m->getParameter(5);
    EXPECT_EQ(mode5->getName(), "Processing Mode Output 5");
    EXPECT_EQ(mode5->getGUIKind(), 0);
    EXPECT_EQ(mode5->getMax(), 2.0);
    EXPECT_EQ(m->getParameter(17)->getName(), "Use fade windows");
    EXPECT_EQ(m->getParameter(17)->getType(), Parameter::BoolType);
    EXPECT_EQ(m->getParameter(18), nullptr);
}

TEST(AudioSwitcher, StartsOnTheFirstOutputAndPublishesIt)
{
    ModuleBench bench(44100, 64);
    bench.load(new AudioSwitcher);
    const auto x = switcherTone(256, 0.1);
    bench.setInput(0, x);
    bench.runBlocks(2);
    EXPECT_EQ(activeOutput(bench, x, 0, 128), 0);
    expectPublished(bench, 16, 0);
}

TEST(AudioSwitcher, ProgramChangesSelectOutputsForTheWholeBlock)
{
    ModuleBench bench(44100, 64);
    AudioSwitcher& sw = bench.load(new AudioSwitcher);
    const auto x = switcherTone(512, 0.1);
    bench.setInput(0, x);
    // The event sits at sample 50 of the second block, yet output index 3 must carry that block
    // from its first sample: the events of a block are read before its audio is routed.
    bench.addMIDI(0, 64 + 50, 0xC5, 19);         // any channel; 19 AND 15 = output 4
    bench.addMIDI(0, 128 + 3, 0xC0, 2);          // several in one block: the last wins
    bench.addMIDI(0, 128 + 40, 0x90, 9, 100);    // not a program change
    bench.addMIDI(0, 128 + 60, 0xCF, 7);
    bench.runBlocks(3);
    EXPECT_EQ(activeOutput(bench, x, 0, 64), 0);
    EXPECT_EQ(activeOutput(bench, x, 64, 128), 3);
    EXPECT_EQ(activeOutput(bench, x, 128, 192), 7);
    EXPECT_EQ(sw.getActiveOutput(), 7);
    // The processing thread never announces: the GUI thread publishes.
    EXPECT_EQ(bench.parameterInt(0), 0);
    // The switch is already in effect for the audio. Running the queued commands is what brings
    // parameter 0 and the modes up to date.
    bench.runModuleCommands();
    expectPublished(bench, 16, 7);
}

TEST(AudioSwitcher, ModeParametersSelectOnlyWithZero)
{
    ModuleBench bench(44100, 64);
    AudioSwitcher& sw = bench.load(new AudioSwitcher);
    // Writing 0 to mode parameter 5 selects output index 4. The parameters are up to date at once
    // here, with no block run and no commands called for by the test.
    bench.setParameter(5, 0);
    EXPECT_EQ(sw.getActiveOutput(), 4);
    expectPublished(bench, 16, 4);
    // The other two mode values leave the selection where it is, even on an output that isn't
    // active.
    for (double v : {1.0, 2.0}) {
        bench.setParameter(9, v);
        EXPECT_EQ(sw.getActiveOutput(), 4);
    }
    bench.setParameter(0, 11);
    EXPECT_EQ(sw.getActiveOutput(), 11);
    expectPublished(bench, 16, 11);
}

TEST(AudioSwitcher, WithoutFadesTheOldOutputIsSilentForTheWholeSwitchBlock)
{
    ModuleBench bench(44100, 64);
    bench.load(new AudioSwitcher);
    const auto x = switcherTone(256, 0.1);
    bench.setInput(0, x);
    // One block on output 0 first gives it a signal to lose. The switch then takes effect at
    // sample 64, the start of the second block.
    bench.runBlocks(1);
    bench.setParameter(0, 2);
    bench.runBlocks(1);
    EXPECT_TRUE(silent(bench.output(0), 64, 128));
    EXPECT_EQ(activeOutput(bench, x, 64, 128), 2);
}

TEST(AudioSwitcher, FadesCrossOverSixMilliseconds)
{
    ModuleBench bench(44100, 256);
    // Six milliseconds at 44100 Hz are 264.6 samples, cut to 264. This is longer than one block of
    // 256, so the fade must carry its position over a block border.
    ASSERT_EQ(bench.dsp().fadeLength, 264u);
    bench.load(new AudioSwitcher);
    bench.setParameter(17, 1);
    bench.setInputConstant(0, 1);
    bench.runBlocks(1);
    // With the steady block dropped, index 0 of the capture is the first sample of the fade and
    // lines up with index 0 of the table.
    bench.clearOutputs();
    bench.setParameter(0, 1);
    bench.runBlocks(3);
    const double* fade = bench.dsp().fadeTable;
    const auto& in = bench.output(1);
    const auto& out = bench.output(0);
    // The fade takes one sample less than the table has entries. The old output gets 1 - fade, so
    // both gains add up to 1 at each step, and from sample 263 on the values are exactly 1 and 0.
    for (size_t t = 0; t < 263; ++t) {
        ASSERT_NEAR(in[t], fade[t], 1e-6) << t;
        ASSERT_NEAR(out[t], 1 - fade[t], 1e-6) << t;
    }
    for (size_t t = 263; t < 768; ++t) {
        ASSERT_EQ(in[t], 1) << t;
        ASSERT_EQ(out[t], 0) << t;
    }
}

TEST(AudioSwitcher, RepublishesAfterSkippedBlocks)
{
    ModuleBench bench(44100, 64);
    AudioSwitcher& sw = bench.load(new AudioSwitcher);
    bench.setParameter(0, 6);
    bench.runBlocks(2);
    // Someone wrote the parameters while the module was not processed.
    sw.setParameterInt(sw.getParameter(0), 1);
    // Parameter 7 is the mode of output index 6, the active one, so both writes contradict the
    // real state. They change only the stored values: the switch itself stays on 6.
    sw.setParameterInt(sw.getParameter(7), 1);
    bench.runBlocks(1);
    bench.runModuleCommands();
    EXPECT_EQ(bench.parameterInt(0), 1);  // consecutive blocks: nothing republished
    // The gap in the run of blocks is what makes the module publish its state again, which undoes
    // both foreign writes.
    bench.skipBlocks(2);
    bench.runBlocks(1);
    bench.runModuleCommands();
    expectPublished(bench, 16, 6);
}

TEST(AudioSwitcher2, SizedMonoForm)
{
    std::unique_ptr<Nodlet> m(Generator1<AudioSwitcher2, int32_t>(32).create());
    EXPECT_EQ(m->getTypeId(), "com.tarvik.AudioSwitcher2_32");
    EXPECT_EQ(m->getInstanceName(), "Audio Switcher");
    EXPECT_EQ(m->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(m->getNumOutputs(SignalSample), 32u);
    // The numbering keeps room for 128 modes whatever the size: with 32 outputs, indexes 33 and up
    // are null, and the fade switch still sits at 129.
    EXPECT_NE(m->getParameter(32), nullptr);
    EXPECT_EQ(m->getParameter(33), nullptr);
    EXPECT_EQ(m->getParameter(129)->getName(), "Use fade windows");
    EXPECT_EQ(m->getParameter(0)->getMax(), 31.0);

    ModuleBench bench(44100, 64);
    // release() gives up the pointer, so m is null from here on and the module is reached through
    // sw.
    AudioSwitcher2& sw = bench.load(static_cast<AudioSwitcher2*>(m.release()));
    const auto x = switcherTone(128, 0.2);
    bench.setInput(0, x);
    // The program is masked by the number of outputs less one: 40 AND 31 = 8. Sample 70 lies in
    // the second block, hence the range from 64 below.
    bench.addMIDI(0, 70, 0xC2, 40);
    bench.runBlocks(2);
    EXPECT_EQ(sw.getActiveOutput(), 8);
    EXPECT_EQ(activeOutput(bench, x, 64, 128), 8);
    bench.runModuleCommands();
    expectPublished(bench, 32, 8);
}

TEST(AudioSwitcher2, StereoPairsMoveTogether)
{
    std::unique_ptr<Nodlet> m(Generator2<AudioSwitcher2, int32_t, bool>(16, true).create());
    EXPECT_EQ(m->getTypeId(), "com.tarvik.AudioSwitcher2S_16");
    ModuleBench bench(44100, 64);
    AudioSwitcher2& sw = bench.load(static_cast<AudioSwitcher2*>(m.release()));
    ASSERT_EQ(sw.getNumInputs(SignalSample), 2u);
    ASSERT_EQ(sw.getNumOutputs(SignalSample), 32u);
    const auto& ins = sw.getConnectors(Nodlet::Inputs);
    EXPECT_EQ(ins[0].name, "Left Input");
    EXPECT_EQ(ins[1].name, "Right Input");
    const auto& outs = sw.getConnectors(Nodlet::Outputs);
    EXPECT_EQ(outs[0].name, "Output  1 Left");
    EXPECT_EQ(outs[31].name, "Output  16 Right");

    bench.setParameter(129, 1);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, -1);
    // The selection is made before the first block, so the fade starts at sample 0 of the capture.
    // Output index 2 covers pins 4 and 5, while pins 0 and 1 of the old pair fade out.
    bench.setParameter(0, 2);
    bench.runBlocks(8);
    const double* fade = bench.dsp().fadeTable;
    EXPECT_NEAR(bench.output(4)[100], fade[100], 1e-6);
    EXPECT_NEAR(bench.output(5)[100], -fade[100], 1e-6);
    EXPECT_NEAR(bench.output(1)[100], -(1 - fade[100]), 1e-6);
    EXPECT_EQ(bench.output(4).back(), 1);
    EXPECT_EQ(bench.output(5).back(), -1);
    for (size_t pin = 0; pin < 32; ++pin) {
        if (pin != 4 && pin != 5) {
            EXPECT_EQ(bench.output(pin).back(), 0) << pin;
        }
    }
}

TEST(AudioSwitcher2, EveryProgramHasItsOwnOutputAt128)
{
    // With blocks of one sample each program change gets a block of its own, so none is overridden
    // by a later one. Program p arrives at sample p and must send that same sample to output p.
    ModuleBench bench(44100, 1);
    AudioSwitcher2& sw = bench.load(new AudioSwitcher2(128, false));
    EXPECT_EQ(sw.getTypeId(), "com.tarvik.AudioSwitcher2_128");
    for (int program = 0; program < 128; ++program)
        bench.addMIDI(0, static_cast<uint64_t>(program), 0xC0, static_cast<uint8_t>(program));
    bench.setInputConstant(0, 1);
    bench.runBlocks(128);
    for (int program = 0; program < 128; ++program)
        ASSERT_EQ(bench.output(program)[program], 1) << program;
    bench.runModuleCommands();
    expectPublished(bench, 128, 127);
}

} // namespace
} // namespace tarvik
