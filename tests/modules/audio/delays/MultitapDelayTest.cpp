/*
 * Drives a multi-tap delay through a bench that feeds its inputs block by block and collects the
 * four tap outputs. Input 0 carries the signal, inputs 1 to 4 the tap delays in samples and input
 * 5 the clear trigger; output k belongs to delay input k + 1. Parameter 0 is the buffer size in
 * milliseconds, 1 the interpolation and 2 whether a clear acts at once. A size set by parameter
 * and a deferred clear take effect in runIdle(), so the order of setParameter, runIdle and
 * runBlocks matters.
 */
#include "modules/audio/delays/MultitapDelay.h"

#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Sample i holds i + 1, so a tap delayed by d reads n + 1 - d at sample n. No sample of the ramp
// is zero, which lets a zero output stand for silence.
std::vector<Sample> ramp(size_t n)
{
    std::vector<Sample> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<Sample>(i + 1);
    return x;
}

TEST(MultitapDelay, BufferLengths)
{
    // The length is the first power of two strictly above the number of samples. 999 ms at 48 kHz
    // is 47952 samples and gives 65536; 1 ms at 44.1 kHz is 44 samples and gives 64; 0 ms still
    // gives a ring of one sample.
    const struct {
        int32_t ms;
        uint32_t rate;
        uint64_t length;
    } cases[] = {{5000, 44100, 262144}, {999, 48000, 65536}, {1, 44100, 64}, {0, 44100, 1},
                 {120000, 192000, 33554432}};
    for (const auto& c : cases)
        EXPECT_EQ(MultitapDelay::lengthFor(c.ms, c.rate), c.length) << c.ms << " ms at " << c.rate;
    // 65536 samples: the next power of two above.
    EXPECT_EQ(MultitapDelay::lengthFor(1000, 65536), 131072u);

    ModuleBench bench(44100, 64);
    MultitapDelay& d = bench.load(new MultitapDelay);
    EXPECT_EQ(d.bufferLength(), 262144u);
    EXPECT_EQ(d.acceptedSizeMs(), 5000);
    bench.changeSettings(48000, 64);
    EXPECT_EQ(d.bufferLength(), 262144u);  // 240000 samples
}

TEST(MultitapDelay, TapsReadWholeAndInterpolatedDelays)
{
    // Modes 0 and 1 drop the fraction, so 2.7 reads the sample two back. Mode 2 blends: at n = 10
    // a delay of 2.25 gives 0.75 * 9 + 0.25 * 8 = 8.75, which is 11 - 2.25.
    const struct {
        int interpolation;
        Sample delay;
        double weightOld;  // weight of the sample floor(delay) old
        int whole;
    } cases[] = {
        {0, 0, 1, 0}, {0, 1, 1, 1}, {1, 2.7f, 1, 2}, {0, 2.7f, 1, 2}, {2, 2.25f, 0.75, 2}, {2, 5, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.interpolation << " delay " << c.delay);
        ModuleBench bench(44100, 64);
        bench.load(new MultitapDelay);
        bench.setParameter(1, c.interpolation);
        const auto x = ramp(128);
        bench.setInput(0, x);
        bench.setInputConstant(1, c.delay);
        bench.runBlocks(2);
        // Starting at 10 keeps n - whole - 1 inside the ramp for the longest delay of 5. The range
        // runs across the block edge at 64, so the ring must carry over between blocks.
        for (size_t n = 10; n < 128; ++n) {
            const double old = x[n - c.whole];
            const double older = x[n - c.whole - 1];
            ASSERT_NEAR(bench.output(0)[n], c.weightOld * old + (1 - c.weightOld) * older, 1e-5) << n;
        }
    }
}

TEST(MultitapDelay, FourTapsAndSmoothInterpolationsOnARamp)
{
    // On a straight line every interpolation gives the exact delayed value.
    for (int mode = 2; mode <= 5; ++mode) {
        ModuleBench bench(44100, 64);
        bench.load(new MultitapDelay);
        bench.setParameter(1, mode);
        bench.setInput(0, ramp(192));
        const Sample delays[4] = {3.5f, 10.25f, 17.75f, 30};
        for (int k = 0; k < 4; ++k)
            bench.setInputConstant(1 + k, delays[k]);
        bench.runBlocks(3);
        for (int k = 0; k < 4; ++k)
            for (size_t n = 40; n < 192; ++n)
                ASSERT_NEAR(bench.output(k)[n], n + 1 - delays[k], 1e-4) << "mode " << mode << " tap " << k;
    }
}

TEST(MultitapDelay, DelaysOutsideTheBufferReadSilence)
{
    ModuleBench bench(44100, 64);
    MultitapDelay& d = bench.load(new MultitapDelay);
    bench.setParameter(0, 1);  // 44 samples: a 64-sample ring
    bench.runIdle();
    ASSERT_EQ(d.bufferLength(), 64u);
    bench.setParameter(1, 0);
    bench.setInput(0, ramp(256));
    bench.setInputConstant(1, 63);  // the oldest sample still in the ring
    bench.setInputConstant(2, 64);  // the ring's length: would wrap onto the newest
    bench.setInputConstant(3, -1);
    // A NaN delay is not silenced like the other bad values: it reads as a delay of 0, so the tap
    // gives the current sample, 201 at index 200.
    bench.setInputConstant(4, std::numeric_limits<Sample>::quiet_NaN());
    bench.runBlocks(4);
    EXPECT_EQ(bench.output(0)[200], 201 - 63);
    EXPECT_EQ(bench.output(1)[200], 0);
    EXPECT_EQ(bench.output(2)[200], 0);
    EXPECT_EQ(bench.output(3)[200], 201);
}

TEST(MultitapDelay, TriggerClearsAtOnceOrThroughTheIdlePass)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate);
        ModuleBench bench(44100, 64);
        MultitapDelay& d = bench.load(new MultitapDelay);
        bench.setParameter(2, immediate);
        bench.setInputConstant(0, 1);
        bench.setInputConstant(1, 0);
        bench.setInputConstant(2, 10);
        std::vector<Sample> trigger(128, 0);
        // The trigger falls on the first sample of the second block, after 64 ones have filled the
        // ring.
        trigger[64] = 1;
        bench.setInput(5, trigger);
        bench.runBlocks(2);
        const auto& now = bench.output(0);
        const auto& late = bench.output(1);
        if (immediate) {
            // The ring is emptied before the current sample is written, so the undelayed tap still
            // reads 1 on the trigger sample. The 10-sample tap is silent for samples 64 to 73 and
            // at 74 reads the one written at 64.
            EXPECT_EQ(now[64], 1);
            EXPECT_EQ(late[64], 0);
            EXPECT_EQ(late[73], 0);
            EXPECT_EQ(late[74], 1);
            EXPECT_FALSE(d.isClearPending());
        } else {
            // A deferred clear mutes the taps from the trigger sample on, even the undelayed one,
            // and they stay mute until the idle pass has run.
            EXPECT_EQ(now[64], 0);
            EXPECT_EQ(late[127], 0);
            EXPECT_TRUE(d.isClearPending());
            bench.runIdle();
            EXPECT_FALSE(d.isClearPending());
            bench.clearOutputs();
            // After the idle pass the ring starts empty: the 10-sample tap needs ten new samples
            // before it gives a one, although ones went in during both earlier blocks.
            bench.runBlocks(1);
            EXPECT_EQ(bench.output(0)[0], 1);
            EXPECT_EQ(bench.output(1)[9], 0);
            EXPECT_EQ(bench.output(1)[10], 1);
        }
    }
}

TEST(MultitapDelay, SizeChangesWaitForTheIdlePassAndBadSizesAreRefused)
{
    ModuleBench bench(48000, 64);
    MultitapDelay& d = bench.load(new MultitapDelay);
    bench.setParameter(0, 999);
    EXPECT_EQ(d.bufferLength(), 262144u);
    bench.runIdle();
    EXPECT_EQ(d.bufferLength(), 65536u);
    EXPECT_EQ(d.acceptedSizeMs(), 999);

    bench.setParameter(0, 200000);
    // A size out of range is refused as a whole: the ring stays and the parameter is set back to
    // the last accepted 999, so the two do not drift apart.
    bench.runIdle();
    EXPECT_EQ(d.bufferLength(), 65536u);
    EXPECT_EQ(bench.parameterInt(0), 999);

    // Two minutes at 768 kHz: 1 GB of 64-bit samples pass the module memory
    // limit (refused with a log line, the buffer in use stays); 512 MB of
    // 32-bit ones are taken.
    test::LogCapture log;
    // A new sample rate resizes the ring without an idle pass: 999 ms is now 767232 samples, hence
    // 1048576.
    bench.changeSettings(768000, 64);
    EXPECT_EQ(d.bufferLength(), 1048576u);
    // 120000 ms is 92160000 samples, rounded up to 134217728. At 8 bytes each that makes the
    // 1073741824 bytes named in the log line, at 4 bytes half of it.
    bench.setParameter(0, 120000);
    bench.runIdle();
    const bool refused = sizeof(Sample) == 8;
    EXPECT_EQ(d.bufferLength(), refused ? 1048576u : 134217728u);
    EXPECT_EQ(d.acceptedSizeMs(), refused ? 999 : 120000);
    EXPECT_EQ(log.contains("a delay buffer of 1073741824 bytes refused"), refused);
}

TEST(MultitapDelay, RefusedFirstSizeStillGivesABuffer)
{
    // A patch holding an impossible size: with nothing accepted before, the
    // size is brought into range instead of leaving the module without one.
    ModuleBench bench(44100, 64);
    auto* d = new MultitapDelay;
    // The value has to be set before load(), since the module takes its first size there. 0 ms is
    // raised to 1 ms, which gives the 64-sample ring.
    d->getParameter(0)->setValue(0.0);
    bench.load(d);
    EXPECT_EQ(d->acceptedSizeMs(), 1);
    EXPECT_EQ(d->bufferLength(), 64u);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 3);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[10], 1);
}

// A clearing asked from outside processing (OSC) never touches the ring
// from that thread: an immediate one is done by the next block, a deferred
// one hands a silent ring over through the idle pass; no ring is made or
// freed inside processing.
TEST(MultitapDelay, ClearingFromOutsideReachesTheRingThroughProcessing)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate);
        ModuleBench bench(44100, 64);
        MultitapDelay& d = bench.load(new MultitapDelay);
        bench.setParameter(2, immediate);
        bench.setInputConstant(0, 1);
        // Thirty-two of the 64 ones written by the first block are still due at this tap, so an
        // uncleared ring would show in the first half of the next block.
        bench.setInputConstant(1, 32);
        bench.runBlocks(1);
        bench.setInputConstant(0, 0);
        d.oscMessage("/p/Multi-tap Delay_1/delay_clear", {});
        EXPECT_EQ(d.isClearPending(), !immediate);
        bench.runIdle();
        bench.clearOutputs();
        bench.runBlocks(1);
        // Without the clearing the tap would still read the ones written 32
        // samples back.
        for (Sample v : bench.output(0))
            ASSERT_EQ(v, 0);
        EXPECT_FALSE(d.isClearPending());
        EXPECT_EQ(bench.processingAllocations(), 0u);
        EXPECT_EQ(bench.processingFrees(), 0u);
    }
}

TEST(MultitapDelay, OscSizeAndClear)
{
    ModuleBench bench(44100, 64);
    MultitapDelay& d = bench.load(new MultitapDelay);
    std::vector<std::string> methods;
    d.getOSCMethods(methods);
    // Guards the size() - 2 below, which would wrap round on a shorter list.
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[methods.size() - 2], "delay_size_set");
    EXPECT_EQ(methods.back(), "delay_clear");
    std::string help;
    EXPECT_TRUE(d.getOSCMethodHelp("delay_size_set", help));
    EXPECT_EQ(help, "Set the delay line size in milliseconds :\n[float|int]");

    // Without an argument the message changes nothing, and the size stays at 5000 ms even after an
    // idle pass.
    d.oscMessage("/p/Multi-tap Delay_1/delay_size_set", {});
    bench.runIdle();
    EXPECT_EQ(d.acceptedSizeMs(), 5000);

    OSCArgument size;
    size.type = OSCArgument::Float;
    size.floatValue = 250.0f;
    d.oscMessage("/p/Multi-tap Delay_1/delay_size_set", {size});
    EXPECT_EQ(bench.parameterInt(0), 250);
    // The parameter follows the message at once, but the ring is replaced in the idle pass: 250 ms
    // is 11025 samples, hence 16384.
    bench.runIdle();
    EXPECT_EQ(d.acceptedSizeMs(), 250);
    EXPECT_EQ(d.bufferLength(), 16384u);

    d.oscMessage("/p/Multi-tap Delay_1/delay_clear", {});
    // Parameter 2 was left alone here, so this also shows that clears are deferred by default.
    EXPECT_TRUE(d.isClearPending());
}

} // namespace
} // namespace tarvik
