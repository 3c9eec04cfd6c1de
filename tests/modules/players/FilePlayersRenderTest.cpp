#include "modules/generators/ToneGenerator.h"
#include "modules/players/BasicAudioFilePlayer.h"
#include "modules/players/StreamerRig.h"
#include "support/RecorderRig.h"
#include "support/SoxFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace file_players_render_test {

// Two streamed blocks and a piece: whole recorder blocks of 32 frames, not a
// whole number of the players' blocks of 64.
constexpr size_t kFrames = 3 * 44100 / 2 + 122;
constexpr int32_t kRecorderBlock = 32;

// An oscillator rendered offline, 0.8 of full scale.
std::vector<float> oscillator()
{
    test::ModuleBench bench(44100, 64);
    bench.load(new ToneGenerator());
    bench.setInputConstant(ToneGenerator::Frequency, 441.7);
    bench.setInputConstant(ToneGenerator::Amplitude, 0.8);
    bench.runBlocks(kFrames / 64 + 1);
    const auto& out = bench.output(0);
    return std::vector<float>(out.begin(), out.begin() + kFrames);
}

// The oscillator recorded offline as a single take by the file recorder.
void record(const std::vector<float>& tone, const std::string& path, int bitDepthChoice)
{
    test::RecorderRig recorder(1, true, kRecorderBlock);
    recorder.bench.setInput(0, std::vector<Sample>(tone.begin(), tone.end()));
    recorder.bench.setParameter(AudioFileOutput::BitDepth, bitDepthChoice);
    recorder.name(path);
    recorder.take(kFrames / kRecorderBlock);
}

// The oscillator recorded as WAV (32-bit float and 24-bit), AIFF (16-bit)
// and FLAC (24-bit), each played back by the streamed player at speed 1 and
// by the basic player along a position ramp: both outputs are the file as
// sox reads it, and sox reads the oscillator to the file's resolution.
TEST(FilePlayersRender, RecordedFilesPlayBackAsSoxReadsThem)
{
    struct Take {
        const char* file;
        int bitDepthChoice;  // "16 bits", "24 bits", "32 bits float"
        double toneTolerance;
    };
    const Take takes[] = {
        {"tone.wav", 2, 0.0},
        {"tone.aiff", 0, 1.0 / 32768},
        {"tone.flac", 1, 1.0 / 8388608},
        {"tone24.wav", 1, 1.0 / 8388608},
    };
    test::LogCapture quiet;
    test::StreamerRig rig(1, 64);
    const std::vector<float> tone = oscillator();
    for (const Take& take : takes) {
        const std::string path = rig.files.folder / take.file;
        SCOPED_TRACE(path);
        record(tone, path, take.bitDepthChoice);
        // sox hands the float file's samples back a few units of the last
        // place apart (2e-8 at most); the integer files come back exact.
        const double tolerance = take.bitDepthChoice == 2 ? 1e-7 : 0.0;
        const std::vector<float> expected = test::soxSamples(path);
        ASSERT_EQ(expected.size(), kFrames);
        size_t toneMismatches = 0;
        for (size_t i = 0; i < kFrames; ++i)
            toneMismatches += std::abs(expected[i] - tone[i]) > take.toneTolerance + tolerance;
        EXPECT_EQ(toneMismatches, 0u);
        // Streamed, offline: every frame up to the last whole group of four.
        rig.open(path);
        ASSERT_NE(rig.player.getStreamedFile(), nullptr);
        rig.play();
        const std::vector<Sample> streamed = rig.render(kFrames / 64 + 2);
        const size_t tail = kFrames % 64, played = kFrames - tail + (tail - 2) / 4 * 4;
        size_t streamMismatches = 0;
        for (size_t i = 0; i < played; ++i)
            streamMismatches += std::abs(streamed[i] - static_cast<Sample>(expected[i])) > tolerance;
        EXPECT_EQ(streamMismatches, 0u);
        rig.bench.runModuleCommands();
        // From memory, along a ramp of frame positions.
        ASSERT_EQ(rig.files.pool->loadFile(path), MediaPool::Loaded);
        test::ModuleBench memory(44100, 64);
        memory.load(new BasicAudioFilePlayer(0, 2));
        test::chooseText(memory, BasicAudioFilePlayer::AudioFile, rig.files.pool->nameOf(path));
        memory.setParameter(BasicAudioFilePlayer::Interpolation, 0);
        std::vector<Sample> ramp(kFrames);
        for (size_t i = 0; i < kFrames; ++i)
            ramp[i] = static_cast<Sample>(i);
        memory.setInputConstant(0, 1);
        memory.setInputConstant(1, 1);
        memory.setInput(2, ramp);
        memory.setInputConstant(3, 1);
        memory.runBlocks(kFrames / 64);
        size_t memoryMismatches = 0;
        for (size_t i = 0; i < memory.output(0).size(); ++i)
            memoryMismatches += std::abs(memory.output(0)[i] - static_cast<Sample>(expected[i])) > tolerance;
        EXPECT_EQ(memoryMismatches, 0u);
    }
}

} // namespace file_players_render_test
} // namespace tarvik
