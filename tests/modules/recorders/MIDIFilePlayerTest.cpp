#include "document/media/MediaPool.h"
#include "model/context/InstanceEvent.h"
#include "model/context/OSCArgument.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/SMFWriter.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tarvik::test {
namespace midi_file_player_test {

using MFP = MIDIFilePlayer;

using Track = test::SMFTrack;
using test::writeSMF;

// At 48 kHz, 256 samples a block, 120 bpm and speed 93.75 / 64 a block is
// exactly 1/64 of a quarter note: 120 / 64 ticks.
constexpr double kExactSpeed = 93.75 / 64.0;

// A player of n outputs on a bench, its file chosen from a fresh pool.
struct Rig {
    Rig(int32_t outputs, const std::string& path) : bench(48000, 256)
    {
        pool.pool->loadFile(path);
        player = &bench.load(new MFP(outputs));
        setText(*player, MFP::FileChoice, pool.pool->makeUniqueName(path));
        bench.setParameter(MFP::Speed, kExactSpeed);
    }
    // Blocks as the engine runs them: the sources' update, then the graph.
    void run(size_t blocks)
    {
        for (size_t b = 0; b < blocks; ++b) {
            player->connectListeners();
            bench.runBlocks(1);
        }
    }
    FreshPool pool;
    ModuleBench bench;
    MFP* player;
};

// The rows moved to a position of the captured signal.
MessageRows at(MessageRows rows, int position)
{
    for (auto& row : rows)
        row[0] += position;
    return rows;
}

class MIDIFilePlayerFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    LogCapture log;
};

// Events land in the block whose window holds them, at the offset of their
// place in it: the block start at 0, the block's end in the next block.
TEST_F(MIDIFilePlayerFiles, EventsAtTheirOffsets)
{
    // Ticks 0, 1, 15 (= block 8 exactly) and 16.
    Rig rig(1, writeSMF(folder / "t.mid", {{{0, 0x90, 60, 100}, {1, 0x90, 61, 100}, {15, 0x90, 62, 100},
                                            {16, 0x80, 60, 0}}},
                        480));
    rig.bench.setParameter(MFP::Play, 1);
    rig.run(10);
    EXPECT_DOUBLE_EQ(rig.player->position(), 10.0 / 64.0);
    const MessageRows expected = {{0, 0x90, 60, 100},
                                  {136, 0x90, 61, 100},  // 255 x (1/120) / (1/64)
                                  {8 * 256, 0x90, 62, 100},
                                  {8 * 256 + 135, 0x80, 60, 0}}; // 135.99... truncated
    EXPECT_EQ(messageRows(rig.bench.midiOutput(0)), expected);
}

// A 5-track file in the 32-output player plays track k on output k + 1;
// the 1-output player merges them.
TEST_F(MIDIFilePlayerFiles, TracksOnTheirOutputs)
{
    std::vector<Track> tracks;
    for (uint8_t k = 0; k < 5; ++k)
        tracks.push_back({{0, static_cast<uint8_t>(0x90 | k), static_cast<uint8_t>(60 + k), 100}});
    const std::string path = writeSMF(folder / "five.mid", tracks, 480);
    Rig separate(32, path);
    separate.bench.setParameter(MFP::Play, 1);
    separate.run(1);
    for (size_t k = 0; k < 32; ++k) {
        const auto& out = separate.bench.midiOutput(k);
        if (k < 5) {
            ASSERT_EQ(out.size(), 1u) << k;
            EXPECT_EQ(out[0].data1, 60 + k);
        } else {
            EXPECT_TRUE(out.empty()) << k;
        }
    }
    Rig merged(1, path);
    merged.bench.setParameter(MFP::Play, 1);
    merged.run(1);
    EXPECT_EQ(merged.bench.midiOutput(0).size(), 5u);
}

// A file with more tracks than outputs, loaded with the patch, is refused
// with the message; no file means "no info yet".
TEST_F(MIDIFilePlayerFiles, TooManyTracksAreRefused)
{
    std::vector<Track> tracks(33, Track{{0, 0x90, 60, 100}});
    const std::string path = writeSMF(folder / "many.mid", tracks, 480);
    FreshPool pool;
    ModuleBench bench(48000, 256);
    MFP& player = bench.load(new MFP(32));
    EXPECT_EQ(player.getInfoText(), "no info yet");
    player.setParameterString(player.getParameter(MFP::FilePath), path);
    player.parameterChanged(Nodlet::AllParameters, nullptr);
    EXPECT_FALSE(player.hasFile());
    EXPECT_EQ(textOf(player, MFP::FilePath), "");
    ASSERT_EQ(errorMessages(bench), 1u);
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::ErrorMessage) {
            EXPECT_EQ(e.longText(), "MIDI file has 33 tracks and this nodlet can only process the first 32 "
                                    "channel(s). Please use the Merged tracks nodlet");
        }
    EXPECT_EQ(player.panelState().fileState.load(), 0);
}

// Stopping ends every held note with a velocity-0 note-on at the start of
// the next block, also when following a source that stops.
TEST_F(MIDIFilePlayerFiles, EveryStopClosesHeldNotes)
{
    const std::string path = writeSMF(folder / "held.mid", {{{0, 0x91, 64, 90}, {0, 0x90, 60, 100}}}, 960);
    const MessageRows closed = {{0, 0x90, 60, 0}, {0, 0x91, 64, 0}};
    {
        Rig rig(1, path);
        rig.bench.setParameter(MFP::Play, 1);
        rig.run(3);
        rig.bench.clearOutputs();
        rig.bench.setParameter(MFP::Play, 0);
        rig.run(2);
        EXPECT_EQ(messageRows(rig.bench.midiOutput(0)), at(closed, 3 * 256));
    }
    Rig rig(1, path);
    rig.bench.setParameter(MFP::FollowTransport, 1);
    FollowedTransport transport(*rig.player);
    rig.run(3);
    EXPECT_TRUE(rig.player->isPlaying());
    // The start made on the block's thread is announced from the GUI thread.
    size_t commands = 0;
    for (const InstanceEvent& e : rig.bench.pushedEvents())
        commands += e.kind == InstanceEvent::ModuleCommand;
    EXPECT_GE(commands, 1u);
    EXPECT_EQ(rig.bench.parameter(MFP::Play), 1.0);
    rig.bench.runModuleCommands();
    rig.bench.clearOutputs();
    transport.set(120, false);
    transport.connectListeners();
    rig.run(2);
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(messageRows(rig.bench.midiOutput(0)), at(closed, 3 * 256));
}

// Loop mode: the block that passes the end carries the head's events after
// the wrap, and the position goes on seamlessly.
TEST_F(MIDIFilePlayerFiles, LoopWrapsSeamlessly)
{
    // One bar (480 ticks = 4 quarter notes); notes at ticks 0 and 477.
    Rig rig(1, writeSMF(folder / "bar.mid", {{{0, 0x90, 60, 100}, {477, 0x90, 61, 100}}}, 480));
    rig.bench.setParameter(MFP::LoopMode, 1);
    rig.bench.setParameter(MFP::Play, 1);
    rig.run(256 + 256 + 2);
    const auto rows = messageRows(rig.bench.midiOutput(0));
    std::vector<int> at60;
    for (const auto& row : rows)
        if (row[2] == 60)
            at60.push_back(row[0]);
    EXPECT_EQ(at60, (std::vector<int>{0, 256 * 256, 2 * 256 * 256}));
    EXPECT_TRUE(rig.player->isPlaying());
    EXPECT_DOUBLE_EQ(rig.player->position(), 2.0 / 64.0);
    // Without loop mode the end stops the player; reset-at-end returns to 0.
    rig.bench.setParameter(MFP::LoopMode, 0);
    rig.bench.setParameter(MFP::ResetAtEnd, 1);
    rig.run(260);
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(rig.bench.parameter(MFP::Play), 0.0);
    EXPECT_DOUBLE_EQ(rig.player->position(), 0.0);
}

// "position_set" takes musical time in 4/4 or quarter notes inside the
// file; anything else is ignored. Seeking is refused while following.
TEST_F(MIDIFilePlayerFiles, PositionSetAndSeek)
{
    Rig rig(1, writeSMF(folder / "long.mid", {{{0, 0x90, 60, 100}}}, 120 * 16));
    auto send = [&](const char* method, OSCArgument arg) { rig.player->oscMessage(std::string("/P/") + method, {arg}); };
    struct Case {
        OSCArgument arg;
        double expected;
    };
    const std::vector<Case> cases = {
        {{OSCArgument::String, 0, 0, "2.01.000"}, 4.0},
        {{OSCArgument::String, 0, 0, "3.02.060"}, 9.5},
        {{OSCArgument::String, 0, 0, "2.05.000"}, 9.5}, // beat past the numerator
        {{OSCArgument::String, 0, 0, "2.01.120"}, 9.5}, // tick past the beat
        {{OSCArgument::String, 0, 0, "2.01"}, 9.5},
        {{OSCArgument::String, 0, 0, "5.01.000"}, 9.5}, // the file's end
        {{OSCArgument::String, 0, 0, "900.01.000"}, 9.5},
        {{OSCArgument::Float, 0, 3.25f, ""}, 3.25},
        {{OSCArgument::Float, 0, 16.0f, ""}, 3.25}, // the file's length
        {{OSCArgument::Float, 0, -1.0f, ""}, 3.25},
        {{OSCArgument::Int, 2, 0, ""}, 3.25},
    };
    for (const Case& c : cases) {
        send("position_set", c.arg);
        EXPECT_DOUBLE_EQ(rig.player->position(), c.expected) << c.arg.stringValue << c.arg.floatValue;
    }
    send("midifile_seek", {OSCArgument::Float, 0, 0.5f, ""});
    EXPECT_DOUBLE_EQ(rig.player->position(), 8.0);
    FollowedTransport transport(*rig.player);
    send("midifile_seek", {OSCArgument::Float, 0, 0.25f, ""});
    EXPECT_DOUBLE_EQ(rig.player->position(), 8.0);
    std::vector<std::string> methods;
    rig.player->getOSCMethods(methods);
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[methods.size() - 2], "midifile_seek");
    EXPECT_EQ(methods.back(), "position_set");
}

// The block computation and process allocate nothing once the held-note
// lists have grown over one pass of the file.
TEST_F(MIDIFilePlayerFiles, NoAllocationWhilePlaying)
{
    Track notes;
    for (uint32_t t = 0; t < 480; t += 2)
        notes.push_back({t, 0x90, static_cast<uint8_t>(40 + t % 40), static_cast<uint8_t>(t % 2 ? 0 : 80)});
    Rig rig(1, writeSMF(folder / "dense.mid", {notes}, 480));
    rig.bench.setParameter(MFP::LoopMode, 1);
    rig.bench.setParameter(MFP::Play, 1);
    rig.run(260);
    const uint64_t before = AllocationGuard::allocations();
    for (int b = 0; b < 600; ++b) {
        {
            AllocationGuard guard;
            rig.player->connectListeners();
        }
        rig.bench.runBlocks(1);
        rig.bench.clearOutputs();
    }
    EXPECT_EQ(AllocationGuard::allocations() - before, 0u);
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

} // namespace midi_file_player_test
} // namespace tarvik::test
