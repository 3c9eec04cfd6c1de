#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/WaveFiles.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/sources/NoiseGenerator.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace buffer_loop_render_test {

constexpr int32_t kRate = 48000;
constexpr size_t kFrames = 960;  // the buffer: 20 ms
constexpr size_t kRendered = 5 * kFrames;

// A saw and white noise recorded into a two-channel buffer while a gate
// clock is open (its first 960 samples), played from the first sample on
// and looped over the whole buffer, rendered offline and written to WAV:
// once the recording has passed, every loop pass repeats the recording
// exactly, and the take of the loop holds the recording.
TEST(BufferLoopRender, TheLoopRepeatsTheRecordingExactly)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    std::vector<Sample> saw, noise, gate, left, right;
    {
        DeviceManager::destroy();
        PatchHost host(kRate, 64);
        auto constant = [&](double value) -> Nodlet& {
            auto& c = host.add(new Constant());
            PatchHost::setAndTell(c, Constant::Value, value);
            return c;
        };
        auto& tone = host.add(new ToneGenerator());
        PatchHost::setAndTell(tone, ToneGenerator::WaveType, ToneGenerator::Saw);
        host.link(constant(330), 0, tone, ToneGenerator::Frequency);
        host.link(constant(0.5), 0, tone, ToneGenerator::Amplitude);
        auto& hiss = host.add(new NoiseGenerator());
        auto& recording = host.add(new GateClock());
        host.link(constant(kFrames), 0, recording, GateClock::Length);
        PatchHost::setAndTell(recording, SampleClock::Activate, 1);
        auto& buffer = host.add(new BasicAudioBuffer2(2, false));
        PatchHost::setAndTell(buffer, BasicAudioBuffer2::SizeMs, 20);
        buffer.onNonGuiIdle();
        ASSERT_EQ(buffer.sampleCount(), kFrames);
        host.link(tone, 0, buffer, 0);
        host.link(hiss, 0, buffer, 1);
        host.link(constant(1), 0, buffer, 2 + BasicAudioBuffer2::PlainPlayGate);
        host.link(recording, 0, buffer, 2 + BasicAudioBuffer2::PlainRecordGate);
        std::vector<CaptureSink*> sinks;
        for (auto [from, pin] : {std::pair<Nodlet*, int>{&tone, 0}, {&hiss, 0}, {&recording, 0}, {&buffer, 0},
                                 {&buffer, 1}}) {
            sinks.push_back(&host.add(new CaptureSink(1, kRendered + 4096)));
            host.link(*from, pin, *sinks.back(), 0);
        }
        ASSERT_TRUE(host.renderOffline(kRendered));
        saw = sinks[0]->recorded();
        noise = sinks[1]->recorded();
        gate = sinks[2]->recorded();
        left = sinks[3]->recorded();
        right = sinks[4]->recorded();

        // The take of the loop range, written by the idle pass.
        Parameter* file = buffer.getParameter(BasicAudioBuffer2::File);
        buffer.setParameterString(file, folder / "loop.wav");
        buffer.fireParameterUpdate(file, true);
        PatchHost::setAndTell(buffer, BasicAudioBuffer2::Save, 1);
        buffer.onNonGuiIdle();
    }
    DeviceManager::destroy();
    ASSERT_GE(left.size(), kRendered);
    for (size_t k = 0; k < kRendered; ++k)
        ASSERT_EQ(gate[k], k < kFrames ? 1.0 : 0.0) << k;

    // The rendered loop to WAV and back.
    const std::string path = folder / "rendered.wav";
    {
        std::vector<float> frames;
        for (size_t k = 0; k < kRendered; ++k)
            frames.insert(frames.end(), {static_cast<float>(left[k]), static_cast<float>(right[k])});
        PxAudioFile out(path);
        ASSERT_TRUE(out.openForWrite(kRate, 32, 2, 0));
        ASSERT_TRUE(out.write(frames.data(), static_cast<int64_t>(kRendered)));
        ASSERT_TRUE(out.closeHandle());
    }
    SF_INFO info;
    const std::vector<float> rendered = readWave(path, info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kRendered));

    // From the first wrap on the loop runs over positions 1..959 (the loop
    // length is 959): each pass plays the recorded samples exactly. (The
    // first pass reads each sample just before it is recorded.)
    size_t compared = 0;
    for (size_t k = kFrames; k < kRendered; ++k) {
        const size_t position = 1 + (k - kFrames) % (kFrames - 1);
        ASSERT_EQ(rendered[2 * k], static_cast<float>(saw[position])) << k;
        ASSERT_EQ(rendered[2 * k + 1], static_cast<float>(noise[position])) << k;
        ++compared;
    }
    EXPECT_EQ(compared, 4 * kFrames);
    double energy = 0.0;
    for (size_t k = 0; k < kFrames; ++k)
        energy += saw[k] * saw[k] + noise[k] * noise[k];
    EXPECT_GT(energy, 100.0);

    // The take: frames 0..959, both channels, as recorded.
    const std::vector<float> take = readWave(folder / "loop_0000.wav", info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kFrames));
    ASSERT_EQ(info.channels, 2);
    for (size_t k = 0; k < kFrames; ++k) {
        ASSERT_EQ(take[2 * k], static_cast<float>(saw[k])) << k;
        ASSERT_EQ(take[2 * k + 1], static_cast<float>(noise[k])) << k;
    }
}

} // namespace buffer_loop_render_test
} // namespace tarvik::test
