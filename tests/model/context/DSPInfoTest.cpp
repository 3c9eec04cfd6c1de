#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/FFTReal.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/dsp/WideLoops.h"
#include "util/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::LogCapture;

TEST(DSPInfo, SampleRateAcceptedOrFallsBackTo44100)
{
    struct Case { int32_t in; double out; } cases[] = {
        {44101, 44100}, {45937, 45937}, {42336, 42336}, {400, 400}, {768000, 768000},
        {0, 44100}, {-48000, 44100}, {1000000, 44100}, {48000, 48000}};
    LogCapture quiet;
    for (const auto& c : cases) {
        DSPInfo info(c.in, 256, 512, 2, 0, 0);
        EXPECT_EQ(info.sampleRate, c.out) << c.in;
        EXPECT_EQ(info.intSampleRate, static_cast<uint32_t>(c.out));
    }
    EXPECT_TRUE(quiet.has("Using SampleRate: 45937"));
}

TEST(DSPInfo, BlockSizeClampsAndLogsNonNativeSizes)
{
    struct Case { int32_t in; uint32_t out; bool logged; } cases[] = {
        {100, 128, true}, {4095, 4096, true}, {5000, 4096, true}, {0, 32, true},
        {-8, 32, true},   {31, 32, true},     {33, 64, true},     {16384, 16384, false},
        {65536, 65536, false}, {1, 1, false}, {256, 256, false},  {131072, 4096, true}};
    for (const auto& c : cases) {
        LogCapture log;
        DSPInfo info(44100, c.in, 512, 2, 0, 0);
        EXPECT_EQ(info.bufferSize, c.out) << c.in;
        EXPECT_EQ(info.bufferBytes, c.out * sizeof(Sample));
        EXPECT_EQ(log.has("DSPInfo buffersize:" + std::to_string(c.in) + " NOT a native size"), c.logged)
            << c.in;
        EXPECT_TRUE(log.has("Using BufferSize: " + std::to_string(c.out)));
    }
}

TEST(DSPInfo, OverlapAboveTheFFTSizeIsRefused)
{
    struct Case { int32_t fftSize, block, overlap; uint32_t used; bool refused; } cases[] = {
        {32, 32, 64, 32, true}, {64, 32, 128, 64, true}, {32, 64, 64, 64, false}, {64, 32, 64, 64, false}};
    for (const auto& c : cases) {
        LogCapture log;
        DSPInfo info(44100, c.block, c.fftSize, c.overlap, 0, 0);
        EXPECT_EQ(info.fftOverlap, c.used) << c.fftSize << " " << c.overlap;
        EXPECT_GE(info.fftSize / info.fftOverlap, 1u);
        EXPECT_EQ(log.contains("DSPInfo FFTOverlap " + std::to_string(c.overlap) + " refused"), c.refused);
    }
}

TEST(DSPInfo, SmallBlocksTurnOffVectors)
{
    ProcessorFeatures saved = ProcessorFeatures::current();
    ProcessorFeatures all;
    all.hasMMX = all.hasSSE = all.hasSSE2 = all.hasSSE3 = all.hasAVX = true;
    ProcessorFeatures::set(all);
    {
        LogCapture log;
        DSPInfo two(44100, 2, 512, 2, 0, 0);
        EXPECT_EQ(two.bufferSize, 2u);
        EXPECT_TRUE(log.has("DSPInfo buffersize is less than 4, turning off vector availability"));
        EXPECT_FALSE(two.hasMMX || two.hasSSE || two.hasSSE2 || two.hasSSE3 || two.hasAVX || two.useVectors);
        EXPECT_FALSE(two.useAVX2Forms);

        DSPInfo four(44100, 4, 512, 2, 0, 0);
        EXPECT_TRUE(four.hasAVX && four.hasSSE2);
        EXPECT_TRUE(four.useVectors);
        // The AVX2 forms only where the processor itself runs them.
        EXPECT_EQ(four.useAVX2Forms, processorRunsAVX2());
    }
    ProcessorFeatures::set(ProcessorFeatures{});
    {
        LogCapture quiet;
        EXPECT_FALSE(DSPInfo(44100, 64, 512, 2, 0, 0).useAVX2Forms);
    }
    // The vector unit of the build: four doubles (AVX) or four floats (SSE).
    ProcessorFeatures sseOnly;
    sseOnly.hasSSE = true;
    ProcessorFeatures::set(sseOnly);
    {
        LogCapture quiet;
        DSPInfo info(44100, 64, 512, 2, 0, 0);
#ifdef NODLET_DISCRETE
        EXPECT_FALSE(info.useVectors);
#else
        EXPECT_TRUE(info.useVectors);
#endif
    }
    ProcessorFeatures::set(saved);
}

TEST(DSPInfo, FFTSizeOverlapAndFramesPerBlock)
{
    struct Case {
        int32_t block, fft, overlap;
        uint32_t fftSize, overlapOut, frames;
    } cases[] = {
        {256, 1000, 2, 512, 2, 1},     // not a power of two
        {256, 16, 2, 512, 2, 1},       // below 32
        {256, 262144, 2, 512, 2, 1},   // above 131072
        {1024, 256, 2, 1024, 2, 2},    // raised to the block size
        {256, 2048, 2, 2048, 2, 1},    // 0.25 raised to 1
        {512, 1024, 4, 1024, 4, 2},
        {256, 512, 3, 512, 2, 1},      // overlap 3 is not accepted
        {256, 512, 256, 512, 2, 1},
        {4096, 4096, 128, 4096, 128, 128},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        DSPInfo info(44100, c.block, c.fft, c.overlap, 7, 0);
        EXPECT_EQ(info.fftSize, c.fftSize) << c.block << " " << c.fft;
        EXPECT_EQ(info.fftBins, c.fftSize / 2);
        EXPECT_EQ(info.fftFrameBytes, c.fftSize / 2 * 4);
        EXPECT_EQ(info.fftOverlap, c.overlapOut);
        EXPECT_EQ(info.framesPerBlock, c.frames) << c.block << " " << c.fft << " " << c.overlap;
        EXPECT_EQ(info.fftHigherPrecision, 7);
    }
}

TEST(DSPInfo, DerivedValuesAndFadeTable)
{
    LogCapture quiet;
    DSPInfo a(44100, 256, 512, 2, 0, 0);
    EXPECT_EQ(a.fadeLength, 264u);
    EXPECT_EQ(a.fadeTable[0], 0.0);
    EXPECT_NEAR(a.fadeTable[132], std::sin(0.5 * std::numbers::pi / 2), 1e-12);
    EXPECT_LT(a.fadeTable[263], 1.0);
    for (uint32_t i = 1; i < a.fadeLength; ++i)
        ASSERT_GT(a.fadeTable[i], a.fadeTable[i - 1]);
    EXPECT_DOUBLE_EQ(a.samplePeriod, 1.0 / 44100);
    EXPECT_DOUBLE_EQ(a.samplesPerMs, 44.1);
    EXPECT_DOUBLE_EQ(a.nyquist, 22050.0);
    EXPECT_EQ(a.nyquistFloat, 22050.0f);
    EXPECT_DOUBLE_EQ(a.invBufferSize, 1.0 / 256);
    EXPECT_DOUBLE_EQ(a.bufferDuration, 256.0 / 44100);
    EXPECT_DOUBLE_EQ(a.tableIncrement512Double, 512.0 / 44100);
    EXPECT_EQ(a.tableIncrement65536, static_cast<float>(65536.0 / 44100));
    EXPECT_EQ(a.offline, 0);

    DSPInfo b(48000, 64, 512, 2, 0, 0);
    EXPECT_EQ(b.fadeLength, 288u);
}

TEST(DSPInfo, WindowsBinTablesAndSilentBuffers)
{
    LogCapture quiet;
    DSPInfo info(48000, 64, 1024, 4, 0, 0);
    const uint32_t n = info.fftSize, h = n / 2;
    EXPECT_EQ(info.windowsDouble[DSPInfo::Rectangular][0], 1.0);
    EXPECT_EQ(info.windowsDouble[DSPInfo::Bartlett][0], 0.0);
    EXPECT_EQ(info.windowsDouble[DSPInfo::Bartlett][h], 1.0);
    EXPECT_EQ(info.windowsFloat[DSPInfo::Bartlett][h], 1.0f);
    const double hanning0 = 0.5 + 0.5 * std::cos(-double(h) * std::numbers::pi / (h + 1));
    EXPECT_DOUBLE_EQ(info.windowsDouble[DSPInfo::Hanning][0], hanning0);
    EXPECT_GT(info.windowsDouble[DSPInfo::Hanning][0], 0.0);
    EXPECT_DOUBLE_EQ(info.windowsDouble[DSPInfo::Hamming][0], 0.08);
    EXPECT_NEAR(info.windowsDouble[DSPInfo::Blackman][0], 0.0, 1e-15);
    for (int w = 0; w < DSPInfo::kWindowCount; ++w) {
        EXPECT_DOUBLE_EQ(info.windowsDouble[w][h], 1.0) << w;
        EXPECT_EQ(info.windowsFloat[w][n - 1], static_cast<float>(info.windowsDouble[w][n - 1])) << w;
    }
    EXPECT_FLOAT_EQ(info.binFrequencies[10], 10 * 48000.0f / 1024);
    // hop 256 of 1024: a quarter turn per bin index.
    EXPECT_FLOAT_EQ(info.binPhaseAdvances[1], static_cast<float>(std::numbers::pi / 2));
    for (uint32_t i = 0; i < info.bufferSize; ++i)
        ASSERT_EQ(info.silentBlock[i], 0);
    for (uint32_t i = 0; i < info.fftBins; ++i)
        ASSERT_EQ(info.silentFrame[i], 0.0f);
}

TEST(DSPInfo, OnlyAdapterRecordsOwnFFTAndClock)
{
    LogCapture quiet;
    DSPInfo instance(44100, 256, 512, 2, 0, 0);
    EXPECT_EQ(instance.fft, nullptr);
    EXPECT_EQ(instance.clock, nullptr);
    DSPInfo adapter(88200, 1024, 512, 2, 0, 1);
    ASSERT_NE(adapter.fft, nullptr);
    ASSERT_NE(adapter.clock, nullptr);
    EXPECT_EQ(adapter.fft->length(), 1024u);
}

} // namespace
} // namespace tarvik
