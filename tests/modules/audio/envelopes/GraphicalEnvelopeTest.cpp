/*
 * Checks an envelope drawn as a map of points from position to value, in three forms: run by a
 * trigger, looked up by position on four channels, and run by a trigger at the tempo of a sync
 * source. Points are added, deleted, saved as text and recalled from presets on the module, and
 * the bench then plays the curve. In the triggered forms output 0 is the level and output 1 the
 * gate. The synced form needs a connected source that is playing before it reacts to triggers.
 */
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/envelopes/EnvelopeSynced.h"

#include "model/registry/Generator0.h"
#include "model/registry/Generator1.h"
#include "model/parameters/Parameter.h"
#include "util/SyncInfo.h"
#include "model/sync/SyncSource.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(GraphicalEnvelope, IdentityPinsAndParameters)
{
    std::unique_ptr<Nodlet> trigger(Generator0<Envelope>().create());
    // The argument 1 selects the four-channel form, which has its own type id, pins and parameter.
    std::unique_ptr<Nodlet> four(Generator1<Envelope, int32_t>(1).create());
    std::unique_ptr<Nodlet> synced(Generator0<EnvelopeSynced>().create());
    EXPECT_EQ(trigger->getTypeId(), "com.tarvik.GraphicalTriggeredEnvelope");
    EXPECT_EQ(four->getTypeId(), "com.tarvik.basic.GraphicalEnvelope_4");
    EXPECT_EQ(synced->getTypeId(), "com.tarvik.GraphicalTriggeredEnvelopeSynced");
    EXPECT_EQ(trigger->getInstanceName(), "Graphical Envelope");
    EXPECT_EQ(synced->getInstanceName(), "Synced Graphical Envelope");
    EXPECT_EQ(four->getNumInputs(SignalSample), 4u);
    EXPECT_EQ(four->getNumOutputs(SignalSample), 4u);
    EXPECT_EQ(synced->getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(trigger->getParameter(0)->getName(), "Speed");
    EXPECT_EQ(trigger->getParameter(1)->getName(), "Force back to zero on retrigger");
    EXPECT_EQ(four->getParameter(0)->getName(), "Output 0 pass last point");
    // The four-channel form has a single parameter; asking past the end gives null.
    EXPECT_EQ(four->getParameter(1), nullptr);
    EXPECT_TRUE(synced->hasFlags(Nodlet::FlagSyncable));
    EXPECT_FALSE(trigger->hasFlags(Nodlet::FlagSyncable));
    EXPECT_FALSE(trigger->hasFlags(Nodlet::FlagStepByStep));
}

TEST(GraphicalEnvelope, MapContentsSaveAndLoad)
{
    ModuleBench bench(44100, 64);
    Envelope& env = bench.load(new Envelope(0));
    env.addPoint(0, 0);
    env.addPoint(0.25, 1);
    env.addPoint(1.5, 0);
    env.preSave();
    // Positions and values alternate, each followed by a semicolon. Whole numbers are written with
    // one decimal, others with six.
    EXPECT_EQ(env.getProperty("mapContents"), "0.0;0.0;0.250000;1.0;1.500000;0.0;");

    // Loading replaces the old points and reads the text in pairs. The pair with the unreadable
    // position is skipped together with its value, the second pair at 1.0 overwrites the first,
    // and the lone 7 at the end is dropped.
    env.setProperty("mapContents", "0.0;0.5;x;1.0;1.0;0.25;1.0;0.75;7");
    env.postLoad();
    const auto points = env.getPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.begin()->first, 0.0);
    EXPECT_EQ(points.begin()->second, 0.5);
    EXPECT_EQ(points.rbegin()->first, 1.0);
    EXPECT_NEAR(points.rbegin()->second, 0.75, 1e-15);

    // Loading through a fresh module's initialisation; no text, no points.
    ModuleBench other(44100, 64);
    Envelope& empty = other.load(new Envelope(0));
    EXPECT_TRUE(empty.getPoints().empty());
    empty.preSave();
    EXPECT_EQ(empty.getProperty("mapContents"), "");
}

TEST(GraphicalEnvelope, EditsAndTheirLogLines)
{
    Envelope env(0);
    test::LogCapture log;
    // A value above 1 is logged but still stored, as the map below shows. Adding at a taken
    // position keeps the old value, and deleting a missing point only logs. The negative zero
    // passes without a line, which makes three lines for four calls.
    env.addPoint(0.5, 1.5);
    env.addPoint(0.5, 0.2);
    env.deletePoint(0.75);
    env.addPoint(0.25, -0.0);
    const std::vector<std::string> lines = log.errors();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Envelope::addPoint(0.5,1.5) OUT OF BOUNDS!");
    EXPECT_EQ(lines[1], "Envelope::addPoint(0.5,0.2) point already exist!");
    EXPECT_EQ(lines[2], "Envelope::deletePoint(0.75) point DOESNT exist!");
    EXPECT_EQ(env.getPoints(), (std::map<double, double>{{0.25, 0.0}, {0.5, 1.5}}));
    env.deletePoint(0.5);
    EXPECT_EQ(env.getPoints().size(), 1u);
}

TEST(GraphicalEnvelope, PresetRecallReplacesTheCurveAndFlagsTheEditor)
{
    ModuleBench bench(44100, 64);
    Envelope& env = bench.load(new Envelope(0));
    env.addPoint(0, 0.5);
    // The return value is 1 for the first preset, yet it is recalled by index 0.
    ASSERT_EQ(env.addPreset(false, true), 1);
    env.addPoint(1, 1);
    env.deletePoint(0);
    env.recallPreset(0);
    // The recall drops the point at 1 and brings back the one at 0, so it replaces the curve and
    // does not merge into it.
    EXPECT_EQ(env.getPoints(), (std::map<double, double>{{0.0, 0.5}}));
    EXPECT_TRUE(env.curveChanged());
    // The changed flag stays up until an idle pass takes it down.
    bench.runIdle();
    EXPECT_FALSE(env.curveChanged());
}

// A trigger envelope with a short falling curve: (0, 1) to (0.01, 0), 441
// samples at 44.1 kHz and speed 1.
Envelope& loadFalling(ModuleBench& bench, double speed)
{
    Envelope& env = bench.load(new Envelope(0));
    env.addPoint(0.0, 1.0);
    env.addPoint(0.01, 0.0);
    bench.setParameter(0, speed);
    bench.setParameter(1, 1);
    return env;
}

TEST(GraphicalEnvelope, TriggerOnlyAtExactlyOne)
{
    ModuleBench bench(44100, 64);
    loadFalling(bench, 1.0);
    std::vector<Sample> trigger(64 * 12, 0.0);
    // Values just under and just over 1 must leave the gate closed; the trigger is an exact
    // comparison.
    trigger[10] = 0.999;
    trigger[64 + 10] = 1.0001;
    bench.setInput(0, trigger);
    bench.runBlocks(2);
    for (Sample s : bench.output(1))
        ASSERT_EQ(s, 0.0);

    // Index 138 lies in the third block. Inputs go by the total position while the outputs restart
    // after clearOutputs(), so the trigger shows up at output index 10.
    trigger[128 + 10] = 1.0;
    bench.setInput(0, trigger);
    bench.clearOutputs();
    bench.runBlocks(10);
    const auto& out = bench.output(0);
    const auto& gate = bench.output(1);
    // The samples before the trigger already rise towards the first point.
    EXPECT_EQ(gate[0], 1.0);
    // The level climbs in a straight line from 0 to the first point's 1 over the ten samples
    // before the trigger, so it is 0.5 at sample 5.
    EXPECT_NEAR(out[5], 0.5, 1e-9);
    EXPECT_NEAR(out[10], 1.0, 1e-9);
    // 220 of 441 samples are about half of the fall.
    EXPECT_NEAR(out[10 + 220], 0.5, 0.01);
    EXPECT_NEAR(out[10 + 440], 0.0, 0.01);
    EXPECT_EQ(gate[10 + 438], 1.0);
    EXPECT_EQ(gate[10 + 445], 0.0);
    EXPECT_EQ(out.back(), out[10 + 445]) << "holds the value reached";
}

TEST(GraphicalEnvelope, SpeedScalesTheRun)
{
    for (double speed : {0.5, 2.0}) {
        ModuleBench bench(44100, 64);
        loadFalling(bench, speed);
        std::vector<Sample> trigger(64, 0.0);
        trigger[0] = 1.0;
        bench.setInput(0, trigger);
        // Speed 0.5 stretches the curve to 882 samples, which fits into the 1280 run here; speed 2
        // shortens it to about 220.
        bench.runBlocks(20);
        const auto& gate = bench.output(1);
        size_t end = 0;
        while (end < gate.size() && gate[end] == 1.0)
            ++end;
        EXPECT_NEAR(double(end), 441.0 / speed, 2.0) << speed;
    }
}

TEST(GraphicalEnvelope, FourChannelLookup)
{
    // The position input is in samples, so 22050 is 0.5 s and reads 0.5 on the line from (0, 0) to
    // (1, 1). At 50000 the position is past the last point: with the parameter on the output is 0,
    // with it off it keeps the 0.25 read before and not the last point's 1.
    const struct {
        bool zero;
        double position;  // samples
        double expected;
    } cases[] = {
        {true, 22050, 0.5}, {true, 44100, 1.0}, {true, 0, 0.0}, {true, 50000, 0.0}, {false, 50000, 0.25},
    };
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        Envelope& env = bench.load(new Envelope(1));
        env.addPoint(0, 0);
        env.addPoint(1, 1);
        bench.setParameter(0, c.zero ? 1 : 0);
        std::vector<Sample> positions(128, c.position);
        for (size_t i = 0; i < 64; ++i)
            positions[i] = 11025;  // a quarter: the held value
        bench.setInput(2, positions);
        bench.runBlocks(2);
        EXPECT_NEAR(bench.output(2)[10], 0.25, 1e-9);
        EXPECT_NEAR(bench.output(2).back(), c.expected, 1e-9) << c.position << " zero " << c.zero;
    }
}

// The least a sync source needs here: a fixed identifier. Tempo and play state are written into
// its SyncInfo by the tests.
class TestSource : public SyncSource {
public:
    std::string getSourceUID() const override { return "UID_transport"; }
};

TEST(SyncedEnvelope, RunsAtTheTempoWhilePlaying)
{
    // The curve spans 4 beats. At 120 beats per minute one second is 2 beats, giving 2 / 4 = 0.5;
    // at 60 it is 1 beat and 0.25; at double speed the 4 beats are done and the value is 1.
    const struct {
        double tempo;
        double speed;
        double atOneSecond;
    } cases[] = {{120, 1, 0.5}, {60, 1, 0.25}, {120, 2, 1.0}};
    for (const auto& c : cases) {
        ModuleBench bench(44100, 512);
        EnvelopeSynced& env = bench.load(new EnvelopeSynced);
        env.addPoint(0, 0);
        env.addPoint(4, 1);
        bench.setParameter(0, c.speed);
        // The source is declared after the bench and so is destroyed before the module. That is
        // why the module's pointer to it is cleared at the end of the loop body.
        TestSource source;
        source.addListener(&env);
        env.setSyncSource(&source);
        SyncInfo& info = source.getSourceSyncInfo();
        info.tempo = c.tempo;
        info.playing = 1;
        source.connectListeners();
        std::vector<Sample> trigger(512, 0.0);
        trigger[0] = 1.0;
        bench.setInput(0, trigger);
        bench.runBlocks(100);
        EXPECT_NEAR(bench.output(0)[44100], c.atOneSecond, 1e-3) << c.tempo << " x" << c.speed;
        env.setSyncSource(nullptr);
    }
}

TEST(SyncedEnvelope, SilentWithoutSourceOrWhileStoppedAndResumes)
{
    ModuleBench bench(44100, 512);
    EnvelopeSynced& env = bench.load(new EnvelopeSynced);
    env.addPoint(0, 0);
    env.addPoint(4, 1);
    std::vector<Sample> trigger(512 * 4, 0.0);
    trigger[0] = 1.0;
    bench.setInput(0, trigger);
    bench.runBlocks(1);  // no source: the trigger is ignored
    for (Sample s : bench.output(1))
        ASSERT_EQ(s, 0.0);

    TestSource source;
    source.addListener(&env);
    env.setSyncSource(&source);
    SyncInfo& info = source.getSourceSyncInfo();
    info.tempo = 120;
    info.playing = 1;
    source.connectListeners();
    // The trigger at 0 was lost for good while there was no source, so the run needs a new one at
    // the start of the second block.
    trigger[512] = 1.0;
    bench.setInput(0, trigger);
    bench.runBlocks(1);
    const Sample reached = bench.output(0).back();
    EXPECT_GT(reached, 0.0);
    info.playing = 0;
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), 0.0);
    EXPECT_EQ(bench.output(1).back(), 0.0);
    info.playing = 1;
    bench.runBlocks(1);
    // The outputs were not cleared, so 3 * 512 is the first sample of the fourth block. The curve
    // is straight and the level reached took 511 steps, so one more step adds reached / 511. The
    // stopped block gave silence but did not move the position.
    EXPECT_NEAR(bench.output(0)[3 * 512], reached + (reached / 511), 1e-6) << "resumes where it stood";
    env.setSyncSource(nullptr);
}

} // namespace
} // namespace tarvik
