#include "document/media/MediaPool.h"
#include "model/context/InstanceEvent.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvik::test {
namespace midi_file_recorder_test {

using MFR = MIDIFileRecorder;

// A recorder on a bench; each block is recorded after the bench delivered
// its input events (the post-clock tick would pull them through cables).
struct Recorder {
    explicit Recorder(int32_t rate = 44100, int32_t block = 256) : bench(rate, block)
    {
        recorder = &bench.load(new MFR);
    }
    void run(size_t blocks)
    {
        for (size_t b = 0; b < blocks; ++b) {
            bench.runBlocks(1);
            tick();
        }
    }
    void tick() { recorder->recordBlock(); }
    void take(size_t blocks)
    {
        bench.setParameter(MFR::Recording, 1);
        run(blocks);
        bench.setParameter(MFR::Recording, 0);
        bench.runModuleCommands();
    }
    ModuleBench bench;
    MFR* recorder;
};

// The note-ons of a file (the writer ends held notes with velocity 0).
std::vector<CsvNote> noteOns(const std::string& path)
{
    std::vector<CsvNote> ons;
    for (const CsvNote& n : midicsvNotes(path))
        if (n.kind == "Note_on_c" && n.velocity > 0)
            ons.push_back(n);
    return ons;
}

class MIDIFileRecorderFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    LogCapture log;
};

// The names takes are written under, by option.
TEST_F(MIDIFileRecorderFiles, TakeNames)
{
    struct Case {
        const char* label;
        bool perTake, neverOverwrite;
        const char* file;
        const char* existing;
        int takes;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {"plain", false, false, "take.mid", nullptr, 1, {"take.mid"}},
        {"per take", true, false, "take.mid", nullptr, 3, {"take_0001.mid", "take_0002.mid", "take_0003.mid"}},
        {"without extension", true, false, "take", nullptr, 1, {"take_0001.mid"}},
        {"dots", true, false, "a.b.c", nullptr, 1, {"a.b_0001.c"}},
        {"past takes on disk", true, false, "take.mid", "take_0001.mid", 1, {"take_0002.mid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder here;
        if (c.existing)
            here.write(c.existing, "keep");
        Recorder r;
        r.bench.setParameter(MFR::NewFilePerTake, c.perTake);
        r.bench.setParameter(MFR::NeverOverwrite, c.neverOverwrite);
        setText(*r.recorder, MFR::File, here / c.file);
        for (int t = 0; t < c.takes; ++t)
            r.take(2);
        for (const std::string& name : c.written)
            EXPECT_TRUE(std::filesystem::exists(here / name)) << name;
        if (c.existing) {
            EXPECT_EQ(fileBytes(here / c.existing).size(), 4u) << "a file on disk is never replaced";
        }
    }
    // Never overwrite: an existing take.mid stays, the take is stamped.

    {
        ScratchFolder here;
        here.write("take.mid", "keep");
        Recorder r;
        r.bench.setParameter(MFR::NeverOverwrite, 1);
        setText(*r.recorder, MFR::File, here / "take.mid");
        r.take(1);
        EXPECT_EQ(fileBytes(here / "take.mid").size(), 4u);
        const std::string written = std::filesystem::path(r.recorder->lastWritten()).filename().string();
        EXPECT_EQ(written.size(), std::string("take_2026-12-18_07-00-00.mid").size()) << written;
        EXPECT_EQ(written.rfind("take_", 0), 0u);
    }
}

// Without a sync source an event at offset 256 of the first block lies at
// 256 x 2 / 44100 quarter notes (120 BPM); the file has 960 ticks a quarter
// note, format 1 or 0 by "Save as Type 1 file".
TEST_F(MIDIFileRecorderFiles, TimingAndHeader)
{
    for (const bool type1 : {true, false}) {
        Recorder r(44100, 512);
        r.bench.setParameter(MFR::Type1, type1);
        setText(*r.recorder, MFR::File, folder / "t.mid");
        r.bench.addMIDI(0, 256, 0x90, 60, 100);
        r.bench.addMIDI(0, 512 + 100, 0x80, 60, 0);
        r.take(2);
        const std::vector<unsigned char> bytes = fileBytes(folder / "t.mid");
        ASSERT_GT(bytes.size(), 14u);
        EXPECT_EQ(bytes[9], type1 ? 1 : 0);
        EXPECT_EQ(bytes[12] * 256 + bytes[13], 960);
        const auto notes = midicsvNotes(folder / "t.mid");
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0].tick, std::lround(256 * 2.0 / 44100 * 960));
        EXPECT_EQ(notes[1].tick, std::lround(612 * 2.0 / 44100 * 960));
    }
}

// "Recording" from a modulator at 0.6 does not start; muted, nothing is
// recorded; a take started again before the last one was written keeps
// both; a file that cannot be created is reported.
TEST_F(MIDIFileRecorderFiles, StartStopAndFailures)
{
    Recorder r;
    Parameter* recording = r.recorder->getParameter(MFR::Recording);
    EXPECT_FALSE(recording->getState());
    setText(*r.recorder, MFR::File, folder / "s.mid");
    EXPECT_TRUE(recording->getState());
    // A modulator's value, not the bench's switch.
    r.recorder->setParameterDouble(recording, 0.6);
    r.recorder->fireParameterUpdate(recording, true);
    EXPECT_FALSE(r.recorder->isRecording());
    r.bench.setParameter(MFR::Recording, 1.0);
    EXPECT_TRUE(r.recorder->isRecording());
    r.recorder->setProcessingMode(Nodlet::ModeMute, false);
    r.bench.addMIDI(0, 10, 0x90, 50, 100);
    r.run(2);
    r.recorder->setProcessingMode(Nodlet::ModeProcess, false);
    EXPECT_EQ(r.recorder->recordingPosition(), 0.0);
    r.bench.addMIDI(0, 2 * 256 + 10, 0x90, 60, 100);
    r.run(1);
    // Stopped and started at once: the first take is still to be written.
    r.bench.setParameter(MFR::Recording, 0);
    r.bench.setParameter(MFR::NewFilePerTake, 1);
    r.bench.setParameter(MFR::Recording, 1);
    r.bench.addMIDI(0, 3 * 256 + 20, 0x90, 70, 100);
    r.run(1);
    r.bench.runModuleCommands();
    const auto first = noteOns(folder / "s.mid");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].key, 60);
    EXPECT_TRUE(r.recorder->isRecording());
    r.bench.setParameter(MFR::Recording, 0);
    r.bench.runModuleCommands();
    const auto second = noteOns(folder / "s_0001.mid");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].key, 70);

    Recorder bad;
    setText(*bad.recorder, MFR::File, folder / "missing/x.mid");
    bad.take(1);
    EXPECT_EQ(errorMessages(bad.bench), 1u);
    EXPECT_FALSE(bad.recorder->isRecording());
}

// Following a source, a recording armed in the middle of a bar starts at
// the next bar line: nothing before it is kept.
TEST_F(MIDIFileRecorderFiles, SyncedStartsAtTheNextBar)
{
    Recorder r(48000, 256);
    setText(*r.recorder, MFR::File, folder / "bar.mid");
    FollowedTransport transport(*r.recorder);
    SyncInfo& info = transport.getSourceSyncInfo();
    const double span = 256.0 / 48000 * 2; // quarter notes a block at 120 BPM
    info.barStartPos = 0.0;
    info.ppqPos = 3.9;
    r.bench.setParameter(MFR::Recording, 1);
    EXPECT_FALSE(r.recorder->isRecording());
    // The bar line falls in block 9, about 96 samples in.
    r.bench.addMIDI(0, 9 * 256 + 5, 0x90, 40, 100);
    r.bench.addMIDI(0, 9 * 256 + 250, 0x90, 41, 100);
    for (int b = 0; b < 12; ++b) {
        r.bench.runBlocks(1);
        r.tick();
        info.ppqPos += span;
        if (info.ppqPos >= 4.0)
            info.barStartPos = 4.0;
    }
    EXPECT_TRUE(r.recorder->isRecording());
    r.bench.setParameter(MFR::Recording, 0);
    r.bench.runModuleCommands();
    const auto notes = noteOns(folder / "bar.mid");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].key, 41);
}

// A step pattern recorded to a file reads back with midicsv at its ticks
// and, played by the MIDI file player, comes out at the same sample
// offsets.
TEST_F(MIDIFileRecorderFiles, StepPatternRoundTrip)
{
    const std::string path = folder / "steps.mid";
    std::vector<uint64_t> at;
    {
        Recorder r(48000, 256);
        setText(*r.recorder, MFR::File, path);
        // Sixteenth notes (6000 samples at 120 BPM), half a sixteenth long.
        for (uint64_t k = 0; k < 16; ++k) {
            const auto note = static_cast<uint8_t>(60 + k % 5);
            at.push_back(6000 * k);
            r.bench.addMIDI(0, 6000 * k, 0x90, note, 100);
            r.bench.addMIDI(0, 6000 * k + 3000, 0x80, note, 0);
        }
        r.take(16 * 6000 / 256 + 2);
    }
    const auto notes = midicsvNotes(path);
    ASSERT_EQ(notes.size(), 32u);
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(notes[2 * k].tick, static_cast<long>(240 * k)) << k;
        EXPECT_EQ(notes[2 * k].key, 60 + static_cast<int>(k % 5));
    }
    FreshPool pool;
    pool.pool->loadFile(path);
    ModuleBench bench(48000, 256);
    auto& player = bench.load(new MIDIFilePlayer(1));
    setText(player, MIDIFilePlayer::FileChoice, pool.pool->makeUniqueName(path));
    bench.setParameter(MIDIFilePlayer::Play, 1);
    for (size_t b = 0; b < 16 * 6000 / 256 + 2; ++b) {
        player.connectListeners();
        bench.runBlocks(1);
    }
    std::vector<uint64_t> played;
    for (const MIDIEvent& e : bench.midiOutput(0))
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
            played.push_back(static_cast<uint64_t>(e.offset));
    ASSERT_EQ(played.size(), at.size());
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(static_cast<double>(played[k]), static_cast<double>(at[k]), 1.0) << k;
}

// Recording a block allocates nothing: the take's room is reserved.
TEST_F(MIDIFileRecorderFiles, NoAllocationWhileRecording)
{
    Recorder r;
    setText(*r.recorder, MFR::File, folder / "a.mid");
    for (uint64_t k = 0; k < 400; ++k)
        r.bench.addMIDI(0, 100 * k, 0x90, static_cast<uint8_t>(k % 100), 80);
    r.bench.setParameter(MFR::Recording, 1);
    const uint64_t before = AllocationGuard::allocations();
    for (int b = 0; b < 160; ++b) {
        r.bench.runBlocks(1);
        AllocationGuard guard;
        r.tick();
    }
    EXPECT_EQ(AllocationGuard::allocations() - before, 0u);
    r.bench.setParameter(MFR::Recording, 0);
    r.bench.runModuleCommands();
    EXPECT_EQ(noteOns(folder / "a.mid").size(), 400u);
}

} // namespace midi_file_recorder_test
} // namespace tarvik::test
