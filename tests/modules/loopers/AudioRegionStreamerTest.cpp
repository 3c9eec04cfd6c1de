#include "modules/loopers/AudioRegionStreamer.h"
#include "modules/loopers/LooperKernelReference.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvik::test {
namespace region_streamer_test {

using ARS = AudioRegionStreamer;

// Output precision of the variant.
constexpr double kStreamTol = sizeof(Sample) == 8 ? 1e-12 : 2e-6;

AudioRegion audioRegion(const std::vector<Sample>& data, double length, double first, double end)
{
    AudioRegion r;
    r.kind = AudioRegion::kAudio;
    r.length = length;
    r.left = data.data();
    r.right = data.data();
    r.firstFrame = first;
    r.endFrame = end;
    r.frames = static_cast<uint32_t>(data.size());
    return r;
}

AudioRegion silentRegion(double length)
{
    AudioRegion r;
    r.kind = AudioRegion::kSilence;
    r.length = length;
    return r;
}

// Lays regions one after another from 0.
std::vector<AudioRegion> laidOut(std::vector<AudioRegion> regions)
{
    double start = 0.0;
    for (AudioRegion& r : regions) {
        r.start = start;
        start += r.length;
    }
    return regions;
}

// The declick gains of n frames after a (re)start: 1, f, f^2 ... in single precision.
std::vector<float> rampGains(double rate, int n)
{
    const float f = static_cast<float>(std::exp(-767.5283643313485 / rate));
    std::vector<float> g(static_cast<size_t>(n));
    float x = 1.0f;
    for (float& v : g) {
        v = x;
        x *= f;
    }
    return g;
}

std::vector<Sample> render(ARS& s, int n, double span, double pos, std::vector<Sample>* right = nullptr)
{
    std::vector<Sample> left(static_cast<size_t>(n), Sample(9));
    if (right)
        right->assign(size_t(n), Sample(9));
    s.setPosition(left.data(), right ? right->data() : nullptr, n, span, pos);
    return left;
}

std::vector<Sample> sine(double hz, double rate, size_t n)
{
    std::vector<Sample> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return y;
}

TEST(AudioRegionStreamer, DeclickFallsSixtyDecibelsInNineMilliseconds)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
        ARS s(rate);
        EXPECT_EQ(s.declickFactor(), static_cast<float>(std::exp(-767.5283643313485 / rate)));
        EXPECT_NEAR(std::pow(static_cast<double>(s.declickFactor()), 0.009 * rate), 1e-3, 2e-5) << rate;
        EXPECT_EQ(s.grainState(0).declickFactor, s.declickFactor());
    }
}

// Output frames are shared among the segments by rounding with a carry
// that runs over the whole block, so the shares always fill it.
TEST(AudioRegionStreamer, SegmentsShareTheFramesWithCarry)
{
    struct Case {
        std::vector<double> lengths;
        int frames;
        std::vector<int> shares;
    };
    const Case cases[] = {
        {{1.5, 2.5}, 4, {2, 2}},
        {{2.5, 1.5}, 4, {3, 1}},
        {{0.625, 0.625, 0.625, 0.625, 0.625, 0.625, 0.625, 0.625}, 5, {1, 0, 1, 1, 0, 1, 0, 1}},
        {{4.0}, 4, {4}},
    };
    for (const Case& c : cases) {
        std::vector<AudioRegion> regions;
        double total = 0.0;
        for (double l : c.lengths) {
            regions.push_back(silentRegion(l));
            total += l;
        }
        ARS s(44100);
        s.setLayout(laidOut(regions));
        EXPECT_EQ(s.totalLength(), total);
        const std::vector<Sample> out = render(s, c.frames, total, 0.0);
        ASSERT_EQ(s.segmentCount(), int(c.lengths.size()));
        for (size_t j = 0; j < c.shares.size(); ++j)
            EXPECT_EQ(s.segment(int(j)).frames, c.shares[j]) << c.frames << " frames, segment " << j;
        EXPECT_EQ(out, std::vector<Sample>(size_t(c.frames), Sample(0)));
    }
}

// A boundary inside the block: the part before it fades out from full gain,
// the part after it fades in from silence; silence regions write zeros.
TEST(AudioRegionStreamer, RegionBoundaryFadesOutThenIn)
{
    const std::vector<Sample> ones(64, Sample(1));
    const std::vector<float> g = rampGains(44100, 8);
    ARS s(44100);
    s.setLayout(laidOut({audioRegion(ones, 2.0, 0, 32), audioRegion(ones, 2.0, 32, 64)}));
    const std::vector<Sample> out = render(s, 8, 4.0, 0.0);
    ASSERT_EQ(s.segmentCount(), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[size_t(i)], g[size_t(i)], kStreamTol) << i;               // fade out
        EXPECT_NEAR(out[size_t(i + 4)], 1.0f - g[size_t(i)], kStreamTol) << i;    // fade in
    }
    EXPECT_EQ(s.continuity(), ARS::Restart);

    ARS mixed(44100);
    mixed.setLayout(laidOut({audioRegion(ones, 1.5, 0, 24), silentRegion(2.5)}));
    const std::vector<Sample> cut = render(mixed, 4, 4.0, 0.0);
    EXPECT_NEAR(cut[0], 1.0, kStreamTol);
    EXPECT_NEAR(cut[1], g[1], kStreamTol);
    EXPECT_EQ(cut[2], Sample(0));
    EXPECT_EQ(cut[3], Sample(0));
}

// One region over several blocks: the first block starts at the origin and
// fades in; the next continues the ramp instead of restarting it. Crossing
// the timeline's end continues from the origin with a fresh fade-in.
TEST(AudioRegionStreamer, ContinuingRegionKeepsTheRampAndTheWrapRestartsIt)
{
    const std::vector<Sample> ones(512, Sample(1));
    const std::vector<float> g = rampGains(44100, 16);
    ARS s(44100);
    s.setLayout(laidOut({audioRegion(ones, 4.0, 0, 512)}));
    const std::vector<Sample> first = render(s, 8, 0.5, 0.0);
    EXPECT_EQ(s.continuity(), ARS::Restart);
    EXPECT_EQ(s.readPosition(), 0.0);
    const std::vector<Sample> second = render(s, 8, 0.5, 0.5);
    EXPECT_EQ(s.continuity(), ARS::Continue);
    EXPECT_EQ(s.readPosition(), 64.0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(first[size_t(i)], 1.0f - g[size_t(i)], kStreamTol) << i;
        EXPECT_NEAR(second[size_t(i)], 1.0f - g[size_t(i + 8)], kStreamTol) << i;
    }

    // 3.75 .. 4.25: the end of the region, then the origin again.
    const std::vector<Sample> wrapped = render(s, 8, 0.5, 3.75);
    ASSERT_EQ(s.segmentCount(), 2);
    EXPECT_FALSE(s.segment(0).atOrigin);
    EXPECT_TRUE(s.segment(1).atOrigin);
    EXPECT_EQ(s.segment(1).start, 0.0);
    EXPECT_NEAR(s.segment(1).length, 0.25, 1e-12);
    EXPECT_EQ(s.readPosition(), 0.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(wrapped[size_t(i)], g[size_t(i)], kStreamTol) << i;
        EXPECT_NEAR(wrapped[size_t(i + 4)], 1.0f - g[size_t(i)], kStreamTol) << i;
    }
}

TEST(AudioRegionStreamer, ModeChangeRestartsTheFadeIn)
{
    const std::vector<Sample> ones(512, Sample(1));
    ARS s(44100);
    s.setLayout(laidOut({audioRegion(ones, 4.0, 0, 512)}));
    render(s, 8, 0.5, 0.0);
    render(s, 8, 0.5, 0.5);
    EXPECT_EQ(s.continuity(), ARS::Continue);
    s.setMode(ARS::CheapOla);
    render(s, 8, 0.5, 1.0);
    EXPECT_EQ(s.continuity(), ARS::Restart);
    EXPECT_EQ(s.grainState(0).continuity, ARS::Restart);
    s.setMode(ARS::PlainRead);
    const std::vector<Sample> back = render(s, 8, 0.5, 1.5);
    EXPECT_EQ(s.continuity(), ARS::Restart);
    EXPECT_NEAR(back[0], 0.0, kStreamTol);
    // Any other mode is silence.
    s.setMode(7);
    EXPECT_EQ(render(s, 8, 0.5, 2.0), std::vector<Sample>(8, Sample(0)));
}

// Without a right output only the left one is written; a mono region given
// a right output plays its one channel there too.
TEST(AudioRegionStreamer, MonoRendersTheLeftOutput)
{
    std::vector<Sample> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = Sample(0.25);
        right[i] = Sample(-0.5);
    }
    AudioRegion mono = audioRegion(left, 4.0, 0, 256);
    mono.right = nullptr;
    ARS s(44100);
    s.setLayout(laidOut({mono}));
    const std::vector<Sample> out = render(s, 16, 0.25, 0.0);
    EXPECT_NEAR(out[15], 0.25 * (1.0f - rampGains(44100, 16)[15]), kStreamTol);

    std::vector<Sample> r;
    const std::vector<Sample> l = render(s, 16, 0.25, 0.25, &r);
    EXPECT_EQ(l, r);

    AudioRegion stereo = audioRegion(left, 4.0, 0, 256);
    stereo.right = right.data();
    ARS both(44100);
    both.setLayout(laidOut({stereo}));
    std::vector<Sample> r2;
    const std::vector<Sample> l2 = render(both, 16, 0.25, 0.0, &r2);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(r2[i], -2.0 * l2[i], kStreamTol) << i; // both channels ramp alike
}

// Each kind read at fractional positions against its formula, faded in by
// the declick ramp; kinds 3 to 5 are rounded to single precision.
TEST(AudioRegionStreamer, EveryKernelMatchesItsFormula)
{
    const std::vector<float> frames = noiseFrames(64);
    const std::vector<Sample> data(frames.begin(), frames.end());
    const int n = 100;
    const double first = 3.1, step = 0.3713; // never on a rounding tie
    const std::vector<float> g = rampGains(44100, n);
    for (int kind = 0; kind <= 5; ++kind) {
        ARS s(44100);
        s.setInterpolation(kind);
        s.setLayout(laidOut({audioRegion(data, 1.0, first, first + step * n)}));
        const std::vector<Sample> out = render(s, n, 1.0, 0.0);
        for (int i = 0; i < n; ++i) {
            double v = kernelAt(frames, first + step * i, kind);
            if (kind >= 3)
                v = static_cast<float>(v);
            EXPECT_NEAR(out[size_t(i)], v * (1.0f - g[size_t(i)]), 1e-6) << "kind " << kind << " frame " << i;
        }
    }
}

// Reads near the ends of the data repeat the first or last frame: the data
// sits between guard values that would show in the output if read.
TEST(AudioRegionStreamer, ReadsStayInsideTheData)
{
    const std::vector<float> inner = noiseFrames(8);
    const std::vector<Sample> exact(inner.begin(), inner.end());
    std::vector<Sample> guarded(8 + 2 * 8, Sample(1000));
    for (size_t i = 0; i < 8; ++i)
        guarded[8 + i] = inner[i];
    // The reference reads from a copy padded with the end frames.
    std::vector<float> padded;
    padded.insert(padded.end(), 2, inner.front());
    padded.insert(padded.end(), inner.begin(), inner.end());
    padded.insert(padded.end(), 4, inner.back());

    struct Case {
        double first, end;
    };
    for (const Case c : {Case{0.0, 2.0}, Case{0.3, 1.1}, Case{5.5, 8.0}, Case{6.6, 7.9}}) {
        for (int kind = 0; kind <= 5; ++kind) {
            AudioRegion region;
            region.length = 1.0;
            region.left = guarded.data() + 8;
            region.firstFrame = c.first;
            region.endFrame = c.end;
            region.frames = 8;
            ARS s(44100);
            s.setInterpolation(kind);
            s.setLayout(laidOut({region}));
            const int n = 6;
            const std::vector<Sample> out = render(s, n, 1.0, 0.0);
            const std::vector<float> g = rampGains(44100, n);
            const double step = (c.end - c.first) / n;
            for (int i = 0; i < n; ++i) {
                const double x = std::min(c.first + step * i, 7.0);
                double v = kernelAt(padded, x + 2.0, kind);
                if (kind >= 3)
                    v = static_cast<float>(v);
                EXPECT_NEAR(out[size_t(i)], v * (1.0f - g[size_t(i)]), 1e-6)
                    << "kind " << kind << " from " << c.first << " frame " << i;
            }
            // The same from a block of exactly 8 frames (the address
            // sanitizer stops any read beside it).
            ARS bare(44100);
            bare.setInterpolation(kind);
            region.left = exact.data();
            bare.setLayout(laidOut({region}));
            EXPECT_EQ(render(bare, n, 1.0, 0.0), out);
        }
    }
}

// A read position past the region's end frame leaves the segment silent;
// the line is written by the idle pass's report, never while rendering.
TEST(AudioRegionStreamer, ReadPastTheEndFrameIsSilentAndReportedLater)
{
    const std::vector<Sample> ones(64, Sample(1));
    ARS s(44100);
    s.setLayout(laidOut({audioRegion(ones, 1.0, 40, 20)}));
    LogCapture log;
    EXPECT_EQ(render(s, 8, 0.5, 0.0), std::vector<Sample>(8, Sample(0)));
    render(s, 8, 0.5, 0.5);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.reportOverruns(), 2u);
    EXPECT_TRUE(log.contains("ARS ramPos > ram->b len0.5 pos:0.5"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(s.reportOverruns(), 0u);
}

// A span needing more segments than the table holds renders the ones that
// fit and silence for the rest of the block.
TEST(AudioRegionStreamer, SegmentsBeyondTheTableAreSilent)
{
    const std::vector<Sample> ones(64, Sample(1));
    std::vector<AudioRegion> regions;
    for (int i = 0; i < 150; ++i)
        regions.push_back(audioRegion(ones, 0.25, i % 2 ? 0 : 32, i % 2 ? 32 : 64));
    ARS s(44100);
    s.setLayout(laidOut(regions));
    const std::vector<Sample> out = render(s, 300, 37.5, 0.0);
    EXPECT_EQ(s.segmentCount(), ARS::kMaxSegments);
    EXPECT_EQ(s.segment(ARS::kMaxSegments - 1).frames, 2);
    for (size_t i = 200; i < 300; ++i)
        ASSERT_EQ(out[i], Sample(0)) << i;
    EXPECT_NEAR(out[1], rampGains(44100, 2)[1], kStreamTol);       // the first fades out
    EXPECT_NEAR(out[3], 1.0f - rampGains(44100, 2)[1], kStreamTol); // the next fades in

    ARS empty(44100);
    EXPECT_EQ(render(empty, 8, 1.0, 0.0), std::vector<Sample>(8, Sample(0)));
}

TEST(AudioRegionStreamer, SettingsAreTakenAtTheNextBlock)
{
    const std::vector<Sample> ones(64, Sample(1));
    ARS s(48000);
    s.setLayout(laidOut({audioRegion(ones, 1.0, 0, 64)}));
    EXPECT_EQ(s.grainState(1).grainLength, 800.0);
    EXPECT_EQ(s.grainState(1).t2, -400.0);
    s.setGrainLength(801);
    s.setPitch(1200.0f);
    s.setInterpolation(3);
    render(s, 4, 0.0625, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        const GrainStretchState& g = s.grainState(ch);
        EXPECT_EQ(g.grainLength, 802.0);
        EXPECT_EQ(g.halfGrain, 401.0);
        EXPECT_EQ(g.windowIncrement, std::numbers::pi / 802.0);
        EXPECT_EQ(g.t2, -401.0);
        EXPECT_EQ(g.pitchRatio, static_cast<double>(std::pow(2.0f, 1200.0f * 0.0008333333535119891f)));
        EXPECT_EQ(g.interpolation, 3);
    }
    EXPECT_NEAR(s.grainState(0).pitchRatio, 2.0, 1e-6);
}

TEST(AudioRegionStreamer, LayoutsAndRenderingAllocateNothing)
{
    const std::vector<Sample> data = sine(1000, 48000, 4800);
    std::vector<Sample> left(512), right(512);
    const std::vector<AudioRegion> three =
        laidOut({audioRegion(data, 2.0, 0, 2400), silentRegion(1.0), audioRegion(data, 1.0, 2400, 4800)});
    std::vector<AudioRegion> longest;
    for (size_t i = 0; i < ARS::kMaxRegions; ++i)
        longest.push_back(i % 2 ? silentRegion(0.25) : audioRegion(data, 0.25, 0, 100));
    longest = laidOut(longest);
    for (int mode : {0, 1, 2}) {
        ARS s(48000);
        s.setMode(mode);
        s.setInterpolation(5);
        const uint64_t before = AllocationGuard::allocations();
        const uint64_t freed = AllocationGuard::frees();
        {
            AllocationGuard guard;
            for (int b = 0; b < 40; ++b) {
                if (b % 10 == 0)
                    s.setLayout(b % 20 ? longest : three);
                s.setPosition(left.data(), right.data(), 512, 0.37, std::fmod(b * 0.37, 4.0));
            }
        }
        EXPECT_EQ(AllocationGuard::allocations(), before) << "mode " << mode;
        EXPECT_EQ(AllocationGuard::frees(), freed) << "mode " << mode;
    }
}

// The timeline is ordered by start whatever order the regions come in; of
// two regions at one start the first given stays (as it did in a map);
// regions past the capacity are left out and an empty list keeps the
// timeline.
TEST(AudioRegionStreamer, SetLayoutOrdersByStart)
{
    std::vector<AudioRegion> regions = laidOut({silentRegion(1.0), silentRegion(2.0), silentRegion(0.5)});
    AudioRegion twin = silentRegion(9.0);
    twin.start = 1.0; // the second region's start
    const std::vector<AudioRegion> given = {regions[2], twin, regions[0], regions[1]};
    ARS s(44100);
    s.setLayout(given);
    ASSERT_EQ(s.layout().size(), 3u);
    EXPECT_EQ(s.layout()[0].start, 0.0);
    EXPECT_EQ(s.layout()[1].start, 1.0);
    EXPECT_EQ(s.layout()[1].length, 9.0); // given before the region of length 2
    EXPECT_EQ(s.layout()[2].start, 3.0);
    EXPECT_EQ(s.totalLength(), 3.5);
    s.setLayout({});
    EXPECT_EQ(s.layout().size(), 3u);

    // A lookup by start: a block inside the last region reads that region.
    s.setLayout(regions);
    render(s, 4, 0.25, 3.1);
    ASSERT_EQ(s.segmentCount(), 1);
    EXPECT_EQ(s.segment(0).region->start, 3.0);

    std::vector<AudioRegion> many(ARS::kMaxRegions + 5, silentRegion(1.0));
    many = laidOut(many);
    s.setLayout(many);
    EXPECT_EQ(s.layout().size(), ARS::kMaxRegions);
    EXPECT_EQ(s.totalLength(), double(ARS::kMaxRegions));
}

// CHEAP-OLA against independent expectations.
TEST(AudioRegionStreamer, GrainStretchAtRateOneReproducesTheFile)
{
    const std::vector<float> noise = noiseFrames(4000);
    const std::vector<Sample> data(noise.begin(), noise.end());
    ARS s(48000);
    s.setMode(ARS::CheapOla);
    s.setLayout(laidOut({audioRegion(data, 4.0, 0, 4000)}));
    std::vector<Sample> out;
    for (int b = 0; b < 6; ++b) {
        const std::vector<Sample> block = render(s, 500, 0.5, b * 0.5);
        out.insert(out.end(), block.begin(), block.end());
    }
    const std::vector<float> g = rampGains(48000, 3000);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], data[i] * (1.0f - g[i]), 2e-6) << i;
}

TEST(AudioRegionStreamer, GrainStartsAdvanceByTheRate)
{
    const std::vector<Sample> data = sine(1000, 48000, 48000);
    for (double rate : {1.0, 0.5, 0.25}) {
        ARS s(48000);
        s.setMode(ARS::CheapOla);
        s.setLayout(laidOut({audioRegion(data, 4.0, 0, 48000)}));
        // 800 frames (one grain) covering 800 * rate file frames.
        const double span = 4.0 * 800 * rate / 48000;
        render(s, 800, span, 0.0);
        EXPECT_DOUBLE_EQ(s.grainState(0).positionA, 800 * rate) << rate;
        render(s, 800, span, span);
        EXPECT_DOUBLE_EQ(s.grainState(0).positionA, 1600 * rate) << rate;
        EXPECT_EQ(s.grainState(0).grainIndex, 2.0);
    }
}

struct ToneMeasure {
    double peakHz;
    double levelDb; // against the source's level
};

ToneMeasure measureTone(const std::vector<Sample>& y, size_t from, size_t n, double rate)
{
    const std::vector<double> a = amplitudeSpectrum(y, from, n);
    size_t peak = 1;
    for (size_t k = 1; k < a.size(); ++k)
        if (a[k] > a[peak])
            peak = k;
    double power = 0.0;
    for (size_t i = from; i < from + n; ++i)
        power += static_cast<double>(y[i]) * y[i];
    const double rms = std::sqrt(power / static_cast<double>(n));
    return {static_cast<double>(peak) * rate / static_cast<double>(n), 20.0 * std::log10(rms / (0.5 / std::sqrt(2.0)))};
}

// Stretched to twice its length the tone keeps its pitch and level; read
// at twice the speed it sounds an octave up. The grain (768 samples at
// 48 kHz) moves each new grain by a whole number of the tone's periods
// against the one it overlaps, so the grains meet in phase; with other
// lengths the seams shift a steady tone's phase once per half grain.
TEST(AudioRegionStreamer, StretchKeepsThePitchVarispeedMovesIt)
{
    const double rate = 48000;
    const std::vector<Sample> data = sine(1000, rate, 48000);
    struct Case {
        int mode;
        int grain;
        double fileFramesPerFrame;
        double hz;
        double levelTolDb;
    };
    for (const Case c : {Case{ARS::CheapOla, 768, 0.5, 1000, 1.0}, Case{ARS::PlainRead, 800, 2.0, 2000, 0.1}}) {
        ARS s(rate);
        s.setMode(c.mode);
        s.setGrainLength(c.grain);
        s.setLayout(laidOut({audioRegion(data, 4.0, 0, 48000)}));
        const int block = 480;
        const double span = 4.0 * block * c.fileFramesPerFrame / 48000;
        std::vector<Sample> out;
        for (int b = 0; b < 40; ++b) {
            const std::vector<Sample> part = render(s, block, span, b * span);
            out.insert(out.end(), part.begin(), part.end());
        }
        const size_t n = 9600; // 5 Hz bins
        const ToneMeasure m = measureTone(out, 4800, n, rate);
        EXPECT_NEAR(m.peakHz, c.hz, rate / n) << "mode " << c.mode;
        EXPECT_NEAR(m.levelDb, 0.0, c.levelTolDb) << "mode " << c.mode;
    }
}

} // namespace region_streamer_test
} // namespace tarvik::test
