/*
 * Checks the pass-through modules for audio, MIDI and discrete events, and their terminal forms,
 * which have inputs but no outputs. The pass-through forms must copy their input unchanged. An
 * audio terminal instead registers with a clock and, on each tick, evaluates the modules connected
 * to it. To observe this, the tests connect a source that counts its evaluations and then tick the
 * clock by hand. They cover muting, destruction and a change to settings that bring their own
 * clock.
 */
#include "modules/audio/routing/AudioDummy.h"
#include "modules/discrete/DiscreteDummy.h"
#include "modules/midi/MIDIDummy.h"

#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/registry/Generator0.h"
#include "model/registry/Generator1.h"
#include "model/registry/Generator2.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/ModuleBench.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

// An instance whose post-clock list is a real clock.
class ClockContext : public test::FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    // Both calls go to the real clock below, so a terminal that registers with the instance is
    // ticked when a test posts to that clock.
    void addPostClockListener(ClockListener* l) override { clock.addPostClockListener(l); }
    bool removePostClockListener(ClockListener* l) override { return clock.removePostClockListener(l); }
    Clock clock;
};

// Makes m a source that counts its evaluations and outputs the count.
void makeCountingSource(test::TestModule& m)
{
    // The module has no inputs and one output. The count written to it already includes the
    // current evaluation, so after three blocks the output reads 3.
    m.pins(SignalSample, 0, 1);
    m.onProcess = [](test::TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = Sample(self.blocks);
    };
}

TEST(Dummies, IdentityPinsAndFlags)
{
    // The default sizes have no suffix in their type id: two channels give Dummy or DummyTerminal,
    // while 8 and 128 are appended.
    const struct {
        Nodlet* module;
        const char* typeId;
        uint32_t sampleIn, sampleOut, midiIn, midiOut;
        bool step;
    } cases[] = {
        {Generator0<AudioDummy>().create(), "com.tarvik.Dummy", 2, 2, 0, 0, true},
        {Generator1<AudioDummy, int32_t>(8).create(), "com.tarvik.Dummy_8", 8, 8, 0, 0, true},
        {Generator2<AudioDummy, uint32_t, bool>(2, true).create(), "com.tarvik.DummyTerminal", 2, 0, 0, 0, true},
        {Generator2<AudioDummy, uint32_t, bool>(128, true).create(), "com.tarvik.DummyTerminal_128", 128, 0, 0, 0, true},
        {Generator0<MIDIDummy>().create(), "com.tarvik.MIDIDummy", 0, 0, 1, 1, false},
        {Generator1<MIDIDummy, bool>(true).create(), "com.tarvik.MIDIDummyTerminal", 0, 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        // The table holds plain pointers, and each is owned from here on. The checks below don't
        // leave the loop on failure, so the later modules are still taken over and freed.
        std::unique_ptr<Nodlet> m(c.module);
        EXPECT_EQ(m->getTypeId(), c.typeId);
        EXPECT_EQ(m->getNumInputs(SignalSample), c.sampleIn) << c.typeId;
        EXPECT_EQ(m->getNumOutputs(SignalSample), c.sampleOut) << c.typeId;
        EXPECT_EQ(m->getNumInputs(SignalMIDI), c.midiIn) << c.typeId;
        EXPECT_EQ(m->getNumOutputs(SignalMIDI), c.midiOut) << c.typeId;
        EXPECT_EQ(m->hasFlags(Nodlet::FlagStepByStep), c.step) << c.typeId;
        EXPECT_TRUE(m->hasFlags(Nodlet::FlagModeAndFades));
        EXPECT_FALSE(m->hasFlags(Nodlet::FlagRandomize));
        EXPECT_FALSE(m->hasFlags(Nodlet::FlagPresets));
        EXPECT_EQ(m->getGUIType(), Nodlet::GUINone);
    }
}

TEST(Dummies, AudioPassThroughCopiesBlocksAndSteps)
{
    ModuleBench blocks(44100, 16), steps(44100, 16);
    for (ModuleBench* b : {&blocks, &steps}) {
        b->load(new AudioDummy(3u, false));
        b->setInput(0, {1, 2, 3, 4, 5});
        b->setInputConstant(2, -0.5);
    }
    ModuleBench::runBoth(blocks, steps, 2);
    EXPECT_EQ(blocks.output(0)[4], 5);
    // Input 1 was never given a signal and must come out as silence, while its neighbours carry
    // theirs. Index 31 is the last sample of the second block.
    EXPECT_EQ(blocks.output(1)[0], 0);
    EXPECT_EQ(blocks.output(2)[31], -0.5);
}

TEST(Dummies, MIDIPassThroughKeepsEveryField)
{
    ModuleBench bench(44100, 32);
    bench.load(new MIDIDummy(false));
    bench.addMIDI(0, 3, 0x90, 60, 100);
    bench.addMIDI(0, 40, 0x80, 60, 0);
    bench.runBlocks(2);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].status, 0x90);
    EXPECT_EQ(out[0].offset, 3);
    EXPECT_EQ(out[1].data1, 60);
    // The capture counts offsets from the start of the run, so an event in the second block of 32
    // keeps its 40 and doesn't become 8.
    EXPECT_EQ(out[1].offset, 40);
}

TEST(Dummies, TerminalPullsItsChainOncePerBlockUntilMuted)
{
    // The order of declarations matters: locals are destroyed in reverse, so the settings and the
    // context with its clock outlive the modules that use them.
    DSPInfo dsp(44100, 64, 512, 4, 0, 0);
    ClockContext context(&dsp);
    test::TestModule source("com.tarvik.test.Counting");
    makeCountingSource(source);
    ASSERT_TRUE(source.init(&context, &dsp));
    std::unique_ptr<Nodlet> terminal(Generator2<AudioDummy, uint32_t, bool>(2, true).create());
    ASSERT_TRUE(terminal->init(&context, &dsp));
    // The source feeds the second input, so the terminal must pull more than its first pin.
    test::connectSample(source, 0, *terminal, 1);

    uint64_t stamp = 0;
    // Each tick has a new time stamp one block after the last: 0, 64 and 128 here, then 192 while
    // muted and 256 after the mute ends.
    for (int b = 0; b < 3; ++b, stamp += 64)
        context.clock.postClock(stamp);
    EXPECT_EQ(source.blocks, 3);
    // The terminal has no output to read, so its input buffer shows that the third evaluation
    // reached it.
    EXPECT_EQ(terminal->getSampleInput(1)[0], 3);

    terminal->setProcessingMode(Nodlet::ModeMute, false);
    context.clock.postClock(stamp);
    stamp += 64;
    // A muted terminal ignores the tick, and with nothing else pulling it the source isn't
    // evaluated either.
    EXPECT_EQ(source.blocks, 3);
    terminal->setProcessingMode(Nodlet::ModeProcess, false);
    context.clock.postClock(stamp);
    EXPECT_EQ(source.blocks, 4);

    // Destruction leaves the instance's clock.
    terminal.reset();
    context.clock.postClock(stamp + 64);
    EXPECT_EQ(source.blocks, 4);
}

TEST(Dummies, TerminalFollowsTheClockOfItsSettings)
{
    DSPInfo plain(44100, 64, 512, 4, 0, 0);
    ClockContext context(&plain);
    test::TestModule source("com.tarvik.test.Counting");
    makeCountingSource(source);
    ASSERT_TRUE(source.init(&context, &plain));
    AudioDummy terminal(2u, true);
    ASSERT_TRUE(terminal.init(&context, &plain));
    test::connectSample(source, 0, terminal, 0);

    auto adapter = std::make_unique<DSPInfo>(44100, 64, 512, 4, 0, 1);
    // These settings carry a clock of their own, unlike the plain ones, which leave the terminal
    // on the clock of the instance.
    ASSERT_NE(adapter->clock, nullptr);
    // The notice comes before the new settings on each change. The reset then moves the terminal
    // to the clock that belongs to the settings.
    terminal.preDSPInfoChanged();
    ASSERT_TRUE(terminal.resetDSPInfo(adapter.get()));
    context.clock.postClock(0);
    EXPECT_EQ(source.blocks, 0) << "the instance's clock no longer ticks it";
    adapter->clock->postClock(0);
    adapter->clock->postClock(64);
    EXPECT_EQ(source.blocks, 2);

    // The terminal has to return to the plain settings before the adapter is destroyed, as it
    // would otherwise keep using settings and a clock that no longer exist.
    terminal.preDSPInfoChanged();
    ASSERT_TRUE(terminal.resetDSPInfo(&plain));
    adapter.reset();
    context.clock.postClock(128);
    // Two ticks from the adapter and one from the instance make 3, so the way back registers the
    // terminal once and not twice.
    EXPECT_EQ(source.blocks, 3);
}

#ifdef NODLET_DISCRETE
TEST(Dummies, DiscretePassThroughAndTerminal)
{
    std::unique_ptr<Nodlet> through(Generator0<DiscreteDummy>().create());
    std::unique_ptr<Nodlet> terminal(Generator1<DiscreteDummy, bool>(true).create());
    EXPECT_EQ(through->getTypeId(), "com.tarvik.DiscreteDummy");
    EXPECT_EQ(terminal->getTypeId(), "com.tarvik.DiscreteDummyTerminal");
    EXPECT_EQ(through->getNumOutputs(SignalDiscrete), 1u);
    EXPECT_EQ(terminal->getNumOutputs(SignalDiscrete), 0u);
    EXPECT_FALSE(through->hasFlags(Nodlet::FlagStepByStep));

    DSPInfo dsp(44100, 64, 512, 4, 0, 0);
    test::FakeNodletContext context(&dsp);
    ASSERT_TRUE(through->init(&context, &dsp));
    DiscreteEvent e = DiscreteEvent::none();
    e.offset = 7;
    // The event is put straight into the input list and process() is called by hand, so no bench
    // or clock takes part in the copy.
    through->getDiscreteInputEvents(0).push_back(e);
    through->process();
    ASSERT_EQ(through->getDiscreteOutputEvents(0).size(), 1u);
    EXPECT_EQ(through->getDiscreteOutputEvents(0)[0].offset, 7);
}
#endif

} // namespace
} // namespace tarvik
