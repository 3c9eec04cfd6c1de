/*
 * Checks the transport values that SyncExtractor puts out, first with no sync source and then
 * following a BenchTransport. The transport publishes its record on each change, and the next
 * block the bench runs picks it up. The sample forms fill every output sample, while the discrete
 * form sends events only for values that changed. BenchTransport detaches itself from the module
 * when destroyed, so it is declared after the bench and the loaded module.
 */
#include "modules/param/SyncExtractor.h"

#include "modules/param/ParamTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace sync_extractor_test {

using param_test::BenchTransport;
using test::ModuleBench;

// With no source the outputs hold defaults, not silence: 24000 is the samples per quarter note at
// 120 bpm, 48000 * 60 / 120.
TEST(SyncExtractor, UnattachedPutsOutAStoppedTransportAt120)
{
    ModuleBench bench(48000, 64);
    bench.load(new SyncExtractor);
    bench.runBlocks(2);
    const double expected[12] = {0, 120, 4, 4, 24000, 0, 0, 0, 0, 0, 0, 0};
    for (size_t o = 0; o < 12; ++o) {
        SCOPED_TRACE(o);
        ASSERT_EQ(bench.output(o).size(), 128u);
        for (Sample v : bench.output(o))
            ASSERT_EQ(v, Sample(expected[o]));
    }
}

// The figure is rate * 60 / bpm, so 90 bpm at 48000 gives 32000. A tempo of 0 cannot be divided by
// and falls back to 120 bpm, 44100 * 60 / 120 = 22050, while the BPM output still reports 0.
TEST(SyncExtractor, SamplesPerQuarterFollowTempoAndRate)
{
    struct Case {
        int32_t rate;
        double bpm;
        double expected;
    } cases[] = {{48000, 120, 24000}, {48000, 90, 32000}, {44100, 0, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        ModuleBench bench(c.rate, 64);
        SyncExtractor& m = bench.load(new SyncExtractor);
        BenchTransport transport(m, c.rate, 64);
        transport.setTempo(c.bpm);
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(SyncExtractor::SamplesPerPPQ)[0], Sample(c.expected));
        EXPECT_EQ(bench.output(SyncExtractor::BPM)[63], Sample(c.bpm));
    }
}

// 120 bpm in 4/4 at 48 kHz: a bar is 96000 samples; the position counts
// while playing and stands still when stopped.
TEST(SyncExtractor, BarTriggerEvery96000SamplesWhilePlaying)
{
    // 400 blocks of 512 are 204800 samples, enough for the bars at 0, 96000 and 192000. The second
    // lies 256 samples into block 187 and the third exactly on a block start, so both positions
    // are covered.
    const int32_t n = 512;
    ModuleBench bench(48000, n);
    SyncExtractor& m = bench.load(new SyncExtractor);
    BenchTransport transport(m, 48000, n);
    transport.setPlaying(true);
    // The block runs before the transport moves on, so the first block sees position 0 and the bar
    // line there.
    for (int b = 0; b < 400; ++b) {
        bench.runBlocks(1);
        transport.advance();
    }
    const std::vector<Sample>& y = bench.output(SyncExtractor::BarTrigger);
    const std::vector<size_t> triggers = param_test::nonZeroAt(y);
    param_test::expectAtBarLines(triggers, {0, 96000, 192000});
    for (size_t at : triggers)
        EXPECT_EQ(y[at], 1.0);
    const std::vector<Sample>& pos = bench.output(SyncExtractor::SamplePos);
    // Sample 1000 lies inside the second block, so the position has to count within a block and
    // not just step at its start.
    EXPECT_EQ(pos[1000], 1000.0);

    transport.setPlaying(false);
    bench.clearOutputs();
    bench.runBlocks(2);
    for (Sample v : bench.output(SyncExtractor::BarTrigger))
        ASSERT_EQ(v, 0.0);
    EXPECT_EQ(bench.output(SyncExtractor::SamplePos).front(), bench.output(SyncExtractor::SamplePos).back());
}

// Whatever a source reports as the distance to the bar, only a sample in
// the block is written.
TEST(SyncExtractor, BarTriggerOnlyInsideTheBlock)
{
    // 63 is the last sample of a 64-sample block and 64 the first beyond it; -1 means no trigger.
    // The most negative distance is included because arithmetic on it can overflow.
    SyncInfo info;
    info.playing = 1;
    const struct {
        int32_t reported;
        int32_t expected;
    } cases[] = {{0, 0}, {63, 63}, {64, -1}, {-1, -1}, {-2147483647 - 1, -1}, {9999999, -1}};
    for (const auto& c : cases) {
        info.samplesToNextBar = c.reported;
        EXPECT_EQ(SyncExtractor::barTriggerSample(info, 64), c.expected) << c.reported;
    }
    // A distance of 0 would trigger at once if the transport were playing.
    info.playing = 0;
    info.samplesToNextBar = 0;
    EXPECT_EQ(SyncExtractor::barTriggerSample(info, 64), -1);
}

#ifdef NODLET_DISCRETE
TEST(SyncExtractor, DiscreteSendsOnlyWhatChanged)
{
    ModuleBench bench(48000, 64);
    SyncExtractor& m = bench.load(new SyncExtractor(1));
    bench.runBlocks(1);
    for (size_t o = 0; o < 11; ++o)
        EXPECT_TRUE(bench.discreteOutput(o).empty()) << "unattached output " << o;

    // Attaching a source sends each value once, even those equal to the defaults; the bar trigger
    // stays empty because the transport is stopped.
    BenchTransport transport(m, 48000, 64);
    bench.runBlocks(1);
    for (size_t o = 0; o < 11; ++o)
        EXPECT_EQ(bench.discreteOutput(o).size(), o == SyncExtractor::BarTrigger ? 0u : 1u) << o;

    // Two blocks run but one event is expected, since the second block finds nothing new. The
    // tempo changes BPM and samples per quarter together.
    transport.setTempo(90);
    bench.clearOutputs();
    bench.runBlocks(2);
    for (size_t o = 0; o < 11; ++o) {
        const size_t expected = o == SyncExtractor::BPM || o == SyncExtractor::SamplesPerPPQ ? 1 : 0;
        EXPECT_EQ(bench.discreteOutput(o).size(), expected) << o;
    }
    EXPECT_EQ(bench.discreteOutput(SyncExtractor::SamplesPerPPQ).at(0).value, 32000.0);

    // Here a tempo of 0 sends 0 for samples per quarter, unlike the sample form with its 120 bpm
    // fallback.
    transport.setTempo(0);
    bench.clearOutputs();
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(SyncExtractor::SamplesPerPPQ).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(SyncExtractor::SamplesPerPPQ)[0].value, 0.0);
}
#endif

} // namespace sync_extractor_test
} // namespace tarvik
