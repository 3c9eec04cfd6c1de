#pragma once
// A recorder's take of a patch that plays on a driver's thread while the
// steps of an edit run beside the blocks, and the take read back.
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioFileOutput.h"
#include "support/PatchHost.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {

// Records into file (the blocks already running) from four blocks of 64
// before steps() to four blocks after it. False when the recorder did not
// get so far within 10 s.
inline bool recordAround(AudioFileOutput& recorder, const std::string& file, const std::function<void()>& steps)
{
    auto recorded = [&](uint64_t frames) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (recorder.framesRecorded() < frames && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return recorder.framesRecorded() >= frames;
    };
    setText(recorder, AudioFileOutput::File, file);
    recorder.executeCommand(AudioFileOutput::kSetFilename, "");
    PatchHost::setAndTell(recorder, AudioFileOutput::Recording, 1);
    bool reached = recorded(4 * 64);
    steps();
    reached = recorded(recorder.framesRecorded() + 4 * 64) && reached;
    PatchHost::setAndTell(recorder, AudioFileOutput::Recording, 0);
    return reached;
}

// The level of each block of a mono take read back: every sample of a
// block must be its first (a failure names the first block that is not).
inline std::vector<float> blockLevels(const std::string& file, size_t block)
{
    SF_INFO info;
    const std::vector<float> take = readWave(file, info);
    EXPECT_GT(info.frames, 0);
    EXPECT_EQ(info.frames % static_cast<sf_count_t>(block), 0);
    std::vector<float> levels;
    for (size_t b = 0; b < take.size() / block; ++b) {
        levels.push_back(take[b * block]);
        for (size_t k = 1; k < block; ++k)
            if (take[b * block + k] != take[b * block]) {
                ADD_FAILURE() << "block " << b << " is not one level";
                return levels;
            }
    }
    return levels;
}

} // namespace tarvik::test
