/*
 * Runs the audio monitors block by block and checks what they show: log text, statistics, names
 * and level records. MonitorRig feeds modules that pull their own input, its signal giving the
 * sample at an absolute position; ModuleBench runs those that also have outputs. Blocks gather the
 * figures, an idle pass then publishes parameter texts and statistics, and a GUI idle tick asks
 * for a new name. The order matters, as a check made before the matching pass would still see the
 * earlier state.
 */
#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/AudioMonitor.h"
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"

#include "model/parameters/Parameter.h"
#include "modules/monitors/MonitorRig.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace tarvik::audio_monitors_test {

using test::ModuleBench;
using test::MonitorRig;

// Lines of a published text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // Text after the last line feed counts as a line unless it is empty: "a\nb" and "a\nb\n" both
    // give two lines, an empty text none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

TEST(AudioMonitor, LogPeriodIsAboutNinetyThreeMillisecondsOfWholeBlocks)
{
    // The period is rounded down: 93 ms at 48000/64 is 69.75 blocks, giving 69. One block of 8192
    // at 44100 lasts longer than that, which gives 0, and the log then takes a line on every
    // block.
    const struct {
        int rate, block, period;
    } cases[] = {{44100, 512, 8}, {48000, 64, 69}, {96000, 256, 34}, {44100, 8192, 0}};
    for (const auto& c : cases) {
        MonitorRig rig(c.rate, c.block);
        AudioMonitor& m = rig.load(new AudioMonitor);
        EXPECT_EQ(m.logPeriod(), c.period) << c.rate << "/" << c.block;
    }
}

// Ten lines, one every 8 blocks at 44100/512, then one publication on the
// idle pass: the min/max line, the header and the ten lines. The log is
// emptied by the first tick after the publication.
TEST(AudioMonitor, PublishesTenLinesUnderTheLimits)
{
    MonitorRig rig(44100, 512);
    AudioMonitor& m = rig.load(new AudioMonitor);
    EXPECT_EQ(rig.text(AudioMonitor::Activity), AudioMonitor::kHeader);
    // The 0.25 sits on the first sample of the eighth block and nowhere else, so the first log
    // line can show it only if a line carries its block's first sample.
    rig.signal = [](uint64_t pos) { return pos == 7 * 512 ? Sample(0.25) : Sample(-0.5); };
    // Lines fall due on blocks 8, 16 and so on, so 79 blocks leave nine lines and the 80th block
    // completes the ten.
    rig.tick(79);
    rig.idle();
    EXPECT_EQ(rig.text(AudioMonitor::Activity), AudioMonitor::kHeader) << "only nine lines so far";
    rig.tick(1);
    rig.idle();
    const auto lines = linesOf(rig.text(AudioMonitor::Activity));
    ASSERT_EQ(lines.size(), 12u) << rig.text(AudioMonitor::Activity);
    EXPECT_EQ(lines[0], "Min: -0.500000 Max: +0.250000");
    EXPECT_EQ(lines[1] + "\n", AudioMonitor::kHeader);
    EXPECT_EQ(lines[2], "0xe00 +0.250000");   // block 8 starts at 3584
    EXPECT_EQ(lines[3], "0x1e00 -0.500000");
    EXPECT_EQ(lines[11], "0x9e00 -0.500000");

    rig.signal = [](uint64_t) { return Sample(0); };
    rig.tick(8);
    rig.idle();
    EXPECT_EQ(linesOf(rig.text(AudioMonitor::Activity)).size(), 12u) << "one new line is not published";
    (void)m;
}

TEST(AudioMonitor, SilenceAndConstantsShowAsBothLimits)
{
    for (double v : {0.0, -0.75}) {
        MonitorRig rig(44100, 512);
        AudioMonitor& m = rig.load(new AudioMonitor);
        // Before the first block the limits are crossed, the minimum at +oo and the maximum at
        // -oo, so the first sample replaces both, even a 0.
        EXPECT_EQ(m.minMaxLine(), "Min: +oo       Max: -oo      \n");
        rig.signal = [v](uint64_t) { return Sample(v); };
        rig.tick();
        char expected[80];
        std::snprintf(expected, sizeof expected, "Min: %+9f Max: %+9f\n", v, v);
        EXPECT_EQ(m.minMaxLine(), expected);
    }
}

// A block larger than the log period writes a line on every block; "Reset
// min/max" publishes what is there at once; a frozen log neither grows nor
// empties while the limits follow the signal.
TEST(AudioMonitor, ResetPublishesAtOnceAndFreezeStopsTheLog)
{
    MonitorRig rig(44100, 8192);
    AudioMonitor& m = rig.load(new AudioMonitor);
    rig.signal = [](uint64_t pos) { return Sample(pos < 8192 ? 0.5 : -0.125); };
    rig.tick(3);
    Parameter* reset = m.getParameter(AudioMonitor::ResetMinMax);
    m.setParameterBool(reset, true);
    m.fireParameterUpdate(reset, true);
    rig.idle();
    auto lines = linesOf(rig.text(AudioMonitor::Activity));
    ASSERT_EQ(lines.size(), 5u);
    // The reset has cleared the limits before the text is built, while the three log lines written
    // so far are still in it.
    EXPECT_EQ(lines[0], "Min: +oo       Max: -oo      ");
    EXPECT_EQ(lines[2], "0x0 +0.500000");
    EXPECT_EQ(lines[4], "0x4000 -0.125000");
    bool on = true;
    reset->getValue(on);
    EXPECT_FALSE(on) << "the button returns to off";

    Parameter* freeze = m.getParameter(AudioMonitor::Freeze);
    m.setParameterBool(freeze, true);
    m.fireParameterUpdate(freeze, true);
    // Unfrozen, the first of these blocks would empty the published log and each would add a line;
    // frozen, the three old lines stay as they are.
    rig.tick(20);
    m.setParameterBool(reset, true);
    m.fireParameterUpdate(reset, true);
    rig.tick(1);
    rig.idle();
    lines = linesOf(rig.text(AudioMonitor::Activity));
    ASSERT_EQ(lines.size(), 5u) << "frozen: no new lines";
    EXPECT_EQ(lines[0], "Min: -0.125000 Max: -0.125000") << "the limits follow the signal";
}

TEST(AudioMonitor, MutedOrUnconnectedStandsStill)
{
    MonitorRig rig(44100, 512);
    AudioMonitor& m = rig.load(new AudioMonitor, false);
    rig.signal = [](uint64_t) { return Sample(1); };
    rig.tick(100);
    EXPECT_EQ(m.minMaxLine(), "Min: +oo       Max: -oo      \n");
    EXPECT_EQ(rig.source.blocks, 0);

    MonitorRig muted(44100, 512);
    AudioMonitor& n = muted.load(new AudioMonitor);
    n.setProcessingMode(Nodlet::ModeMute, false);
    muted.tick(100);
    EXPECT_EQ(muted.source.blocks, 0);
    n.setProcessingMode(Nodlet::ModeProcess, false);
    muted.tick(1);
    EXPECT_EQ(muted.source.blocks, 1);
}

// The statistics of a known sine against their definitions; the plain form
// pulls its input itself and announces the figures on the idle pass.
TEST(AudioStats, SineStatisticsFollowTheirFormulas)
{
    MonitorRig rig(48000, 256);
    AudioStats& s = rig.load(new AudioStats(false));
    auto sine = [](uint64_t pos) { return Sample(0.8 * std::sin(2 * std::numbers::pi * 375.0 * double(pos) / 48000)); };
    rig.signal = sine;
    rig.tick(3);
    rig.idle();
    // After three blocks the figures are those of the third, samples 512 to 767. 375 Hz at 48 kHz
    // is 128 samples a period, so the block holds two whole periods and its average is close to 0.
    Sample lo = 1, hi = -1, sum = 0;
    for (uint64_t k = 512; k < 768; ++k) {
        lo = std::min(lo, sine(k));
        hi = std::max(hi, sine(k));
        sum += sine(k);
    }
    const double expected[] = {double(sine(512)), double(sine(767)), double(lo), double(hi), double(sum / 256)};
    for (int i = 0; i < AudioStats::kCount; ++i) {
        double v = 0;
        s.getParameter(i)->getValue(v);
        EXPECT_NEAR(v, expected[i], 1e-6) << i;
    }
    EXPECT_NEAR(hi, 0.8, 1e-3);
}

// After start every statistic is announced again, a 0 included, so the
// window does not keep the previous run's figure.
TEST(AudioStats, ZeroAfterStartIsAnnounced)
{
    ModuleBench bench(44100, 64);
    AudioStats& s = bench.load(new AudioStats(true));
    bench.setInputConstant(0, 0.5);
    bench.runBlocks(1);
    bench.runIdle();
    double v = 0;
    s.getParameter(AudioStats::Average)->getValue(v);
    EXPECT_DOUBLE_EQ(v, 0.5);
    // A constant input makes all five statistics 0.5, so one value serves for every pin; output 0
    // carries the signal itself.
    for (int pin = 1; pin <= 5; ++pin)
        EXPECT_EQ(bench.output(pin).back(), Sample(0.5)) << pin;

    s.stop();
    s.start();
    // With 0 as the new figure, a module that took 0 as already shown after start would leave 0.5
    // in the parameter.
    bench.setInputConstant(0, 0);
    bench.runBlocks(1);
    bench.runIdle();
    s.getParameter(AudioStats::Average)->getValue(v);
    EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_EQ(bench.output(0).back(), Sample(0));
}

TEST(AudioValueDisplay, ShowsTheFirstSampleOfABlockAsItsName)
{
    // The magnitudes are powers of two, exact in single and double precision, so the texts do not
    // depend on the width of Sample. 2^-24 would read as zero with six decimals and is therefore
    // written with an exponent.
    const struct {
        double value;
        const char* name;
    } cases[] = {{1, "1.0"}, {0.25, "0.250000"}, {0x1p-24, "5.9604644775390625e-08"}, {-0x1p41, "-2199023255552.0"}};
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        AudioValueDisplay& d = bench.load(new AudioValueDisplay(0));
        bench.setInputConstant(0, Sample(c.value));
        bench.runBlocks(3);
        for (GuiIdleListener* l : bench.context().guiIdleListeners)
            l->OnIdle(66);
        ASSERT_EQ(bench.pushedEvents().size(), 1u) << c.value;
        EXPECT_STREQ(bench.pushedEvents()[0].text, c.name);
        d.rename(bench.pushedEvents()[0].text);
        EXPECT_EQ(d.getName(), c.name);
        EXPECT_EQ(bench.output(0).back(), Sample(c.value));
    }
}

TEST(AudioValueDisplay, TerminalRenamesOnlyOnChangeAndNeverForNaN)
{
    MonitorRig rig(44100, 64);
    rig.load(new AudioValueDisplay(1));
    // The 3 lasts for three blocks; the second GUI tick comes after block 6, when the input has
    // been NaN for three. NaN compares unequal even to itself, so a bare inequality test would
    // rename again.
    rig.signal = [](uint64_t pos) {
        return pos < 192 ? Sample(3) : std::numeric_limits<Sample>::quiet_NaN();
    };
    rig.tick(2);
    rig.guiIdle();
    rig.tick(4);
    rig.guiIdle();
    EXPECT_EQ(rig.renames(), std::vector<std::string>{"3.0"});
}

TEST(AudioLevelMeter, ClipsHalvesEveryTenthAndHoldsASecond)
{
    ModuleBench bench(48000, 64);
    AudioLevelMeter& meter = bench.load(new AudioLevelMeter);
    ASSERT_EQ(meter.channelCount(), 2u);
    // One loud block, then silence: 75 blocks are 0.1 s, 750 blocks 1 s.
    bench.setInput(0, [] {
        std::vector<Sample> v(64, 0.0);
        v[5] = -0.8;
        return v;
    }());
    bench.setInput(1, std::vector<Sample>(64 * 2000, 1.0002));
    bench.runBlocks(1);
    const LevelMeterChannel& c0 = *meter.channel(0);
    // The extreme keeps the sign of the peak, whereas level and holdLevel below are magnitudes:
    // 0.4 and 0.8.
    EXPECT_FLOAT_EQ(c0.extreme, -0.8f);
    EXPECT_EQ(c0.clipped, 0);
    EXPECT_EQ(meter.channel(1)->clipped, 1);
    bench.runBlocks(75);
    EXPECT_NEAR(c0.level, 0.4f, 1e-5);
    EXPECT_EQ(bench.output(1)[100], Sample(1.0002));
    // That makes 1 + 75 + 673 = 749 blocks, just short of a second; the two blocks after the check
    // pass it.
    bench.runBlocks(673);
    EXPECT_FLOAT_EQ(c0.holdLevel, 0.8f) << "held until a second has passed";
    bench.runBlocks(2);
    EXPECT_FLOAT_EQ(c0.holdLevel, 0.0f);
    EXPECT_EQ(c0.extreme, 0.0f);

    ModuleBench full(44100, 64);
    AudioLevelMeter& sineMeter = full.load(new AudioLevelMeter);
    full.setInput(0, [] {
        std::vector<Sample> v(640);
        // 441 Hz at 44100 is 100 samples a period, so sample 25 lands on the peak of 1.0, which
        // must still count as unclipped.
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = std::sin(2 * std::numbers::pi * 441.0 * double(k) / 44100);
        return v;
    }());
    full.runBlocks(10);
    EXPECT_EQ(sineMeter.channel(0)->clipped, 0) << "a full-scale sine does not clip";
}

} // namespace tarvik::audio_monitors_test
