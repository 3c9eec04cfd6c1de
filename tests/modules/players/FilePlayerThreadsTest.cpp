#include "modules/players/BasicAudioFilePlayer.h"
#include "modules/players/CheapoSampler.h"
#include "modules/players/PlayerFiles.h"
#include "modules/players/StreamerRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik {
namespace file_player_threads_test {

// File choices from another thread race with the processing thread taking
// them over and with the idle pass: no reference is lost or counted twice.
TEST(FilePlayerThreads, PendingFilesRacingProcessingAndIdleLoseNoReference)
{
    test::PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(100, 0.5f)});
    const std::string b = files.add("b.wav", {std::vector<float>(100, 0.25f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        test::ModuleBench playerBench(44100, 64), samplerBench(44100, 64);
        auto& player = playerBench.load(new BasicAudioFilePlayer(0, 2));
        auto& sampler = samplerBench.load(new CheapoSampler());
        playerBench.setInputConstant(0, 1);
        playerBench.setInputConstant(1, 1);
        playerBench.setInputConstant(2, 10);
        playerBench.setInputConstant(3, 1);
        Parameter* file = player.getParameter(BasicAudioFilePlayer::AudioFile);
        Parameter* classFile = sampler.getParameter(CheapoSampler::FileForC + 7);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const std::string names[] = {a, b, "        None"};
            for (int i = 0; i < 2000; ++i) {
                file->setValue(names[i % 3]);
                player.parameterChanged(BasicAudioFilePlayer::AudioFile, file);
                classFile->setValue(names[(i + 1) % 3]);
                sampler.parameterChanged(CheapoSampler::FileForC + 7, classFile);
            }
            done = true;
        });
        std::thread idle([&] {
            while (!done) {
                player.onNonGuiIdle();
                sampler.onNonGuiIdle();
            }
        });
        while (!done) {
            playerBench.runBlocks(1);
            samplerBench.runBlocks(1);
            playerBench.clearOutputs();
            samplerBench.clearOutputs();
        }
        chooser.join();
        idle.join();
        playerBench.runBlocks(1);
        samplerBench.runBlocks(1);
        // The last choices were b (player) and "None" (sampler, 2000 % 3 = 2).
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
}

// The GUI thread opens, plays, seeks, loops and changes the speed while the
// processing thread plays in real time and the disk thread loads and frees
// blocks: nothing is torn, every block's output is silence or the file.
TEST(FilePlayerThreads, StreamedPlayerUnderOpensSeeksAndPlay)
{
    test::LogCapture quiet;
    test::StreamerRig rig(1, 64, false);
    const std::string a = rig.file("a.wav", {std::vector<float>(100000, 0.5f)});
    const std::string b = rig.file("b.wav", {std::vector<float>(3000, -0.25f)});
    rig.open(a);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 300; ++i) {
            if (i % 50 == 0)
                rig.player.openFile(i % 100 == 0 ? b : a);
            rig.player.seek(static_cast<uint64_t>(i) * 997);
            rig.bench.module().getParameter(AudioFileStreamer::LoopMode)->setValue(i % 3 == 0 ? 1.0 : 0.0);
            rig.bench.module().parameterChanged(AudioFileStreamer::LoopMode,
                                                rig.bench.module().getParameter(AudioFileStreamer::LoopMode));
            rig.bench.module().getParameter(AudioFileStreamer::Play)->setValue(1.0);
            rig.bench.module().parameterChanged(AudioFileStreamer::Play,
                                                rig.bench.module().getParameter(AudioFileStreamer::Play));
            (void)rig.player.getPosition();
            std::this_thread::yield();
        }
        done = true;
    });
    size_t odd = 0;
    while (!done) {
        rig.bench.clearOutputs();
        rig.bench.runBlocks(1);
        for (const Sample s : rig.bench.output(0))
            odd += s != 0 && s != Sample(0.5) && s != Sample(-0.25);
    }
    gui.join();
    EXPECT_EQ(odd, 0u);
}

// The block-start run of a cabled player races opens, seeks, Play, cables
// coming and going and mode changes made on the GUI thread.
TEST(FilePlayerThreads, TickedStreamerUnderCablesOpensAndModes)
{
    test::LogCapture quiet;
    test::ClockedPlayer t;
    t.dsp.offline = 0;  // the disk thread reads
    t.cable();
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 300; ++i) {
            if (i % 50 == 0)
                t.player->openFile(t.path);
            t.player->seek(static_cast<uint64_t>(i) * 61);
            t.play();
            t.player->channelConnectionOperation(Nodlet::Outputs, 0,
                                                 i % 2 ? Nodlet::Connect : Nodlet::Disconnect);
            t.player->setProcessingMode(i % 7 == 0 ? Nodlet::ModeMute : Nodlet::ModeProcess, false);
            std::this_thread::yield();
        }
        done = true;
    });
    while (!done)
        t.block(true);
    gui.join();
    EXPECT_LE(t.player->getPosition(), 20000u);
}

} // namespace file_player_threads_test
} // namespace tarvik
