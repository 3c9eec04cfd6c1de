#pragma once
#include "files/stream/Streamer.h"
#include "modules/players/AudioFileStreamer.h"
#include "modules/players/PlayerFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace tarvik::test {

// Writes one mono (or multi-channel) float WAV file at rate; its path.
inline std::string writeWavAt(const std::string& path, int32_t rate, const std::vector<std::vector<float>>& channels)
{
    std::vector<float> interleaved;
    for (size_t f = 0; f < channels[0].size(); ++f)
        for (const auto& channel : channels)
            interleaved.push_back(channel[f]);
    PxAudioFile file(path);
    EXPECT_TRUE(file.openForWrite(rate, 32, static_cast<int32_t>(channels.size()), 0));
    EXPECT_TRUE(file.write(interleaved.data(), static_cast<int64_t>(channels[0].size())));
    EXPECT_TRUE(file.closeHandle());
    return path;
}

// The disk thread for one test, stopped (every queued request run) at the end.
struct RunningStreamer {
    RunningStreamer() { Streamer::instance(); }
    ~RunningStreamer()
    {
        if (Streamer* running = Streamer::existing()) {
            std::atomic<uint32_t> done{0};
            running->die(&done);
        }
    }
};

// A streamed player on a bench with the audio back end and the disk thread.
struct StreamerRig {
    explicit StreamerRig(int32_t outputs = 1, int32_t block = 64, bool offline = true)
        : bench(44100, block), player(bench.load(new AudioFileStreamer(outputs)))
    {
        bench.dsp().offline = offline ? 1 : 0;
    }
    std::string file(const std::string& name, const std::vector<std::vector<float>>& channels, int32_t rate = 44100)
    {
        return writeWavAt(files.folder / name, rate, channels);
    }
    // Sets "Audio File" as the window does and runs the command it posts.
    void open(const std::string& path)
    {
        chooseText(bench, AudioFileStreamer::AudioFile, path);
        bench.runModuleCommands();
    }
    void play(bool on = true) { bench.setParameter(AudioFileStreamer::Play, on ? 1 : 0); }
    std::vector<Sample> render(size_t blocks, size_t pin = 0)
    {
        bench.clearOutputs();
        bench.runBlocks(blocks);
        return bench.output(pin);
    }

    PooledWavFiles files;  // back end and scratch folder
    RunningStreamer disk;
    ModuleBench bench;
    AudioFileStreamer& player;
};

} // namespace tarvik::test
