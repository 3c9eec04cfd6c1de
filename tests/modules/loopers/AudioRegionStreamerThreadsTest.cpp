#include "modules/loopers/AudioRegionStreamer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace region_streamer_threads_test {

// Settings changed from a parameter thread and overrun reports taken on an
// idle thread, and the read position read there, while blocks render: every block stays finite and bounded, and
// the last settings are the ones in force once the changes stop.
TEST(AudioRegionStreamerThreads, SettingsAndReportsRaceTheBlocks)
{
    LogCapture quiet;
    std::vector<Sample> data(4096);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<Sample>(std::sin(0.05 * static_cast<double>(i)));
    AudioRegion audio;
    audio.length = 2.0;
    audio.left = data.data();
    audio.firstFrame = 0;
    audio.endFrame = 4096;
    audio.frames = 4096;
    AudioRegion backwards = audio; // read position past its end frame
    backwards.firstFrame = 3000;
    backwards.endFrame = 1000;
    backwards.start = 2.0;
    const AudioRegion layout[] = {audio, backwards};

    AudioRegionStreamer streamer(48000);
    streamer.setLayout(layout);
    std::atomic<bool> done{false};
    std::thread parameters([&] {
        for (int i = 0; i < 3000; ++i) {
            streamer.setMode(i % 3);
            streamer.setInterpolation(i % 6);
            streamer.setGrainLength(100 + i % 900);
            streamer.setPitch(static_cast<float>(i % 2400 - 1200));
        }
        streamer.setMode(AudioRegionStreamer::CheapOla);
        streamer.setGrainLength(600);
        streamer.setPitch(0.0f);
        done = true;
    });
    std::atomic<uint32_t> reported{0};
    std::atomic<bool> cursorInFile{true};
    std::thread idle([&] { // also the wave views' play cursor
        while (!done) {
            reported += streamer.reportOverruns();
            const double cursor = streamer.readPosition();
            if (!(cursor >= 0.0 && cursor <= 4096.0))
                cursorInFile = false;
        }
    });
    std::vector<Sample> left(256), right(256);
    double pos = 0.0;
    bool bounded = true;
    while (!done) {
        streamer.setPosition(left.data(), right.data(), 256, 0.1, pos);
        pos = std::fmod(pos + 0.1, 4.0);
        for (size_t i = 0; i < left.size(); ++i)
            bounded = bounded && std::abs(left[i]) <= 2.0 && std::abs(right[i]) <= 2.0;
    }
    parameters.join();
    idle.join();
    EXPECT_TRUE(bounded);
    EXPECT_TRUE(cursorInFile);
    streamer.setPosition(left.data(), right.data(), 256, 0.1, 0.5);
    EXPECT_EQ(streamer.grainState(0).grainLength, 600.0);
    EXPECT_EQ(streamer.grainState(1).pitchRatio, 1.0);
    streamer.setPosition(left.data(), right.data(), 256, 0.1, 2.5);
    reported += streamer.reportOverruns();
    EXPECT_GT(reported.load(), 0u);
}

} // namespace region_streamer_threads_test
} // namespace tarvik::test
