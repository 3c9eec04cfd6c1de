#pragma once
#include "files/stream/Streamer.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/module/Link.h"
#include "modules/players/AudioFileStreamer.h"
#include "modules/players/PlayerFiles.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

// The disk thread for one test, stopped (every queued request run) when the
// last rig of the test goes: a rig's player hands its file to the disk thread
// to close it, so with two rigs the first one gone must not stop the thread
// the second still needs.
struct RunningStreamer {
    RunningStreamer()
    {
        ++users();
        Streamer::instance();
    }
    ~RunningStreamer()
    {
        if (--users() > 0)
            return;
        if (Streamer* running = Streamer::existing()) {
            std::atomic<uint32_t> done{0};
            running->die(&done);
        }
    }
    static int& users()
    {
        static int count = 0;
        return count;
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

// An instance whose pre-clock list is a real clock.
class PreClockContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    void addPreClockListener(ClockListener* l) override { clock.addPreClockListener(l); }
    bool removePreClockListener(ClockListener* l) override { return clock.removePreClockListener(l); }
    Clock clock;
};

// A streamed player on a real pre-clock, playing a ramp (frame i = i / 2^20)
// into a reader that nothing pulls unless the test does.
struct ClockedPlayer {
    static constexpr uint32_t kBlock = 64;

    ClockedPlayer() : dsp(44100, kBlock, 512, 4, 0, 0), context(&dsp), player(new AudioFileStreamer(1))
    {
        dsp.offline = 1;  // blocks read on the calling thread
        std::vector<float> ramp(20000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i) / 1048576.0f;
        path = writeWavAt(files.folder / "ramp.wav", 44100, {ramp});
        EXPECT_TRUE(player->init(&context, &dsp));
        reader.pins(SignalSample, 1, 0);
        EXPECT_TRUE(reader.init(&context, &dsp));
        EXPECT_TRUE(player->openFile(path));
        play();
    }
    void play()
    {
        Parameter* p = player->getParameter(AudioFileStreamer::Play);
        p->setValue(1.0);
        player->parameterChanged(AudioFileStreamer::Play, p);
    }
    void cable() { connectSample(*player, 0, reader, 0); }
    void uncable()
    {
        reader.channelConnectionOperation(Nodlet::Inputs, 0, Nodlet::Disconnect);
        player->channelConnectionOperation(Nodlet::Outputs, 0, Nodlet::Disconnect);
        reader.removeInputConnection(Link{player->getUID(), 0, reader.getUID(), 0});
    }
    // One block: the pre-clock, then (pulled) the reader's pull.
    void block(bool pulled)
    {
        context.clock.preClock(stamp);
        if (pulled)
            reader.gatherInputs(stamp, true);
        stamp += kBlock;
    }

    PooledWavFiles files;
    RunningStreamer disk;
    DSPInfo dsp;
    PreClockContext context;
    std::unique_ptr<AudioFileStreamer> player;
    TestModule reader{"com.tarvik.test.Reader"};
    std::string path;
    uint64_t stamp = 0;
};

} // namespace tarvik::test
