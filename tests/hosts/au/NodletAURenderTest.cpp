/*
 * Runs blocks through loaded units and checks what passes between module and unit while audio is
 * processed: samples, MIDI with its offsets, transport callbacks and silence flags. Some callbacks
 * are called directly, to feed exact packets or positions. Work that does not belong on the
 * processing thread, such as logging or a flag change, is left to runIdle() or
 * runModuleCommands(), so those calls come before the checks on it.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/context/InstanceEvent.h"
#include "model/sync/SyncSource.h"
#include "support/FixedSyncSource.h"
#include "util/SyncInfo.h"

#include <cstring>

namespace tarvik::test {
namespace {

using namespace au;

using NodletAURenderTest = TestUnitTest;

TEST_F(NodletAURenderTest, AudioRunsThroughTheUnitWithoutAllocating)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.setParameter(0, 0.5);
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, -1.0);
    bench.runBlocks(3);
    EXPECT_DOUBLE_EQ(bench.output(0).back(), 0.25);
    EXPECT_DOUBLE_EQ(bench.output(1).back(), -0.5);
    // Counts allocations made during the three blocks; one in the render path would fail here even
    // if the audio is right.
    EXPECT_EQ(bench.processingAllocations(), 0u);
    (void)m;
}

TEST_F(NodletAURenderTest, AfterStopTheNextBlockBeginsWithNotesOffOnEveryChannel)
{
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    m.stop();
    bench.addMIDI(0, 12, 0x90, 60, 100);
    bench.runBlocks(1);
    // Two messages on each of 16 channels make 32, and the note played in the same block follows
    // as number 33.
    ASSERT_EQ(control->midiCount, 33);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(control->midi[2 * c][0], 0xB0 + c);
        // Controller 123 is all notes off and 120 all sound off, sent as a pair per channel. They
        // have to come before the new note, or they would cut it.
        EXPECT_EQ(control->midi[2 * c][1], 123);
        EXPECT_EQ(control->midi[2 * c + 1][1], 120);
    }
    EXPECT_EQ(control->midi[32][0], 0x90);
    EXPECT_EQ(control->midiOffsets[32], 12u);
}

TEST_F(NodletAURenderTest, TheUnitsMidiComesOutAtItsOffsetKeptInsideTheBlock)
{
    load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    bench.addMIDI(0, 12, 0x90, 60, 100);
    bench.runBlocks(1);
    // Makes the unit report an offset far past the end of the block.
    control->echoOffsetShift = 100000;
    // The bench counts offsets from the start of the run, so sample 3 of the second 64-sample
    // block is 64 + 3.
    bench.addMIDI(0, 64 + 3, 0x80, 60, 0);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 2u);
    EXPECT_EQ(bench.midiOutput(0)[0].offset, 12);
    EXPECT_EQ(bench.midiOutput(0)[1].offset, 64 + 63) << "a far offset is clamped to the block's last sample";
}

TEST_F(NodletAURenderTest, MidiPacketsAreWalkedMessageByMessage)
{
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    // A program change has one data byte, so its second is 0. System exclusive data is not joined:
    // the start gives one event with the next two bytes, and the end byte another. Data bytes
    // before the first status are skipped. The 0xF8 event picks up the two bytes behind it, yet
    // 0xB1 is still read as a message of its own, with 0 for the byte that is missing.
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<std::array<uint8_t, 3>> events;
    };
    const Case cases[] = {
        {{0x90, 0x3C, 0x64, 0xC0, 0x05}, {{0x90, 0x3C, 0x64}, {0xC0, 0x05, 0}}},
        {{0xF0, 0x7E, 0x00, 0xF7}, {{0xF0, 0x7E, 0x00}, {0xF7, 0, 0}}},
        {{0x3C, 0x64, 0xF8, 0xB1, 0x07}, {{0xF8, 0xB1, 0x07}, {0xB1, 0x07, 0}}},
    };
    for (const Case& c : cases) {
        // Raw storage with room for the packet bytes, aligned so that it can be viewed as a packet
        // list.
        alignas(8) uint8_t storage[512] = {};
        auto* list = reinterpret_cast<PAUMIDIPacketList*>(storage);
        list->numPackets = 1;
        list->packet[0].timeStamp = 12;
        list->packet[0].length = static_cast<uint16_t>(c.bytes.size());
        std::memcpy(list->packet[0].data, c.bytes.data(), c.bytes.size());
        std::vector<MIDIEvent>& out = m.getMIDIOutputEvents(0);
        // A reference to the module's own list, which the callback appends to, so events of the
        // previous case must go first.
        out.clear();
        EXPECT_EQ(NodletAU::midiOutputCallback(&m, nullptr, 0, list), 0);
        ASSERT_EQ(out.size(), c.events.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].status, c.events[i][0]);
            EXPECT_EQ(out[i].data1, c.events[i][1]);
            EXPECT_EQ(out[i].data2, c.events[i][2]);
            EXPECT_EQ(out[i].offset, 12);
        }
    }
    // The list is null here too, so the output index has to be checked before the packets are
    // touched.
    EXPECT_EQ(NodletAU::midiOutputCallback(&m, nullptr, 1, nullptr), -50) << "no such output";
    EXPECT_EQ(NodletAU::midiOutputCallback(nullptr, nullptr, 0, nullptr), -50);
}

TEST_F(NodletAURenderTest, TransportWithoutASourceIsNeutralAndFollowingIsAnnouncedOnce)
{
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    control->askTransport = true;
    bench.runBlocks(2);
    EXPECT_EQ(control->beat, 0.0);
    EXPECT_EQ(control->tempo, 120.0);
    EXPECT_EQ(control->numerator, 4.0f);
    EXPECT_EQ(control->denominator, 4u);
    EXPECT_EQ(control->downbeat, 0.0);
    // Without a source the transport query answers with an error code, while beat and tempo still
    // get usable neutral values.
    EXPECT_EQ(control->transportResult, -10863);
    int commands = 0;
    for (const InstanceEvent& e : bench.pushedEvents())
        commands += e.kind == InstanceEvent::ModuleCommand && std::string(e.text) == "QXN_syncable_state_change";
    // The unit asked in both blocks, but the change is announced once.
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(m.hasFlags(Nodlet::FlagSyncable)) << "not on the processing thread";
    bench.runModuleCommands();
    EXPECT_TRUE(m.hasFlags(Nodlet::FlagSyncable));
}

TEST_F(NodletAURenderTest, SamplesToTheNextBeatFollowTheSignature)
{
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    struct Case {
        double position;
        int32_t numerator, denominator;
        uint32_t samples;
    };
    // At 120 bpm a quarter lasts 22050 samples. From 3.5 half a quarter is left, so 11025; 4.0 is
    // on the beat, so 0. In 6/8 a beat is half a quarter, so from 2.75 the next is 3.0: 0.25 *
    // 22050 = 5512.5, cut to 5512.
    const Case cases[] = {{3.5, 4, 4, 11025}, {4.0, 4, 4, 0}, {2.75, 6, 8, 5512}};
    FixedSyncSource source;
    source.addListener(&m);
    m.setSyncSource(&source);
    for (const Case& c : cases) {
        SyncInfo& info = source.getSourceSyncInfo();
        info.ppqPos = c.position;
        info.tempo = 120.0;
        info.timeSigNumerator = c.numerator;
        info.timeSigDenominator = c.denominator;
        info.barStartPos = 0.0;
        // Passes the edited sync info on to the module, so it has to come after the fields are set
        // and before the callback reads them.
        source.connectListeners();
        // The start values differ from the expected ones, so an output that the callback leaves
        // unwritten fails the check.
        uint32_t samples = 99;
        float numerator = 0;
        uint32_t denominator = 0;
        double downbeat = -1;
        EXPECT_EQ(NodletAU::musicalTimeLocationCallback(&m, &samples, &numerator, &denominator, &downbeat), 0);
        EXPECT_EQ(samples, c.samples) << c.position;
        EXPECT_EQ(numerator, float(c.numerator));
        EXPECT_EQ(downbeat, 0.0);
    }
    // The source is a local and is gone when this case ends, while the module lives on in the
    // fixture, so it must not keep the pointer.
    m.setSyncSource(nullptr);
}

TEST_F(NodletAURenderTest, ANullBufferIsLoggedOnceUntilTheNextStartAndGivesSilence)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    control->nullSecondBuffer = true;
    bench.setInputConstant(1, 1.0);
    bench.runBlocks(3);
    // The line is looked for only after an idle pass, outside the processing of the blocks.
    bench.runIdle();
    auto count = [&] {
        int n = 0;
        for (const auto& line : log.errors())
            n += line.find("Gain Buffer 0.1 is 0") != std::string::npos;
        return n;
    };
    // Three blocks met the null buffer, but one line is logged.
    EXPECT_EQ(count(), 1);
    // The input is a steady 1.0, so 0.0 at the output is real silence and not a signal passed
    // through.
    EXPECT_EQ(bench.output(1).back(), 0.0);
    // Starting again re-arms the message, so the next block brings the total to 2.
    m.start();
    bench.runBlocks(1);
    bench.runIdle();
    EXPECT_EQ(count(), 2);
}

TEST_F(NodletAURenderTest, AnUncabledInputIsToldSilent)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.runBlocks(1);
    EXPECT_GT(control->silentFlagSeen, 0u);
    // A change on pin 0 alone ends the silence flag, although pin 1 of the same bus is not
    // touched.
    m.connectionStateChanged(Nodlet::Inputs, 0, false);
    const uint32_t before = control->silentFlagSeen;
    bench.runBlocks(1);
    EXPECT_EQ(control->silentFlagSeen, before);
}

} // namespace
} // namespace tarvik::test
