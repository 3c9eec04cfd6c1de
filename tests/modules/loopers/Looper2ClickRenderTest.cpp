#include "devices/manager/DeviceManager.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/transport/SyncCreator.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace looper2_click_render_test {

constexpr int32_t kClickRate = 44100;
constexpr size_t kClickBeatFrames = 22050;                 // 120 BPM
constexpr size_t kClickBeats = 16;                         // four bars of 4/4
constexpr size_t kRenderFrames = 8 * kClickRate;           // 8 s
constexpr size_t kClickBlock = 512;
constexpr float kClickFloor = 1.0f / 1024.0f;              // the track's level between clicks
constexpr double kBeatAt90 = 60.0 / 90.0 * kClickRate;     // 29400 samples

// A click track (one full-scale sample per beat at 120 BPM over a quiet
// floor that shows where the looper sounds, written as a WAV
// file and pooled) played by the looper with no stretching, following a
// sync creator at 90 BPM, rendered offline for 8 s and written to WAV:
// every click of the render peaks within one sample of a 90 BPM beat.
TEST(Looper2ClickRender, ClicksLandOnTheTransportsBeats)
{
    LogCapture quiet;
    DeviceManager::destroy();
    PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    std::vector<float> clicks(kClickBeats * kClickBeatFrames + 1, kClickFloor);
    for (size_t beat = 0; beat < kClickBeats; ++beat)
        clicks[beat * kClickBeatFrames] = 1.0f;
    const std::string name = files.add("clicks.wav", {clicks});
    ASSERT_FALSE(name.empty());

    std::vector<Sample> left, right;
    {
        PatchHost host(kClickRate, static_cast<int32_t>(kClickBlock));
        auto level = [&host](Sample v) -> TestModule& {
            auto* m = new TestModule("com.tarvik.test.Level");
            m->pins(SignalSample, 0, 1);
            m->outputLevel = v;
            return host.add(m);
        };
        auto& transport = host.add(new SyncCreator());
        ASSERT_TRUE(host.link(level(1), 0, transport, SyncCreator::PlayingGate));
        ASSERT_TRUE(host.link(level(90), 0, transport, SyncCreator::TempoIn));
        auto& looper = host.add(new AudioFileLooper2());
        transport.addListener(&looper);
        looper.setSyncSource(&transport);
        Parameter* file = looper.getParameter(AudioFileLooper2::AudioFile);
        file->setValue(name);
        looper.fireParameterUpdate(file, true);
        PatchHost::setAndTell(looper, AudioFileLooper2::StretchType, AudioFileLooper2::StretchNone);
        // The pool guesses 16.00005 beats from the file's 352801 frames.
        PatchHost::setAndTell(looper, AudioFileLooper2::NumberOfBeats, 16);
        std::vector<CaptureSink*> sinks;
        for (int pin : {0, 1}) {
            sinks.push_back(&host.add(new CaptureSink(1, kRenderFrames + 4096)));
            ASSERT_TRUE(host.link(looper, pin, *sinks.back(), 0));
        }
        // The GUI timer's idle pass runs beside the engine.
        std::atomic<bool> rendering{true};
        std::thread idle([&] {
            while (rendering.load()) {
                looper.onNonGuiIdle();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const bool rendered = host.renderOffline(kRenderFrames);
        rendering = false;
        idle.join();
        ASSERT_TRUE(rendered);
        left = sinks[0]->recorded();
        right = sinks[1]->recorded();
        looper.setSyncSource(nullptr);
    }
    DeviceManager::destroy();
    ASSERT_GE(left.size(), kRenderFrames);
    EXPECT_EQ(left, right);

    const std::string path = files.folder / "render.wav";
    {
        std::vector<float> frames(left.begin(), left.begin() + kRenderFrames);
        PxAudioFile out(path);
        ASSERT_TRUE(out.openForWrite(kClickRate, 32, 1, 0));
        ASSERT_TRUE(out.write(frames.data(), static_cast<int64_t>(kRenderFrames)));
        ASSERT_TRUE(out.closeHandle());
    }
    SF_INFO info;
    const std::vector<float> render = readWave(path, info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kRenderFrames));

    // The clicks: the peaks above half scale, one per run of loud samples.
    std::vector<size_t> peaks;
    for (size_t i = 0; i < render.size();) {
        if (std::fabs(render[i]) < 0.5f) {
            ++i;
            continue;
        }
        size_t peak = i;
        for (; i < render.size() && i < peak + 64; ++i)
            if (std::fabs(render[i]) > std::fabs(render[peak]))
                peak = i;
        peaks.push_back(peak);
        while (i < render.size() && std::fabs(render[i]) >= 0.5f)
            ++i;
    }
    // Beat 0's click (frame 0) is not heard, by design of the transport: a
    // sync creator publishes its record for the next block after each block,
    // so in the first block the looper sees no running transport and is
    // silent. It starts with the second block, at the transport's position
    // there (past beat 0), fading in from silence (gain 0 on its first frame).
    for (size_t i = 0; i <= kClickBlock; ++i)
        ASSERT_EQ(render[i], 0.0f) << i;
    EXPECT_GT(render[kClickBlock + 1], 0.0f);
    // Every later beat has one click, within one sample of it, and nothing
    // else is loud.
    std::vector<double> beats;
    for (size_t beat = 1; static_cast<double>(beat) * kBeatAt90 < kRenderFrames; ++beat)
        beats.push_back(static_cast<double>(beat) * kBeatAt90);
    ASSERT_EQ(beats.size(), 11u);
    ASSERT_EQ(peaks.size(), beats.size());
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_NEAR(static_cast<double>(peaks[i]), beats[i], 1.0) << "beat " << i + 1;
}

} // namespace looper2_click_render_test
} // namespace tarvik::test
