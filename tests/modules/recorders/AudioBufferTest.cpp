#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "model/context/InstanceEvent.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioBuffer.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/SoxFiles.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvik::test {
namespace audio_buffer_test {

using AB = AudioBuffer;

// Sample k of the signal: distinct per block, exact in 16 bits.
std::vector<Sample> counting(size_t length, double scale)
{
    std::vector<Sample> s(length);
    for (size_t k = 0; k < length; ++k)
        s[k] = static_cast<Sample>(scale * static_cast<double>(k % 2048) / 4096.0);
    return s;
}

std::vector<std::string> loaded(const ModuleBench& bench)
{
    std::vector<std::string> paths;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::LoadMedia)
            paths.emplace_back(e.longText());
    return paths;
}

// 44.1 kHz at 512 holds 430 blocks; one second of "Buffer Size" uses 86;
// sizes beyond the range keep to the tables.
TEST(AudioBuffer, BlockCountsAndSize)
{
    ModuleBench bench(44100, 512);
    AB& buffer = bench.load(new AB);
    EXPECT_EQ(buffer.blockCount(), 430);
    EXPECT_EQ(buffer.activeBlocks(), 430);
    bench.setParameter(AB::BufferSize, 1.0);
    EXPECT_EQ(buffer.activeBlocks(), 86);
    bench.setParameter(AB::BufferSize, 0.0);
    EXPECT_EQ(buffer.activeBlocks(), 0);
    bench.setParameter(AB::BufferSize, 99.0);
    EXPECT_EQ(buffer.activeBlocks(), 430);
}

// The gain glides over exactly one block, from silence after the
// parameters were applied; Capture passes through and Playback plays the
// captured loop, wrapping when the position reaches the active length.
TEST(AudioBuffer, GainGlideCaptureAndLoopedPlayback)
{
    ModuleBench bench(44100, 64);
    AB& buffer = bench.load(new AB);
    bench.setParameter(AB::BufferSize, 0.01);
    const int32_t active = buffer.activeBlocks();
    ASSERT_EQ(active, 6);
    const size_t loop = static_cast<size_t>(active) * 64;
    bench.setInputConstant(0, 1.0);
    bench.setInputConstant(1, 0.5);
    bench.runBlocks(2);
    for (size_t k = 0; k < 64; ++k)
        EXPECT_NEAR(bench.output(0)[k], k / 64.0, 1e-12) << k;
    EXPECT_EQ(bench.output(0)[64], 1.0);
    EXPECT_EQ(bench.output(1)[100], 0.5);

    bench.setInput(0, counting(4096, 1.0));
    bench.setInput(1, counting(4096, -1.0));
    bench.setParameter(AB::BufferMode, AB::Capture);
    bench.clearOutputs();
    bench.runBlocks(static_cast<size_t>(active));
    EXPECT_EQ(buffer.position(), active);
    const std::vector<Sample> captured = bench.output(0);
    bench.setParameter(AB::BufferMode, AB::Playback);
    bench.clearOutputs();
    bench.runBlocks(static_cast<size_t>(2 * active + 1));
    for (size_t k = 0; k < (2 * loop + 64); ++k) {
        ASSERT_EQ(bench.output(0)[k], captured[k % loop]) << k;
        ASSERT_EQ(bench.output(1)[k], -captured[k % loop]) << k;
    }
    // Size 0 puts the position past the end: every block wraps to block 0.
    bench.setParameter(AB::BufferSize, 0.0);
    bench.clearOutputs();
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0)[64], captured[0]);
    bench.setParameter(AB::ClearBuffer, 1);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[10], 0.0);
    EXPECT_EQ(buffer.block(0, 2)[10], 0.0) << "blocks past the active length are cleared too";
}

class AudioBufferTakes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary)); }
    ScratchFolder folder;
    LogCapture log;
};

// A take in Capture mode holds the left channel of the previous pass from
// where it started to the wrap; it is written off the processing thread by
// the idle pass, read back by sox and handed to the media pool.
TEST_F(AudioBufferTakes, CaptureTakeReadsBackWithSox)
{
    for (const char* file : {"t.wav", "t.aiff", "t.flac", "t.WAV"}) {
        SCOPED_TRACE(file);
        ModuleBench bench(44100, 64);
        AB& buffer = bench.load(new AB);
        bench.setParameter(AB::BufferSize, 0.01);
        const auto active = static_cast<size_t>(buffer.activeBlocks());
        bench.setParameter(AB::BufferMode, AB::Capture);
        bench.setInput(0, counting(8192, 1.0));
        bench.runBlocks(active);
        const std::vector<Sample> firstPass = bench.output(0);
        bench.setParameter(AB::BitDepth, 1);
        setText(buffer, AB::File, folder / file);
        EXPECT_TRUE(buffer.getParameter(AB::Recording)->getState());
        bench.runBlocks(1); // wraps to block 0
        bench.setParameter(AB::Recording, 1);
        bench.runBlocks(active - 1); // blocks 1 .. active - 1
        EXPECT_TRUE(buffer.isTakeOpen());
        bench.runIdle();
        EXPECT_FALSE(std::filesystem::exists(folder / file)) << "nothing is written while the take runs";
        bench.runBlocks(1); // the wrap ends the take
        EXPECT_FALSE(buffer.isTakeOpen());
        bench.runIdle();
        const std::vector<float> sox = soxSamples(folder / file);
        ASSERT_EQ(sox.size(), (active - 1) * 64);
        for (size_t k = 0; k < sox.size(); ++k)
            ASSERT_EQ(sox[k], static_cast<float>(firstPass[64 + k])) << k;
        EXPECT_EQ(loaded(bench), std::vector<std::string>{folder / file});
    }
}

// Switching "Recording" off ends a take; a file that cannot be created
// logs the module's line; "Recording" is usable only with a name; Bypass
// keeps writing one block until the take holds a buffer's worth.
TEST_F(AudioBufferTakes, StopFailuresAndBypass)
{
    ModuleBench bench(44100, 64);
    AB& buffer = bench.load(new AB);
    EXPECT_FALSE(buffer.getParameter(AB::Recording)->getState());
    bench.setParameter(AB::BufferMode, AB::Capture);
    setText(buffer, AB::File, folder / "s.wav");
    bench.setParameter(AB::Recording, 1);
    bench.runBlocks(5);
    bench.setParameter(AB::Recording, 0);
    EXPECT_FALSE(buffer.isTakeOpen());
    bench.runIdle();
    SF_INFO info;
    readWave(folder / "s.wav", info);
    EXPECT_EQ(info.frames, 5 * 64);

    setText(buffer, AB::File, folder / "s.mp3");
    bench.setParameter(AB::Recording, 1);
    bench.runBlocks(2);
    bench.setParameter(AB::Recording, 0);
    bench.runIdle();
    EXPECT_TRUE(log.has("Audio Buffer can't create audio file " + folder / "s.mp3"));
    EXPECT_FALSE(std::filesystem::exists(folder / "s.mp3"));

    setText(buffer, AB::File, "");
    EXPECT_FALSE(buffer.getParameter(AB::Recording)->getState());

    setText(buffer, AB::File, folder / "b.wav");
    bench.setParameter(AB::BufferMode, AB::Bypass);
    bench.setParameter(AB::Recording, 1);
    bench.runBlocks(static_cast<size_t>(buffer.blockCount()) + 5);
    EXPECT_FALSE(buffer.isTakeOpen());
    bench.runIdle();
    readWave(folder / "b.wav", info);
    EXPECT_EQ(info.frames, buffer.blockCount() * 64);
}

// Processing allocates nothing, also while a take is kept.
TEST(AudioBuffer, NoAllocationWhileProcessing)
{
    LogCapture quiet;
    ModuleBench bench(44100, 128);
    AB& buffer = bench.load(new AB);
    bench.setParameter(AB::BufferMode, AB::Capture);
    setText(buffer, AB::File, "/nonexistent/x.wav");
    bench.setParameter(AB::Recording, 1);
    bench.runBlocks(400);
    bench.setParameter(AB::BufferMode, AB::Playback);
    bench.runBlocks(10);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace audio_buffer_test
} // namespace tarvik::test
