/*
 * Turns requested audio settings into a consistent set of sizes, flags and lookup tables. The
 * constructor first settles rate, block size, FFT size and overlap, then derives the remaining
 * sizes, and last fills the tables whose lengths depend on them. The public table pointers point
 * into vectors the object owns, so those vectors must not be resized once the pointers are set.
 */
#include "model/context/DSPInfo.h"

#include "model/context/Clock.h"
#include "model/dsp/FFTReal.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/dsp/WideLoops.h"
#include "util/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

constexpr int32_t kSampleRates[] = {
    400,   3000,  6000,  8000,  9600,   11025,  12000,  16000,  19200,  22050,  24000,
    32000, 38400, 42336, 44056, 44100,  44144,  45937,  46080,  47952,  48000,  48048,
    50000, 64000, 88200, 96000, 128000, 176400, 192000, 352800, 384000, 705600, 768000};

constexpr int32_t kDefaultSampleRate = 44100;
constexpr int32_t kMinBlock = 32;
constexpr int32_t kMaxClampedBlock = 4096;
constexpr int32_t kMaxNativeBlock = 65536;
constexpr int32_t kDefaultFFTSize = 512;
constexpr int32_t kDefaultOverlap = 2;
// The fade is 6 ms; the constant is single precision on purpose so that the
// lengths match saved material (264 samples at 44100, 288 at 48000).
constexpr float kFadeSeconds = 0.006f;

// The lower bound is 1 or more at each call, which keeps negative values out before the cast to
// unsigned; INT32_MIN would otherwise pass as a single bit.
bool isPowerOfTwoIn(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi && std::has_single_bit(static_cast<uint32_t>(v));
}

// Powers of two from 1 to 65536 pass unchanged, so 16 and 8192 are kept although they lie outside
// the clamp limits. Other values are clamped or rounded up: 20 gives 32, 1000 gives 1024 and 5000
// gives 4096.
int32_t validBufferSize(int32_t requested)
{
    if (DSPInfo::isNativeBufferSize(requested))
        return requested;
    Log::info("DSPInfo buffersize:%d NOT a native size", requested);
    if (requested > kMaxClampedBlock)
        return kMaxClampedBlock;
    if (requested < kMinBlock)
        return kMinBlock;
    // Only 33 to 4095 get here, so the result is at most 4096 and fits the signed type.
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(requested)));
}

int32_t validOverlap(int32_t overlap)
{
    return isPowerOfTwoIn(overlap, 1, 128) ? overlap : kDefaultOverlap;
}

} // namespace

bool DSPInfo::isAcceptedSampleRate(int32_t rate)
{
    return std::find(std::begin(kSampleRates), std::end(kSampleRates), rate) != std::end(kSampleRates);
}

bool DSPInfo::isNativeBufferSize(int32_t size)
{
    return isPowerOfTwoIn(size, 1, kMaxNativeBlock);
}

DSPInfo::DSPInfo(int32_t requestedRate, int32_t requestedBlock, int32_t requestedFFTSize,
                 int32_t requestedOverlap, int32_t higherPrecision, int32_t adapter)
    : offline(0), fft(nullptr), clock(nullptr)
{
    // An unlisted rate is not moved to its nearest neighbour: 44000 becomes 44100, and so does
    // 95000.
    const int32_t rate = isAcceptedSampleRate(requestedRate) ? requestedRate : kDefaultSampleRate;
    sampleRate = rate;
    intSampleRate = static_cast<uint32_t>(rate);
    bufferSize = static_cast<uint32_t>(validBufferSize(requestedBlock));
    // Needs bufferSize, because very short blocks switch the vector flags off.
    readProcessor();

    const int32_t fftRequested = isPowerOfTwoIn(requestedFFTSize, 32, 131072) ? requestedFFTSize
                                                                                : kDefaultFFTSize;
    // Both operands are powers of two, so the larger one is too. A request of 512 with a block of
    // 1024 gives an FFT size of 1024.
    fftSize = std::max(static_cast<uint32_t>(fftRequested), bufferSize);

    // Comes after fftSize is final, since the FFTReal is built for that size. The public pointers
    // only borrow; the unique_ptr members delete the objects.
    if (adapter != 0) {
        fftOwned_ = std::make_unique<FFTReal>(fftSize);
        clockOwned_ = std::make_unique<Clock>();
        fft = fftOwned_.get();
        clock = clockOwned_.get();
    }

    fftOverlap = static_cast<uint32_t>(validOverlap(requestedOverlap));
    // A hop of at least one sample: the overlap never exceeds the FFT size.
    if (fftOverlap > fftSize) {
        Log::error("DSPInfo FFTOverlap %u refused: it must not exceed the FFTSize %u, using %u", fftOverlap,
                   fftSize, fftSize);
        fftOverlap = fftSize;
    }
    fftHigherPrecision = higherPrecision;
    // Reads the final rate, block, FFT size and overlap, and must run before buildTables, which
    // takes fadeLength and fftBins from it.
    deriveSizes();

    Log::info("Using SampleRate: %d", rate);
    Log::info("Using BufferSize: %u", bufferSize);
    Log::info("Using FFTSize: %u", fftSize);
    Log::info("Using FFTOverlap: %u", fftOverlap);

    // Steps per sample through a table of 512 or 65536 entries for a 1 Hz cycle; at 44100 the
    // first is about 0.0116. Multiplying by a frequency gives the step for that frequency.
    tableIncrement512Double = 512.0 / sampleRate;
    tableIncrement512 = static_cast<float>(tableIncrement512Double);
    tableIncrement65536 = static_cast<float>(65536.0 / sampleRate);
    buildTables();
}

void DSPInfo::readProcessor()
{
    if (bufferSize >= 4) {
        const ProcessorFeatures& cpu = ProcessorFeatures::current();
        hasMMX = cpu.hasMMX;
        hasSSE = cpu.hasSSE;
        hasSSE2 = cpu.hasSSE2;
        hasSSE3 = cpu.hasSSE3;
        hasAVX = cpu.hasAVX;
        // Four doubles fill a 256-bit AVX register and four floats a 128-bit SSE register, so the
        // sample width decides which feature is required.
        useVectors = sizeof(Sample) == 8 ? hasAVX : hasSSE;
        useAVX2Forms = useVectors && processorRunsAVX2();
    } else {
        Log::info("DSPInfo buffersize is less than 4, turning off vector availability");
        // Blocks of 1 or 2 samples cannot fill one group of four.
        hasMMX = hasSSE = hasSSE2 = hasSSE3 = hasAVX = useVectors = useAVX2Forms = false;
    }
}

void DSPInfo::deriveSizes()
{
    samplePeriod = 1.0 / sampleRate;
    samplesPerMs = sampleRate * 0.001;
    nyquist = sampleRate * 0.5;
    nyquistFloat = static_cast<float>(nyquist);
    bufferBytes = bufferSize * static_cast<uint32_t>(sizeof(Sample));
    invBufferSize = 1.0 / bufferSize;
    bufferDuration = bufferSize * samplePeriod;
    // Truncates. The lowest accepted rate, 400, still gives 2 samples, so the division by
    // fadeLength in buildTables never meets zero.
    fadeLength = static_cast<uint32_t>(sampleRate * static_cast<double>(kFadeSeconds));
    fftBins = fftSize / 2;
    fftFrameBytes = fftBins * static_cast<uint32_t>(sizeof(float));
    // Divides in floating point because the block is often shorter than the FFT: 512 / 1024 * 4
    // gives 2, where integer division would give 0. A block of 64 with FFT size 512 and overlap 2
    // gives 0.25, which truncates to 0 and is raised to 1.
    framesPerBlock = static_cast<uint32_t>(static_cast<double>(bufferSize) / fftSize * fftOverlap);
    if (framesPerBlock < 1)
        framesPerBlock = 1;
}

void DSPInfo::buildTables()
{
    // One block per element type: windows, bin tables and the silent frame
    // in floats; windows and the fade curve in doubles.
    const size_t n = fftSize;
    // Sized for five windows and three arrays of fftBins. With an FFT size of 512 that is 2560 +
    // 768 = 3328 floats: windows from 0, binFrequencies at 2560, binPhaseAdvances at 2816 and
    // silentFrame at 3072. The zero fill is what makes silentFrame silent, as nothing writes to it
    // later.
    floatStore_.assign(kWindowCount * n + 3 * static_cast<size_t>(fftBins), 0.0f);
    doubleStore_.assign(kWindowCount * n + fadeLength, 0.0);
    silentStore_.assign(bufferSize, Sample(0));
    for (int w = 0; w < kWindowCount; ++w) {
        windowsFloat[w] = floatStore_.data() + w * n;
        windowsDouble[w] = doubleStore_.data() + w * n;
    }
    binFrequencies = floatStore_.data() + kWindowCount * n;
    binPhaseAdvances = binFrequencies + fftBins;
    silentFrame = binPhaseAdvances + fftBins;
    fadeTable = doubleStore_.data() + kWindowCount * n;
    silentBlock = silentStore_.data();
    buildWindows();

    constexpr double pi = std::numbers::pi;
    // Dividing by the length, not by length - 1, leaves the last entry just under 1; the curve
    // would reach 1 one sample past the table.
    const double fadeStep = 1.0 / fadeLength;
    for (uint32_t i = 0; i < fadeLength; ++i)
        fadeTable[i] = std::sin(i * fadeStep * (pi / 2.0));

    // Exact, since both are powers of two and the overlap is no larger than the FFT size.
    const uint32_t hop = fftSize / fftOverlap;
    const double binWidth = sampleRate / static_cast<double>(n);
    // Radians bin 1 turns in one hop. FFT size 512 with overlap 2 has a hop of 256 and an advance
    // of pi, so bin 3 expects 3 pi; the values are not wrapped to one turn.
    const double advance = hop * (2.0 * pi) / static_cast<double>(n);
    for (uint32_t i = 0; i < fftBins; ++i) {
        binFrequencies[i] = static_cast<float>(i * binWidth);
        binPhaseAdvances[i] = static_cast<float>(i * advance);
    }
}

// Fills the five windows in both precisions, with the peak at index n / 2. The tapered shapes are
// not mirrored end to end: for 512 points Bartlett starts at 0, reaches 1 at index 256 and ends at
// 1/256.
void DSPInfo::buildWindows()
{
    const size_t n = fftSize;
    constexpr double pi = std::numbers::pi;
    const int64_t h = static_cast<int64_t>(n / 2);
    for (size_t i = 0; i < n; ++i) {
        windowsDouble[Rectangular][i] = 1.0;
        windowsFloat[Rectangular][i] = 1.0f;
        const int64_t d = static_cast<int64_t>(i) - h;
        windowsDouble[Bartlett][i] = 1.0 - std::fabs(static_cast<double>(d)) / static_cast<double>(h);
        // Computed in single precision throughout, whereas the cosine windows below are rounded
        // from their double values.
        windowsFloat[Bartlett][i] = 1.0f - std::fabs(static_cast<float>(d)) / static_cast<float>(h);
    }
    for (int64_t k = -h; k < h; ++k) {
        const size_t i = static_cast<size_t>(k + h);
        const double a = static_cast<double>(k) * pi / static_cast<double>(h);
        // Divides by h + 1 where the other windows use h, so the first value stays slightly above
        // zero instead of reaching it.
        const double hanning = 0.5 + 0.5 * std::cos(static_cast<double>(k) * pi / static_cast<double>(h + 1));
        const double hamming = 0.54 + 0.46 * std::cos(a);
        const double blackman = 0.42 + 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * static_cast<double>(k) * pi / static_cast<double>(h));
        windowsDouble[Hanning][i] = hanning;
        windowsDouble[Hamming][i] = hamming;
        windowsDouble[Blackman][i] = blackman;
        windowsFloat[Hanning][i] = static_cast<float>(hanning);
        windowsFloat[Hamming][i] = static_cast<float>(hamming);
        windowsFloat[Blackman][i] = static_cast<float>(blackman);
    }
}

// Defined here because the header only declares FFTReal and Clock, and the unique_ptr members need
// the complete types to delete them.
DSPInfo::~DSPInfo() = default;

} // namespace tarvik
