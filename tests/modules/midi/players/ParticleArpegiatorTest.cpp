#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "modules/midi/players/ParticleSimulation.h"

#include "support/ModuleBench.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik::particle_arpegiator_test {

constexpr double kStep = ParticleSimulation::kPeriod;

ParticleSimulation::Settings ledge(int count, double flow)
{
    ParticleSimulation::Settings s;
    s.count = count;
    s.flow = flow;
    s.showBalls = false;
    return s;
}

// Ticks at least 1/24 s apart make steps of exactly 1/24 s that emit
// floor(flow / 24) particles each, the cursor wrapping at "Num Particles".
TEST(ParticleSimulation, FlowSetsEmissionsPerStep)
{
    struct Case {
        double flow;
        double numParticles;
        int cursorAfterThreeTicks;
    };
    const Case cases[] = {{50, 64, 6}, {10, 64, 0}, {11.9, 64, 0}, {100, 64, 12}, {100, 5, 2}, {50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        test::ScriptedRandom draws({RealtimeRandom::kMax / 2});
        test::ModuleBench bench(44100, 64);
        auto& module = bench.load(new MIDIParticleArpegiator);
        bench.setParameter(MIDIParticleArpegiator::Flow, c.flow);
        bench.setParameter(MIDIParticleArpegiator::NumParticles, c.numParticles);
        ParticleSimulation sim(module, 100.0);
        EXPECT_TRUE(sim.tick(100.5));  // a long gap counts as one period
        EXPECT_TRUE(sim.tick(101.0));
        EXPECT_TRUE(sim.tick(102.0));
        EXPECT_FALSE(sim.tick(101.0)); // the clock never runs backwards
        EXPECT_EQ(sim.emissionCursor(), c.cursorAfterThreeTicks);
    }
}

// A particle from the ledge starts its note (127) in the step in which it
// crosses the floor, keeps it through later bounces, and ends it when it
// rests; the module sends exactly one note-on and one note-off.
TEST(ParticleSimulation, NoteSoundsFromFirstBounceToRest)
{
    test::ScriptedRandom draws({RealtimeRandom::kMax / 3, RealtimeRandom::kMax / 2, RealtimeRandom::kMax});
    test::ModuleBench bench(44100, 64);
    auto& module = bench.load(new MIDIParticleArpegiator);
    ParticleSimulation sim(module, 0.0);
    sim.step(kStep, ledge(1, 30));
    ASSERT_TRUE(sim.particles()[0].alive);
    int onAt = -1, offAt = -1;
    for (int s = 1; s < 24 * 60 && offAt < 0; ++s) {
        const float vyBefore = sim.particles()[0].vy;
        sim.step(kStep, ledge(1, 0));
        const ParticleSimulation::Particle& p = sim.particles()[0];
        const uint8_t target = module.target(0);
        if (onAt < 0 && target == 127) {
            onAt = s;
            EXPECT_LT(vyBefore, 0.0f);
            EXPECT_GE(p.vy, 0.0f);  // bounced in this very step
        }
        if (onAt >= 0 && target == 0) {
            offAt = s;
            EXPECT_FALSE(p.alive);
            EXPECT_LT(p.y, 0.1f);
        }
        if (onAt >= 0 && offAt < 0) {
            EXPECT_TRUE(p.alive) << s;
        }
        bench.runBlocks(1);
    }
    ASSERT_GT(onAt, 0);
    ASSERT_GT(offAt, onAt + 1);
    std::vector<std::vector<int>> sent;
    for (const MIDIEvent& e : bench.midiOutput(0))
        sent.push_back({e.status, e.data1, e.data2});
    EXPECT_EQ(sent, (std::vector<std::vector<int>>{{0x90, 0, 127}, {0x80, 0, 0}}));
}

// "Num Particles" 10: only notes 0..9 ever sound.
TEST(ParticleSimulation, OnlyNotesBelowTheCountSound)
{
    test::ScriptedRandom draws({12345678, 2000000000, 987654321, 1500000000, 300000000});
    test::ModuleBench bench(44100, 64);
    auto& module = bench.load(new MIDIParticleArpegiator);
    ParticleSimulation sim(module, 0.0);
    ParticleSimulation::Settings s = ledge(10, 240);  // all ten at once
    s.showBalls = true;
    sim.step(kStep, s);
    s.flow = 0;
    bool anySounded = false;
    for (int step = 0; step < 24 * 20; ++step) {
        sim.step(kStep, s);
        for (int n = 10; n < 128; ++n)
            ASSERT_EQ(module.target(n), 0) << n;
        for (int n = 0; n < 10; ++n)
            anySounded = anySounded || module.target(n) == 127;
    }
    EXPECT_TRUE(anySounded);
}

// A particle moving into the ball leaves it on the surface with speed 1
// along the normal.
TEST(ParticleSimulation, BallSendsParticlesOutAlongTheNormal)
{
    test::ModuleBench bench(44100, 64);
    auto& module = bench.load(new MIDIParticleArpegiator);
    ParticleSimulation sim(module, 0.0);
    ParticleSimulation::Particle& p = sim.particle(0);
    p.alive = true;
    p.x = -0.1f;
    p.y = 1.0f;
    p.vy = -1.0f;
    ParticleSimulation::Settings s = ledge(1, 0);
    s.showBalls = true;
    s.gravity = 0;
    sim.step(kStep, s);
    const ParticleSimulation::Ball& ball = sim.ball();
    EXPECT_NEAR(std::hypot(p.x - ball.x, p.y - ball.y, p.z - ball.z), ball.radius, 1e-5);
    EXPECT_NEAR(p.vx, 0.0f, 1e-6);
    EXPECT_NEAR(p.vy, 1.0f, 1e-6);
}

// Heights colour points (spectrum colours off); red and green wrap.
TEST(ParticleSimulation, HeightColours)
{
    struct Case {
        float y;
        int red, green;
    };
    for (const Case& c : {Case{0.0f, 0, 128}, Case{1.0f, 121, 189}, Case{2.2f, 11, 6}}) {
        uint8_t r = 0, g = 0, b = 0;
        ParticleSimulation::heightColour(c.y, r, g, b);
        EXPECT_EQ(r, c.red) << c.y;
        EXPECT_EQ(g, c.green) << c.y;
        EXPECT_EQ(b, 255);
    }
}

// Dragging straight across the view turns about the vertical axis only.
TEST(ParticleSimulation, HorizontalDragTurnsAboutTheVerticalAxis)
{
    TrackballRotation r;
    r.drag(300, 300, 0, 150, 300, 150);
    EXPECT_NEAR(r.x, 0.0f, 1e-6);
    EXPECT_NEAR(r.z, 0.0f, 1e-6);
    EXPECT_GT(std::fabs(r.y), 0.1f);
    TrackballRotation still;
    still.drag(300, 300, 40, 40, 40, 40);
    EXPECT_EQ(still.w, 1.0f);
}

// Without a window nothing is sent; a stop (as closing the window) sends
// the note-offs of every note in the next block; a block sends only what
// its output holds without growing, the rest in the blocks after.
TEST(MIDIParticleArpegiator, ReleasesOnStopWithoutGrowingTheOutput)
{
    test::ModuleBench bench(44100, 64);
    auto& module = bench.load(new MIDIParticleArpegiator);
    bench.runBlocks(2);
    EXPECT_TRUE(bench.midiOutput(0).empty());
    for (int n = 0; n < 128; ++n)
        module.setTarget(n, 127);
    bench.runBlocks(8);
    EXPECT_EQ(bench.midiOutput(0).size(), 128u);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    bench.clearOutputs();
    module.stop();
    bench.runBlocks(8);
    ASSERT_EQ(bench.midiOutput(0).size(), 128u);
    for (const MIDIEvent& e : bench.midiOutput(0))
        EXPECT_EQ(e.status, 0x80);
}

} // namespace tarvik::particle_arpegiator_test
