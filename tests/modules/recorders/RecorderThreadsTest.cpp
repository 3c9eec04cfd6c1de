// Takes started and stopped, layouts changed and displays refreshed from the
// GUI thread while blocks are recorded on their own thread and the disk
// thread writes, as in a running patch. Run under the thread sanitizer too.
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/stream/Streamer.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioBuffer.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "model/context/OSCArgument.h"
#include "document/media/MediaPool.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace tarvik::test {
namespace recorder_threads_test {

// Every take is a readable file whose length is a whole number of blocks:
// a block is either written whole or skipped, never torn by a stop or a
// layout change.
TEST(RecorderThreads, TakesAndLayoutChangesWhileBlocksAreWritten)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    LogCapture quiet;
    ScratchFolder folder;
    ModuleBench bench(44100, 64);
    auto& recorder = bench.load(new AudioFileOutput(2));
    bench.setInputConstant(0, 0.25);
    bench.setInputConstant(1, -0.25);
    bench.setParameter(AudioFileOutput::NewFilePerRecord, 1);
    setText(recorder, AudioFileOutput::File, folder / "t.wav");
    bench.runModuleCommands();
    std::atomic<bool> done{false};
    std::thread blocks([&] {
        while (!done.load()) {
            bench.runBlocks(1);
            recorder.clockTick(bench.stamp(), 0);
            bench.clearOutputs();
        }
    });
    for (int i = 0; i < 40; ++i) {
        bench.setParameter(AudioFileOutput::Recording, 1);
        bench.setParameter(AudioFileOutput::MultipleFiles, i % 2);
        for (int k = 0; k < 5; ++k) {
            bench.runIdle();
            std::this_thread::yield();
        }
        bench.setParameter(AudioFileOutput::Recording, 0);
    }
    done = true;
    blocks.join();
    recorder.setProcessingMode(Nodlet::ModeMute, false);
    // The disk thread closes the last files.
    Streamer* streamer = Streamer::instance();
    auto anyOpen = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (streamer->isFileOpenedInWrite(entry.path().string()))
                return true;
        return false;
    };
    for (int i = 0; i < 400 && anyOpen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::set<std::string> takes;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        SF_INFO info;
        readWave(entry.path().string(), info);
        const std::string name = entry.path().filename().string();
        // t_0001.wav (both channels) or t_0001_0.wav, t_0001_1.wav (one each).
        EXPECT_EQ(info.channels, name.size() == 10 ? 2 : 1) << name;
        EXPECT_EQ(info.frames % 64, 0) << name;
        takes.insert(name.substr(0, 6));
    }
    EXPECT_EQ(takes.size(), 40u);
}

// The audio buffer's takes are kept by the blocks' thread and written by
// the idle pass while "Recording" and "Clear Buffer" change on this thread.
TEST(RecorderThreads, AudioBufferTakesAndClearsWhileBlocksRun)
{
    ASSERT_TRUE(RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary));
    LogCapture quiet;
    ScratchFolder folder;
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new AudioBuffer);
    bench.setParameter(AudioBuffer::BufferSize, 0.05);
    bench.setParameter(AudioBuffer::BufferMode, AudioBuffer::Capture);
    bench.setInputConstant(0, 0.5);
    setText(buffer, AudioBuffer::File, folder / "b.wav");
    std::atomic<bool> done{false};
    std::thread blocks([&] {
        while (!done.load()) {
            bench.runBlocks(1);
            bench.clearOutputs();
        }
    });
    for (int i = 0; i < 200; ++i) {
        bench.setParameter(AudioBuffer::Recording, i % 2);
        bench.setParameter(AudioBuffer::ClearBuffer, 1);
        bench.runIdle();
    }
    done = true;
    blocks.join();
    bench.setParameter(AudioBuffer::Recording, 0);
    bench.runIdle();
    SF_INFO info;
    readWave(folder / "b.wav", info);
    EXPECT_EQ(info.frames % 64, 0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// The MIDI file player's block computation runs while this thread starts
// and stops it, seeks, sets positions and reads its info: "Play" never
// waits for a block, and every stop leaves no note sounding.
TEST(RecorderThreads, MIDIFilePlayerTransportWhileBlocksRun)
{
    LogCapture quiet;
    ScratchFolder folder;
    FreshPool pool;
    // Format 0, 120 ticks a quarter note: a note on and off every quarter
    // note for 4 quarter notes.
    const unsigned char smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k', 0, 0, 0, 29,
                                 0, 0x90, 60, 100, 60, 0x80, 60, 0, 60, 0x90, 62, 100, 60, 0x80, 62, 0, 60, 0x90,
                                 64, 100, 0x81, 0x34, 0x80, 64, 0, 0, 0xFF, 0x2F, 0};
    const std::string path = folder / "q.mid";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(smf, 1, sizeof(smf), out);
    std::fclose(out);
    ASSERT_EQ(pool.pool->loadFile(path), MediaPool::Loaded);
    ModuleBench bench(48000, 64);
    auto& player = bench.load(new MIDIFilePlayer(1));
    setText(player, MIDIFilePlayer::FileChoice, pool.pool->makeUniqueName(path));
    ASSERT_TRUE(player.hasFile());
    bench.setParameter(MIDIFilePlayer::LoopMode, 1);
    std::atomic<bool> done{false};
    std::thread blocks([&] {
        while (!done.load()) {
            player.connectListeners();
            bench.runBlocks(1);
        }
    });
    for (int i = 0; i < 300; ++i) {
        bench.setParameter(MIDIFilePlayer::Play, i % 3 != 2);
        if (i % 5 == 0)
            player.oscMessage("/P/position_set", {OSCArgument{OSCArgument::String, 0, 0, "1.02.000"}});
        if (i % 7 == 0)
            player.oscMessage("/P/midifile_seek", {OSCArgument{OSCArgument::Float, 0, 0.75f, ""}});
        EXPECT_FALSE(player.getInfoText().empty());
        std::this_thread::yield();
    }
    bench.setParameter(MIDIFilePlayer::Play, 0);
    done = true;
    blocks.join();
    player.connectListeners();
    bench.runBlocks(1);
    int sounding[128] = {};
    for (const MIDIEvent& e : bench.midiOutput(0)) {
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
            sounding[e.data1] = 1;
        else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90)
            sounding[e.data1] = 0;
    }
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(sounding[note], 0) << note;
}

// Takes of the MIDI file recorder stopped and started again from this
// thread while blocks are recorded on their own: every stop hands its take
// over whole, and each take is written.
TEST(RecorderThreads, MIDIFileRecorderTakesWhileBlocksRecord)
{
    LogCapture quiet;
    ScratchFolder folder;
    ModuleBench bench(48000, 64);
    auto& recorder = bench.load(new MIDIFileRecorder);
    for (uint64_t k = 0; k < 4000; ++k)
        bench.addMIDI(0, 32 * k, 0x90, static_cast<uint8_t>(k % 100), 80);
    bench.setParameter(MIDIFileRecorder::NewFilePerTake, 1);
    setText(recorder, MIDIFileRecorder::File, folder / "m.mid");
    std::atomic<bool> done{false};
    std::thread blocks([&] {
        while (!done.load()) {
            bench.runBlocks(1);
            recorder.recordBlock();
        }
    });
    for (int i = 0; i < 20; ++i) {
        bench.setParameter(MIDIFileRecorder::Recording, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bench.setParameter(MIDIFileRecorder::Recording, 0);
        bench.runModuleCommands();
    }
    done = true;
    blocks.join();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.path().extension() == ".mid";
    EXPECT_EQ(files, 20u);
}

} // namespace recorder_threads_test
} // namespace tarvik::test
