#include "modules/midi/timed/ArpEngine.h"

#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace arp_engine_test {

struct Played {
    int64_t at;
    int kind;
    int note;
    bool operator==(const Played&) const = default;
};

// An engine at 44.1 kHz, 120 bpm, blocks of 512, run block by block with
// every record stamped with its position.
class EngineRun {
public:
    explicit EngineRun(double stepLength = 0.25, double gate = 0.1)
    {
        engine.setDisabled(false);
        engine.setSampleRate(44100);
        engine.setBlockSize(512);
        engine.setStepLength(stepLength);
        engine.setGateRatio(gate);
        engine.setOneNoteRepeat(true);
    }
    void blocks(int count)
    {
        for (int b = 0; b < count; ++b) {
            engine.advance(512, 0);
            collect();
            position += 512;
        }
    }
    void collect()
    {
        while (engine.queued() > 0) {
            const ArpNote r = engine.pop();
            played.push_back({position + r.offset, r.kind, r.note});
        }
    }
    std::vector<int> noteOns(size_t count) const
    {
        std::vector<int> notes;
        for (const Played& p : played)
            if (p.kind == 0x90 && notes.size() < count)
                notes.push_back(p.note);
        return notes;
    }
    ArpEngine engine;
    std::vector<Played> played;
    int64_t position = 0;
};

TEST(ArpEngine, WalksTheListInEveryOrder)
{
    struct Case {
        const char* name;
        int mode, range;
        std::vector<int> held;
        std::vector<int> notes;
    } const cases[] = {
        {"Up, 2 octaves", 0, 1, {64, 60, 67}, {60, 64, 67, 72, 76, 79, 60}},
        {"Down", 1, 0, {64, 60, 67}, {67, 64, 60, 67}},
        {"Up and Down Exclusive", 2, 0, {60, 64, 67, 71}, {60, 64, 67, 71, 67, 64, 60, 64}},
        {"Down and Up Exclusive", 4, 0, {60, 64, 67}, {67, 64, 60, 64, 67, 64}},
        {"Up and Down Inclusive", 3, 0, {60, 64, 67}, {60, 64, 67, 67, 64, 60, 60, 64}},
        {"As Played", 6, 1, {67, 60, 64}, {67, 60, 64, 79, 72, 76, 67}},
        {"copies held below 128", 0, 2, {120}, {120, 120, 120, 120}},
    };
    for (const Case& c : cases) {
        EngineRun run;
        run.engine.setMode(c.mode);
        run.engine.setOctaveRange(c.range);
        for (int n : c.held)
            run.engine.noteOn(n, 0, 0.5f);
        run.blocks(200);
        EXPECT_EQ(run.noteOns(c.notes.size()), c.notes) << c.name;
    }
}

// Octave copies added while notes are held join in the mode's order:
// descending, the highest copies first.
TEST(ArpEngine, OctaveCopiesJoinInTheModesOrder)
{
    EngineRun run;
    run.engine.setMode(1);
    run.engine.noteOn(60, 0, 0.5f);
    run.engine.noteOn(64, 0, 0.5f);
    run.engine.setOctaveRange(2);
    std::vector<int> list;
    for (size_t i = 0; i < run.engine.listSize(); ++i)
        list.push_back(run.engine.entry(i).note);
    EXPECT_EQ(list, (std::vector<int>{88, 84, 76, 72, 64, 60}));
    run.engine.setOctaveRange(0);
    EXPECT_EQ(run.engine.listSize(), 2u);
}

// 120 bpm, step 1, gate 0.1: a note sounds 0.9 quarter note (19845
// samples) of every 22050, the first from the start of the first stretch
// (the note-off lands exactly on 19845).
// Swing 1 makes steps of 1.5 and 0.5 in turn; with proportional division
// the rest stays s x G, so two notes make steps of 0.75 and 0.25.
TEST(ArpEngine, NoteAndRestLengths)
{
    struct Case {
        const char* name;
        double swing;
        bool proportional;
        std::vector<int64_t> onsets;
        int64_t firstLength;
    } const cases[] = {
        {"straight", 0.0, false, {0, 22050, 44100, 66150}, 19845},
        {"swing", 1.0, false, {0, 33075, 44100, 77175}, 29767},
        {"swing, proportional", 0.5, true, {0, 16537, 22050, 38587}, 14883},
    };
    for (const Case& c : cases) {
        EngineRun run(1.0, 0.1);
        run.engine.setSwing(c.swing);
        run.engine.setProportionalDivision(c.proportional);
        run.engine.noteOn(60, 0, 0.5f);
        run.engine.noteOn(64, 0, 0.5f);
        run.blocks(200);
        std::vector<int64_t> onsets;
        for (const Played& p : run.played)
            if (p.kind == 0x90 && onsets.size() < c.onsets.size())
                onsets.push_back(p.at);
        EXPECT_EQ(onsets, c.onsets) << c.name;
        ASSERT_GE(run.played.size(), 2u);
        EXPECT_EQ(run.played[1].kind, 0x80);
        EXPECT_EQ(run.played[0].at, 0) << c.name;
        EXPECT_NEAR(double(run.played[1].at - run.played[0].at), double(c.firstLength), 1.0) << c.name;
        if (c.swing == 0.0) {
            EXPECT_EQ(run.played[1].at, 19845);
        }
    }
}

// One entry without one note repeat sounds once and holds; releasing it
// sends its note-off at the start of the next stretch.
TEST(ArpEngine, SingleNoteHoldsWithoutRepeat)
{
    EngineRun run(0.25, 0.1);
    run.engine.setOneNoteRepeat(false);
    run.engine.noteOn(60, 2, 0.5f);
    run.blocks(100);
    EXPECT_EQ(run.played, (std::vector<Played>{{0, 0x90, 60}}));
    run.engine.noteOff(60, 17, 2);
    run.blocks(1);
    EXPECT_EQ(run.played.back(), (Played{100 * 512, 0x80, 60}));
    EXPECT_TRUE(run.engine.listEmpty());
}

// Reset queues a note-off for every entry at the run position.
TEST(ArpEngine, ResetEndsEveryEntry)
{
    EngineRun run;
    run.engine.noteOn(60, 0, 0.5f);
    run.engine.noteOn(64, 1, 0.5f);
    run.engine.advance(100, 0);
    run.collect();
    run.played.clear();
    run.engine.reset();
    run.collect();
    EXPECT_EQ(run.played, (std::vector<Played>{{100, 0x80, 64}, {100, 0x80, 60}}));
    EXPECT_TRUE(run.engine.listEmpty());
}

// A queue nobody drains fills with steps of a tiny step length: the run
// ends (steps per run are bounded), new note-ons are refused first, and the
// note-offs of the reset still find room, so nothing is left sounding.
TEST(ArpEngine, AFullQueueRefusesNoteOnsNotNoteOffs)
{
    EngineRun run(1e-9, 0.5);
    for (int n = 40; n < 80; ++n)
        run.engine.noteOn(n, 0, 0.5f);
    for (int i = 0; i < 4; ++i)
        run.engine.advance(512, 0);
    EXPECT_LT(run.engine.queued(), ArpEngine::kQueueSize);
    run.engine.reset();
    int sounding = 0;
    int ons = 0;
    while (run.engine.queued() > 0) {
        const ArpNote r = run.engine.pop();
        ons += r.kind == 0x90;
        sounding += r.kind == 0x90 ? 1 : 0;
        if (r.kind == 0x80 && sounding > 0)
            --sounding;
    }
    EXPECT_GT(ons, 100);
    EXPECT_EQ(sounding, 0);
}

// Random modes draw from the injected source: a draw of 0 always picks
// index 0, which "Random Exclusive" turns away from when it was the last.
TEST(ArpEngine, RandomModesDrawFromTheRealtimeSource)
{
    test::ScriptedRandom random({0});
    EngineRun run;
    run.engine.setMode(7);
    for (int n : {60, 64, 67})
        run.engine.noteOn(n, 0, 0.5f);
    EXPECT_EQ(random.drawn(), 0u);
    run.blocks(100);
    EXPECT_EQ(run.noteOns(5), (std::vector<int>{60, 64, 60, 64, 60}));
    EXPECT_GT(random.drawn(), 0u);

    EngineRun inclusive;
    inclusive.engine.setMode(8);
    for (int n : {60, 64, 67})
        inclusive.engine.noteOn(n, 0, 0.5f);
    inclusive.blocks(100);
    EXPECT_EQ(inclusive.noteOns(4), (std::vector<int>{60, 60, 60, 60}));
}

// "One Shot": a chord collected within 1/32 s plays once and empties the
// list; a note-on during the turn ends it with note-offs for what is left.
TEST(ArpEngine, OneShotPlaysTheChordOnce)
{
    EngineRun run;
    run.engine.setPlayMode(1);
    for (int n : {60, 64, 67})
        run.engine.noteOn(n, 0, 0.5f);
    run.blocks(200);
    EXPECT_EQ(run.noteOns(10), (std::vector<int>{60, 64, 67}));
    EXPECT_TRUE(run.engine.listEmpty());
    int offs = 0;
    for (const Played& p : run.played)
        offs += p.kind == 0x80;
    EXPECT_EQ(offs, 3);
}

// "One Shot and Sustain Last": the turn's last note keeps sounding while
// held; its release sends the note-off at the release's offset.
TEST(ArpEngine, SustainLastHoldsTheLastNote)
{
    EngineRun run;
    run.engine.setPlayMode(2);
    run.engine.noteOn(60, 0, 0.5f);
    run.engine.noteOn(64, 0, 0.5f);
    run.blocks(200);
    EXPECT_EQ(run.played.size(), 3u); // 60 on, 60 off, 64 on
    EXPECT_EQ(run.played.back().kind, 0x90);
    EXPECT_EQ(run.played.back().note, 64);
    run.engine.noteOff(60, 5, 0);
    run.engine.noteOff(64, 9, 0);
    run.collect();
    ASSERT_EQ(run.played.size(), 4u);
    EXPECT_EQ(run.played.back(), (Played{run.position + 9, 0x80, 64}));
}

} // namespace arp_engine_test
} // namespace tarvik
