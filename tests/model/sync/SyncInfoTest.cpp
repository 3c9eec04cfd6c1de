/*
 * Tests the transport record that is handed from block to block: position, bar start, signature,
 * tempo and loop. prepare takes the frame count and sample rate, derives the values for one block
 * from the fields set beforehand, and checks them while playing. A playing record that fails is
 * logged with a code and reset to defaults, whereas a stopped one is accepted and must only stay
 * finite. The expected sample counts rest on 120 bpm at 44100 Hz, where a quarter note lasts 22050
 * samples.
 */
#include "util/SyncInfo.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::LogCapture;

namespace {

// Sets up a playing record. The sample rate is left at 0 here, since prepare receives it as an
// argument.
SyncInfo playing44k(double ppq, double bar, int num = 4, int den = 4, double bpm = 120.0)
{
    SyncInfo s;
    s.playing = 1;
    s.ppqPos = ppq;
    s.barStartPos = bar;
    s.timeSigNumerator = num;
    s.timeSigDenominator = den;
    s.tempo = bpm;
    return s;
}

void expectDefaults(const SyncInfo& s)
{
    EXPECT_EQ(s.tempo, 120.0);
    EXPECT_EQ(s.playing, 0);
    EXPECT_EQ(s.ppqPos, 0.0);
    EXPECT_EQ(s.sampleRate, 0.0);
    EXPECT_EQ(s.timeSigNumerator, 4);
    EXPECT_EQ(s.timeSigDenominator, 4);
    EXPECT_EQ(s.samplesToNextBar, 9999999);
    EXPECT_EQ(s.quarterNotesPerBar, 4.0);
    EXPECT_EQ(s.lastLoggedPPQ, -1.0);
    EXPECT_EQ(s.blockFrames, 0);
}

} // namespace

TEST(SyncInfo, StartsWithDefaults)
{
    SyncInfo s;
    expectDefaults(s);
    s.tempo = 99;
    s.init();
    expectDefaults(s);
}

TEST(SyncInfo, PrepareComputesBlockValues)
{
    SyncInfo s = playing44k(2.0, 0.0);
    s.prepare(512, 44100.0, "T");
    // Two of the bar's four quarters remain: 2 * 22050 = 44100 samples.
    EXPECT_EQ(s.samplesToNextBar, 44100);
    EXPECT_NEAR(s.blockQuarterNotes, 512.0 * 2.0 / 44100.0, 1e-12);
    EXPECT_EQ(s.crossesBar, 0);
    EXPECT_EQ(s.blockFrames, 512);
    EXPECT_EQ(s.sampleRate, 44100.0);

    SyncInfo atBar = playing44k(4.0, 4.0);
    atBar.prepare(512, 44100.0, "T");
    // Exactly on a bar start the distance is 0, not a whole bar, and the block counts as crossing
    // the bar.
    EXPECT_EQ(atBar.samplesToNextBar, 0);
    EXPECT_EQ(atBar.crossesBar, 1);

    // Just past the bar start, the next bar is almost a whole bar away.
    SyncInfo bar = playing44k(0.5, 0.0);
    bar.prepare(512, 44100.0, "T");
    // 3.5 quarters remain, and 3.5 * 22050 = 77175.
    EXPECT_EQ(bar.samplesToNextBar, 77175);
}

TEST(SyncInfo, RefusedRecordsAreLoggedWithTheirCodeAndReset)
{
    struct Case {
        const char* what;
        int code;
        void (*setup)(SyncInfo&);
        double rate;
    };
    // Each setup spoils one thing in a record that is valid otherwise, so the code can come from
    // that check alone. For 6/8 the bar holds 3 quarters, and position 3.5 lies outside a bar that
    // starts at 0.
    const Case cases[] = {
        {"rate 0", 1, [](SyncInfo&) {}, 0.0},
        {"tempo 0", 3, [](SyncInfo& s) { s.tempo = 0; }, 44100.0},
        {"numerator 0", 5, [](SyncInfo& s) { s.timeSigNumerator = 0; }, 44100.0},
        {"denominator 0", 6, [](SyncInfo& s) { s.timeSigDenominator = 0; }, 44100.0},
        {"bar after ppq", 7, [](SyncInfo& s) { s.barStartPos = 2.0; }, 44100.0},
        {"6/8 beyond bar", 8,
         [](SyncInfo& s) {
             s.timeSigNumerator = 6;
             s.timeSigDenominator = 8;
             s.ppqPos = 3.5;
         },
         44100.0},
        {"loop end < 0", 9,
         [](SyncInfo& s) {
             s.looping = 1;
             s.loopEnd = -1;
         },
         44100.0},
        {"loop start < 0", 10,
         [](SyncInfo& s) {
             s.looping = 1;
             s.loopEnd = 8;
             s.loopStart = -1;
         },
         44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncInfo s = playing44k(1.0, 0.0);
        c.setup(s);
        // valid reads the rate from the record, so a copy gets it by hand; the record itself goes
        // to prepare untouched.
        SyncInfo probe = s;
        probe.sampleRate = c.rate;
        EXPECT_EQ(probe.valid(), c.code);

        LogCapture log;
        s.prepare(256, c.rate, "Transport");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Log::Level::Error);
        char prefix[32];
        // The code is padded to two places as in the log line: code 1 gives two spaces after the
        // colon, code 10 gives one.
        std::snprintf(prefix, sizeof prefix, "Transport: %2d ppq:", c.code);
        EXPECT_EQ(log.lines()[0].text.rfind(prefix, 0), 0u) << log.lines()[0].text;
        // This includes lastLoggedPPQ at -1, although a line has just been logged.
        expectDefaults(s);
    }
}

TEST(SyncInfo, InconsistentLoopIsSwitchedOffNotRefused)
{
    SyncInfo s = playing44k(1.0, 0.0);
    s.looping = 1;
    // A loop that ends before it starts only loses its looping flag. Tempo and transport go on,
    // and nothing is logged.
    s.loopStart = 8;
    s.loopEnd = 4;
    LogCapture log;
    s.prepare(512, 44100.0, "T");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.looping, 0);
    EXPECT_EQ(s.crossesLoopEnd, 0);
    EXPECT_EQ(s.tempo, 120.0);
    EXPECT_EQ(s.playing, 1);

    SyncInfo wrap = playing44k(2.0, 0.0);
    wrap.looping = 1;
    wrap.loopStart = 2.0;
    wrap.loopEnd = 6.0;
    wrap.prepare(512, 44100.0, "T");
    // The position is on the loop start, and the flag is set although the block covers only about
    // 0.023 quarters and the loop end is at 6.
    EXPECT_EQ(wrap.crossesLoopEnd, 1);
}

TEST(SyncInfo, StoppedRecordsAreNeverRefusedAndStayFinite)
{
    LogCapture log;
    SyncInfo s;
    s.timeSigDenominator = 0;
    s.ppqPos = 1e300;  // nonsense position far away from the bar
    s.prepare(512, 44100.0, "T");
    EXPECT_EQ(s.quarterNotesPerBar, 4.0);

    // Tempo 0 and rate 0 while stopped: no division result may leak out.
    SyncInfo z;
    z.tempo = 0;
    z.ppqPos = 1.0;
    z.prepare(512, 0.0, "T");
    EXPECT_EQ(z.samplesToNextBar, 0);
    EXPECT_EQ(z.blockQuarterNotes, 0.0);

    // Tempo is the default 120 here, so only the rate of 0 is left to divide by; without a guard
    // the result would be infinite.
    SyncInfo r;
    r.ppqPos = 1.0;
    r.prepare(512, 0.0, "T");
    EXPECT_EQ(r.blockQuarterNotes, 0.0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(SyncInfo, LargeFrameCountKeepsLow16Bits)
{
    SyncInfo s = playing44k(0.0, 0.0);
    s.prepare(40000, 44100.0, "T");
    // 40000 is below 65536 and stays as it is, but it's above 32767, so a signed 16-bit count
    // would turn negative. The quarter notes below are worked out from the full count.
    EXPECT_EQ(s.blockFrames, static_cast<uint16_t>(40000 & 0xFFFF));
    EXPECT_NEAR(s.blockQuarterNotes, 40000.0 * 2.0 / 44100.0, 1e-12);
}

TEST(SyncInfo, LogLineShowsMovementSinceLastLine)
{
    SyncInfo s = playing44k(2.0, 0.0);
    LogCapture log;
    s.log(0, "Src");
    s.ppqPos = 2.5;
    s.log(0, "Src");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, Log::Level::Info);
    // D is the distance from the last logged position. That starts at -1, so the first line shows
    // 2 - (-1) = 3 and the second 2.5 - 2 = 0.5. Code 0 logs at Info level.
    EXPECT_EQ(log.lines()[0].text,
              "Src:  0 ppq:         2 L:         0 D:           3 bar:     0 (4/4) bpm:   120"
              " play:1 loop:0 diff:0 sr:0 sl:    0 sp:0 ls:0 le:0");
    EXPECT_TRUE(log.contains(" D:         0.5 bar:"));
    EXPECT_EQ(s.lastLoggedPPQ, 2.5);
}

TEST(SyncInfo, SamplesToNextBarAndBeat)
{
    EXPECT_EQ(samplesToNextBar(120, 2.0, 0.0, 4, 4, 44100), 44100);
    EXPECT_EQ(samplesToNextBar(120, 0.0, 0.0, 4, 4, 44100), 0);
    // Position 2.5 is half a quarter before the next beat: 0.5 * 22050 = 11025.
    EXPECT_EQ(samplesToNextBeat(120, 2.5, 0.0, 4, 4, 44100), 11025);
    EXPECT_EQ(samplesToNextBeat(120, 3.0, 0.0, 4, 4, 44100), 0);
    // At tempo 0 there is no next bar to reach in time, and the result is 0 instead of a division
    // by zero.
    EXPECT_EQ(samplesToNextBar(0, 2.0, 0.0, 4, 4, 44100), 0);
    EXPECT_EQ(samplesToNextBeat(0, 2.5, 0.0, 4, 4, 44100), 0);
}
