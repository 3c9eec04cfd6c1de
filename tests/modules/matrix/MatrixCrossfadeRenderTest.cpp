#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/WaveFiles.h"

#include "devices/manager/DeviceManager.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/audio/sources/NoiseGenerator.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"
#include "modules/matrix/AudioMatrix2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvik::test {
namespace matrix_crossfade_render_test {

constexpr int32_t kRenderRate = 44100;
constexpr uint32_t kRenderBlock = 64;
constexpr size_t kRenderFrames = 44100;

void tell(Nodlet& module, int id, double value)
{
    PatchHost::setAndTell(module, id, value);
}

// Switches crosspoints of a matrix from the processing thread at given
// blocks, as a parameter link does. Its silent output feeds a spare matrix
// input, so it runs before the matrix in every block.
class CrosspointScript : public Nodlet {
public:
    struct Change {
        uint64_t block;
        int id;
        bool on;
    };
    CrosspointScript(Nodlet& matrix, std::vector<Change> changes) : matrix_(matrix), changes_(std::move(changes))
    {
        declare("com.tarvik.test.CrosspointScript", "Crosspoint Script");
        setChannels(SignalSample, 0, 1);
        stamps_.reserve(changes_.size());
    }
    void process() override
    {
        for (const Change& c : changes_) {
            if (c.block != blocks_)
                continue;
            Parameter* p = matrix_.getParameter(c.id);
            matrix_.setParameterBool(p, c.on);
            matrix_.parameterChanged(c.id, p);
            if (stamps_.empty() || stamps_.back() != getCurrentStamp())
                stamps_.push_back(getCurrentStamp());
        }
        ++blocks_;
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            out[k] = 0;
    }
    // The block stamps at which changes were made. Read after processing.
    const std::vector<uint64_t>& stamps() const { return stamps_; }

private:
    Nodlet& matrix_;
    std::vector<Change> changes_;
    std::vector<uint64_t> stamps_;
    uint64_t blocks_ = 0;
};

// A saw and white noise into the left channels of inputs 1 and 2 of the
// stereo 8 x 8 matrix with fade windows on, crossfaded on output 1 by
// switching the crosspoints from the processing thread: rendered offline
// and written to a WAV file, output 1 holds the saw, then
// (1 - w[j]) saw + w[j] noise for j = 0 .. L-2 from the block of the change,
// then the noise alone, and back the same way.
TEST(MatrixCrossfadeRender, CrossfadeFollowsTheFadeWindow)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    std::vector<Sample> mixed, saw, noise;
    std::vector<uint64_t> sinkStamps, changeStamps;
    uint32_t fadeLength = 0;
    std::vector<double> window;
    {
        DeviceManager::destroy();
        PatchHost host(kRenderRate, kRenderBlock);
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find("com.tarvik.AudioMatrix2S_8");
        ASSERT_NE(row, nullptr);
        auto& matrix = host.add(static_cast<AudioMatrix2*>(BasicNodletsCatalogue::create(*row)));
        tell(matrix, 0 * 8 + 0, 1);
        tell(matrix, matrix.fadeParameterId(), 1);
        auto& tone = host.add(new ToneGenerator());
        tell(tone, ToneGenerator::WaveType, ToneGenerator::Saw);
        auto& frequency = host.add(new Constant());
        tell(frequency, Constant::Value, 220);
        auto& amplitude = host.add(new Constant());
        tell(amplitude, Constant::Value, 0.5);
        host.link(frequency, 0, tone, ToneGenerator::Frequency);
        host.link(amplitude, 0, tone, ToneGenerator::Amplitude);
        auto& white = host.add(new NoiseGenerator(false));
        auto& script = host.add(new CrosspointScript(
            matrix, {{100, 0 * 8 + 0, false}, {100, 1 * 8 + 0, true}, {400, 1 * 8 + 0, false}, {400, 0 * 8 + 0, true}}));
        host.link(tone, 0, matrix, 0);
        host.link(white, 0, matrix, 2);
        host.link(script, 0, matrix, 15);
        auto& out = host.add(new CaptureSink(1, kRenderFrames + 4096));
        auto& sawSink = host.add(new CaptureSink(1, kRenderFrames + 4096));
        auto& noiseSink = host.add(new CaptureSink(1, kRenderFrames + 4096));
        host.link(matrix, 0, out, 0);
        host.link(tone, 0, sawSink, 0);
        host.link(white, 0, noiseSink, 0);

        ASSERT_TRUE(host.renderOffline(kRenderFrames));
        mixed = out.recorded();
        saw = sawSink.recorded();
        noise = noiseSink.recorded();
        sinkStamps = out.stamps();
        changeStamps = script.stamps();
        fadeLength = host.instance().getDSPInfo()->fadeLength;
        window.assign(host.instance().getDSPInfo()->fadeTable, host.instance().getDSPInfo()->fadeTable + fadeLength);
    }
    DeviceManager::destroy();
    ASSERT_GE(mixed.size(), kRenderFrames);
    ASSERT_EQ(saw.size(), mixed.size());
    ASSERT_EQ(noise.size(), mixed.size());
    ASSERT_EQ(fadeLength, 264u);
    for (uint32_t j = 0; j < fadeLength; ++j)
        ASSERT_NEAR(window[j], std::sin((j * (1.0 / fadeLength)) * (M_PI / 2.0)), 1e-12) << j;
    ASSERT_EQ(changeStamps.size(), 2u);

    const std::string path = folder / "matrix-crossfade.wav";
    {
        std::vector<float> frames(mixed.begin(), mixed.begin() + kRenderFrames);
        PxAudioFile file(path);
        ASSERT_TRUE(file.openForWrite(kRenderRate, 32, 1, 0));
        ASSERT_TRUE(file.write(frames.data(), static_cast<int64_t>(frames.size())));
        ASSERT_TRUE(file.closeHandle());
    }
    SF_INFO info;
    const std::vector<float> wave = readWave(path, info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kRenderFrames));

    // Where each change fell in the recording: the sink's block of that stamp.
    std::vector<size_t> starts;
    for (uint64_t stamp : changeStamps) {
        size_t block = 0;
        while (block < sinkStamps.size() && sinkStamps[block] != stamp)
            ++block;
        ASSERT_LT(block, sinkStamps.size()) << stamp;
        starts.push_back(block * kRenderBlock);
    }
    ASSERT_LT(starts[1] + fadeLength, kRenderFrames);

    // Expected output: input 1 (saw) is added before input 2 (noise).
    auto expected = [&](size_t k) -> double {
        if (k < starts[0])
            return saw[k];
        const bool toNoise = k < starts[1];
        const size_t j = k - (toNoise ? starts[0] : starts[1]);
        const double w = j < fadeLength - 1 ? window[j] : 1.0;
        const double from = toNoise ? saw[k] : noise[k];
        const double to = toNoise ? noise[k] : saw[k];
        return toNoise ? (1.0 - w) * from + w * to : w * to + (1.0 - w) * from;
    };
    size_t crossfaded = 0;
    for (size_t k = 0; k < kRenderFrames; ++k) {
        ASSERT_NEAR(wave[k], expected(k), 2e-6) << k;
        ASSERT_EQ(wave[k], static_cast<float>(mixed[k])) << k;
        const size_t start = k >= starts[1] ? starts[1] : starts[0];
        if (k >= start && k - start < fadeLength - 1 && saw[k] != 0 && noise[k] != 0)
            ++crossfaded;
    }
    EXPECT_GT(crossfaded, 400u);
}

// The chain a user builds: a saw and white noise into the stereo 8 x 8
// matrix, crossfaded on output 1 from the saw to the noise while a
// two-channel buffer records output 1 and the noise for its 960 samples
// (20 ms at 48 kHz), then loops them; rendered offline and written to a WAV
// file, every loop pass repeats the crossfaded recording exactly.
TEST(MatrixCrossfadeRender, ACrossfadeRecordedIntoABufferLoopsExactly)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    ScratchFolder folder;
    constexpr int32_t kRate = 48000;
    constexpr size_t kRecorded = 960, kFrames = 5 * kRecorded;
    std::vector<Sample> mixed, saw, noise, left, right;
    uint32_t fadeLength = 0;
    {
        DeviceManager::destroy();
        PatchHost host(kRate, kRenderBlock);
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find("com.tarvik.AudioMatrix2S_8");
        ASSERT_NE(row, nullptr);
        auto& matrix = host.add(static_cast<AudioMatrix2*>(BasicNodletsCatalogue::create(*row)));
        tell(matrix, 0 * 8 + 0, 1);
        tell(matrix, matrix.fadeParameterId(), 1);
        auto constant = [&](double value) -> Nodlet& {
            auto& c = host.add(new Constant());
            tell(c, Constant::Value, value);
            return c;
        };
        auto& tone = host.add(new ToneGenerator());
        tell(tone, ToneGenerator::WaveType, ToneGenerator::Saw);
        host.link(constant(220), 0, tone, ToneGenerator::Frequency);
        host.link(constant(0.5), 0, tone, ToneGenerator::Amplitude);
        auto& white = host.add(new NoiseGenerator(false));
        auto& script = host.add(new CrosspointScript(matrix, {{5, 0 * 8 + 0, false}, {5, 1 * 8 + 0, true}}));
        host.link(tone, 0, matrix, 0);
        host.link(white, 0, matrix, 2);
        host.link(script, 0, matrix, 15);

        auto& recording = host.add(new GateClock());
        host.link(constant(kRecorded), 0, recording, GateClock::Length);
        tell(recording, SampleClock::Activate, 1);
        auto& buffer = host.add(new BasicAudioBuffer2(2, false));
        tell(buffer, BasicAudioBuffer2::SizeMs, 20);
        buffer.onNonGuiIdle();
        ASSERT_EQ(buffer.sampleCount(), kRecorded);
        host.link(matrix, 0, buffer, 0);
        host.link(white, 0, buffer, 1);
        host.link(constant(1), 0, buffer, 2 + BasicAudioBuffer2::PlainPlayGate);
        host.link(recording, 0, buffer, 2 + BasicAudioBuffer2::PlainRecordGate);

        std::vector<CaptureSink*> sinks;
        for (auto [from, pin] : {std::pair<Nodlet*, int>{&matrix, 0}, {&tone, 0}, {&white, 0}, {&buffer, 0},
                                 {&buffer, 1}}) {
            sinks.push_back(&host.add(new CaptureSink(1, kFrames + 4096)));
            host.link(*from, pin, *sinks.back(), 0);
        }
        ASSERT_TRUE(host.renderOffline(kFrames));
        mixed = sinks[0]->recorded();
        saw = sinks[1]->recorded();
        noise = sinks[2]->recorded();
        left = sinks[3]->recorded();
        right = sinks[4]->recorded();
        fadeLength = host.instance().getDSPInfo()->fadeLength;
    }
    DeviceManager::destroy();
    ASSERT_GE(left.size(), kFrames);
    ASSERT_GE(right.size(), kFrames);
    ASSERT_EQ(fadeLength, 288u);

    // What was recorded: the saw, a crossfade from block 5 on, then the noise.
    const size_t change = 5 * kRenderBlock;
    EXPECT_EQ(mixed[change - 1], saw[change - 1]);
    EXPECT_NE(mixed[change + fadeLength / 2], saw[change + fadeLength / 2]);
    EXPECT_NE(mixed[change + fadeLength / 2], noise[change + fadeLength / 2]);
    EXPECT_EQ(mixed[change + fadeLength], noise[change + fadeLength]);

    const std::string path = folder / "matrix-into-buffer.wav";
    {
        std::vector<float> frames;
        for (size_t k = 0; k < kFrames; ++k)
            frames.insert(frames.end(), {static_cast<float>(left[k]), static_cast<float>(right[k])});
        PxAudioFile out(path);
        ASSERT_TRUE(out.openForWrite(kRate, 32, 2, 0));
        ASSERT_TRUE(out.write(frames.data(), static_cast<int64_t>(kFrames)));
        ASSERT_TRUE(out.closeHandle());
    }
    SF_INFO info;
    const std::vector<float> rendered = readWave(path, info);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(kFrames));
    // From the first wrap on the loop runs over positions 1..959 (the
    // recorded pass reads each sample just before it is written).
    for (size_t k = kRecorded; k < kFrames; ++k) {
        const size_t position = 1 + (k - kRecorded) % (kRecorded - 1);
        ASSERT_EQ(rendered[2 * k], static_cast<float>(mixed[position])) << k;
        ASSERT_EQ(rendered[2 * k + 1], static_cast<float>(noise[position])) << k;
    }
}

} // namespace matrix_crossfade_render_test
} // namespace tarvik::test
