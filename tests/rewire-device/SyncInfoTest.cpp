/*
 * Checks how a SyncInfo record is prepared for a block: the distance to the next bar, the block's
 * length in quarter notes, and what becomes of a record that makes no sense. For a playing record
 * prepare() returns 0 or an error code and resets a bad one; a stopped record is not checked and
 * must still give defined numbers. At 120 bpm a quarter note lasts 22050 frames at 44100 Hz and
 * 24000 at 48000 Hz.
 */
#include "util/SyncInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik::test {
namespace {

SyncInfo playing(double ppq, double bar)
{
    SyncInfo s;
    s.playing = 1;
    s.ppqPos = ppq;
    s.barStartPos = bar;
    return s;
}

TEST(DeviceSyncInfo, FreshRecordHasTheDefaults)
{
    const SyncInfo s;
    EXPECT_EQ(s.tempo, 120.0);
    EXPECT_EQ(s.timeSigNumerator, 4);
    EXPECT_EQ(s.timeSigDenominator, 4);
    EXPECT_EQ(s.quarterNotesPerBar, 4.0);
    EXPECT_EQ(s.samplesToNextBar, 9999999);
    EXPECT_EQ(s.lastLoggedPPQ, -1.0);
    EXPECT_EQ(s.playing, 0);
}

TEST(DeviceSyncInfo, PrepareComputesTheDistanceToTheBarAndTheBlockLength)
{
    // Three of the bar's four quarter notes remain: 3 x 22050 = 66150 frames, far beyond the block
    // of 512.
    SyncInfo s = playing(1.0, 0.0);
    EXPECT_EQ(s.prepare(512, 44100.0, "test"), 0);
    EXPECT_EQ(s.samplesToNextBar, 66150);
    EXPECT_NEAR(s.blockQuarterNotes, 2.0 / 44100.0 * 512, 1e-12);
    EXPECT_EQ(s.crossesBar, 0);
    EXPECT_EQ(s.blockFrames, 512);

    // Exactly on a bar start the distance is 0, not a whole bar of 88200 frames, and the block
    // counts as crossing it.
    SyncInfo atBar = playing(4.0, 4.0);
    atBar.prepare(512, 44100.0, "test");
    EXPECT_EQ(atBar.samplesToNextBar, 0);
    EXPECT_EQ(atBar.crossesBar, 1);

    // Six eighths are 6 x 4 / 8 = 3 quarter notes.
    SyncInfo sixEight = playing(0.5, 0.0);
    sixEight.timeSigNumerator = 6;
    sixEight.timeSigDenominator = 8;
    sixEight.prepare(64, 48000.0, "test");
    EXPECT_EQ(sixEight.quarterNotesPerBar, 3.0);
}

TEST(DeviceSyncInfo, AnInvalidPlayingRecordIsLoggedWithItsCodeAndReset)
{
    // A position before the bar start (3.9 < 4.0) gives 7, one past the bar's end (8.5, where the
    // bar from 4.0 ends at 8.0) gives 8.
    struct Case {
        double ppq, bar;
        int32_t numerator, denominator;
        double tempo;
        int32_t code;
    } cases[] = {
        {3.9, 4.0, 4, 4, 120.0, 7},
        {8.5, 4.0, 4, 4, 120.0, 8},
        {1.0, 0.0, 4, 0, 120.0, 6},
        {1.0, 0.0, 0, 4, 120.0, 5},
        {1.0, 0.0, 4, 4, 0.0, 3},
    };
    for (const Case& c : cases) {
        SyncInfo s = playing(c.ppq, c.bar);
        s.timeSigNumerator = c.numerator;
        s.timeSigDenominator = c.denominator;
        s.tempo = c.tempo;
        // valid() takes no rate, so the record needs its own; prepare() gets it as an argument.
        s.sampleRate = 44100.0;
        LogCapture log;
        // Asked before prepare(), which resets the record. The single error line expected below
        // covers both calls, so valid() itself logs none.
        EXPECT_EQ(s.valid(), c.code) << c.ppq;
        EXPECT_EQ(s.prepare(512, 44100.0, "Owner"), c.code) << c.ppq;
        ASSERT_EQ(log.errors().size(), 1u) << c.ppq;
        EXPECT_NE(log.errors()[0].find("Owner"), std::string::npos);
        EXPECT_EQ(s.playing, 0);
        EXPECT_EQ(s.sampleRate, 0.0);
        EXPECT_EQ(s.tempo, 120.0);
    }
}

TEST(DeviceSyncInfo, AnInconsistentLoopIsSwitchedOffWithoutALogLine)
{
    SyncInfo s = playing(1.0, 0.0);
    s.looping = 1;
    s.loopStart = 3.0;
    s.loopEnd = 2.0;
    LogCapture log;
    EXPECT_EQ(s.prepare(512, 44100.0, "test"), 0);
    EXPECT_EQ(s.looping, 0);
    EXPECT_EQ(s.playing, 1);
    EXPECT_TRUE(log.lines().empty());
}

// A stopped mixer may send tempo 0, signature 0 or positions far away: the
// record is prepared without a check and every computed field stays defined.
TEST(DeviceSyncInfo, AStoppedRecordWithZeroTempoOrSignatureStaysDefined)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tempo, rate, ppq, bar;
        int32_t denominator;
    } cases[] = {
        {0.0, 44100.0, 1.0, 0.0, 4}, {120.0, 0.0, 1.0, 0.0, 4}, {120.0, 44100.0, 1.0, 0.0, 0},
        {inf, 44100.0, 1.0, 0.0, 4}, {120.0, 44100.0, 1e300, 0.0, 4}, {120.0, 44100.0, -inf, 0.0, 4},
    };
    for (const Case& c : cases) {
        // playing stays 0, which keeps these values from the check: in a playing record a tempo of
        // 0 alone gives code 3.
        SyncInfo s;
        s.tempo = c.tempo;
        s.ppqPos = c.ppq;
        s.barStartPos = c.bar;
        s.timeSigDenominator = c.denominator;
        LogCapture log;
        EXPECT_EQ(s.prepare(512, c.rate, "test"), 0);
        EXPECT_TRUE(log.lines().empty());
        // Converting an infinite or too large double to an integer is undefined in C++, so such
        // distances have to be caught before that.
        EXPECT_GE(s.samplesToNextBar, 0);
        EXPECT_TRUE(std::isfinite(s.blockQuarterNotes)) << c.tempo << " " << c.rate;
        EXPECT_GE(samplesToNextBar(c.tempo, c.ppq, c.bar, 4, c.denominator, c.rate), 0);
        EXPECT_GE(samplesToNextBeat(c.tempo, c.ppq, c.bar, 4, c.denominator, c.rate), 0);
    }
}

TEST(DeviceSyncInfo, FramesToTheNextBarAndBeat)
{
    // From 2.25 to beat 3 is 0.75 of a quarter note: 0.75 x 24000 = 18000.
    EXPECT_EQ(samplesToNextBeat(120.0, 2.25, 0.0, 4, 4, 48000.0), 18000);
    EXPECT_EQ(samplesToNextBeat(120.0, 3.0, 0.0, 4, 4, 48000.0), 0);
    EXPECT_EQ(samplesToNextBar(120.0, 1.0, 0.0, 4, 4, 44100.0), 66150);
    EXPECT_EQ(samplesToNextBar(120.0, 4.0, 4.0, 4, 4, 44100.0), 0);
    // Folded by whole bars: a bar start far behind gives the same distance.
    EXPECT_EQ(samplesToNextBar(120.0, 401.0, 0.0, 4, 4, 44100.0), 66150);
    // A bar start ahead of the position folds too: 1 - 400 = -399 lies 1 quarter note into a bar,
    // so 3 remain.
    EXPECT_EQ(samplesToNextBar(120.0, 1.0, 400.0, 4, 4, 44100.0), 66150);
}

} // namespace
} // namespace tarvik::test
