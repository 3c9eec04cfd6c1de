#include "modules/loopers/AudioRegionStreamer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik::test {
namespace region_streamer_fuzz_test {

// A small deterministic generator for the layouts below.
struct StreamerFuzzRandom {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    double unit() { return next() / 2147483648.0; } // 0 .. 1
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Random timelines over blocks of exactly their file's frames (as few as
// one), with regions at the very start and end of the data, reversed and
// out-of-range frame spans, every mode, kind, grain length and pitch, and
// positions inside and outside the timeline: every output frame is written
// and finite, and no read leaves the data (the address sanitizer runs this).
TEST(AudioRegionStreamerFuzz, RandomLayoutsReadOnlyTheirData)
{
    LogCapture quiet;
    StreamerFuzzRandom rnd;
    for (int round = 0; round < 200; ++round) {
        const uint32_t frames = 1 + static_cast<uint32_t>(rnd.below(round % 4 == 0 ? 4 : 64));
        // Blocks of their own, so that a read beside one is caught.
        auto left = std::make_unique<Sample[]>(frames);
        auto right = std::make_unique<Sample[]>(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = static_cast<Sample>(rnd.unit() * 2 - 1);
            right[i] = static_cast<Sample>(rnd.unit() * 2 - 1);
        }
        std::vector<AudioRegion> layout;
        double start = 0.0;
        const int regions = 1 + rnd.below(5);
        for (int r = 0; r < regions; ++r) {
            AudioRegion region;
            region.kind = rnd.below(4) == 0 ? AudioRegion::kSilence : AudioRegion::kAudio;
            region.length = rnd.below(8) == 0 ? 0.0 : 0.05 + rnd.unit() * 2;
            region.left = left.get();
            region.right = rnd.below(2) ? right.get() : nullptr;
            const double span = static_cast<double>(frames);
            region.firstFrame = rnd.below(3) == 0 ? 0.0 : rnd.unit() * span;
            region.endFrame = rnd.below(3) == 0 ? span : rnd.unit() * span * 1.2;
            region.rateRatio = 0.5 + rnd.unit();
            region.frames = rnd.below(6) == 0 ? 0 : frames;
            if (region.frames == 0)
                region.endFrame = std::min(region.endFrame, span);
            region.start = start;
            layout.push_back(region);
            start += region.length;
        }
        AudioRegionStreamer streamer(rnd.below(2) ? 44100 : 48000);
        streamer.setLayout(layout);
        streamer.setMode(rnd.below(3));
        streamer.setInterpolation(rnd.below(6));
        streamer.setGrainLength(10 + rnd.below(200));
        streamer.setPitch(static_cast<float>(rnd.unit() * 2400 - 1200));
        std::vector<Sample> outLeft(300), outRight(300);
        double pos = rnd.below(5) == 0 ? -3.7 : rnd.unit() * (start + 1);
        for (int block = 0; block < 20; ++block) {
            const int n = 1 + rnd.below(300);
            const double span = rnd.below(10) == 0 ? 50.0 : rnd.unit() * 0.5;
            std::fill(outLeft.begin(), outLeft.end(), Sample(7));
            std::fill(outRight.begin(), outRight.end(), Sample(7));
            streamer.setPosition(outLeft.data(), outRight.data(), n, span, pos);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(outLeft[size_t(i)]) && std::abs(outLeft[size_t(i)]) <= 4)
                    << "round " << round << " block " << block << " frame " << i;
                ASSERT_TRUE(std::isfinite(outRight[size_t(i)]) && std::abs(outRight[size_t(i)]) <= 4)
                    << "round " << round << " block " << block << " frame " << i;
            }
            pos += span;
        }
        streamer.reportOverruns();
    }
}

} // namespace region_streamer_fuzz_test
} // namespace tarvik::test
