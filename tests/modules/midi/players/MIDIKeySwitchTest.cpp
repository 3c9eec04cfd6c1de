#include "modules/midi/players/MIDIKeySwitch.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::midi_key_switch_test {

using Sent = std::vector<std::vector<int>>;

Sent sentBy(const test::ModuleBench& bench)
{
    Sent sent;
    for (const MIDIEvent& e : bench.midiOutput(0))
        sent.push_back({e.offset, e.status, e.data1, e.data2});
    return sent;
}

struct SwitchBench {
    explicit SwitchBench(bool closeNotes, bool closeSustain, bool allNotesOff) : bench(44100, 64)
    {
        keySwitch = &bench.load(new MIDIKeySwitch);
        bench.setParameter(MIDIKeySwitch::CloseNotes, closeNotes);
        bench.setParameter(MIDIKeySwitch::CloseSustain, closeSustain);
        bench.setParameter(MIDIKeySwitch::SendAllNotesOff, allNotesOff);
        bench.setParameter(2, 36); // channel 3 <- note 36
        bench.setParameter(0, 37); // channel 1 <- note 37
    }
    test::ModuleBench bench;
    MIDIKeySwitch* keySwitch;
};

TEST(MIDIKeySwitch, ChoicesNameEveryNoteThenNotUsed)
{
    MIDIKeySwitch keySwitch;
    Parameter* p = keySwitch.getParameter(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "KS Channel  1");
    EXPECT_EQ(keySwitch.getParameter(15)->getName(), "KS Channel 16");
    const std::vector<std::string>& texts = MIDIKeySwitch::choiceTexts();
    ASSERT_EQ(texts.size(), 129u);
    EXPECT_EQ(texts[0], "C0 Note:  0");
    EXPECT_EQ(texts[60], "C5 Note: 60");
    EXPECT_EQ(texts[127], "G10 Note:127");
    EXPECT_EQ(texts[128], "Not Used");
    EXPECT_EQ(p->getGUIKind(), int(Control::Choice));
    EXPECT_EQ(keySwitch.getInstanceName(), "MIDI Key Switch");
}

// Everything leaves on the current channel whatever its input channel;
// key-switch notes (and their note-offs) are swallowed; system messages are
// dropped; a key switch to the channel already current does nothing.
TEST(MIDIKeySwitch, RechannelsAndSwallowsSwitchNotes)
{
    SwitchBench s(false, false, false);
    test::ModuleBench& bench = s.bench;
    bench.addMIDI(0, 1, 0x95, 60, 100);
    bench.addMIDI(0, 2, 0xF8, 0, 0);
    bench.addMIDI(0, 3, 0xF0, 1, 2);
    bench.addMIDI(0, 4, 0xE7, 0, 64);
    bench.addMIDI(0, 5, 0x9F, 37, 90);  // channel 1 is current: swallowed, no switch
    bench.addMIDI(0, 6, 0x9A, 36, 90);  // to channel 3
    bench.addMIDI(0, 7, 0x8A, 36, 0);   // its note-off: swallowed
    bench.addMIDI(0, 8, 0xC0, 5, 0);
    bench.addMIDI(0, 9, 0x90, 36, 0);   // velocity 0 of a switch note: swallowed
    bench.runBlocks(1);
    EXPECT_EQ(sentBy(bench), (Sent{{1, 0x90, 60, 100}, {4, 0xE0, 0, 64}, {8, 0xC2, 5, 0}}));
    EXPECT_EQ(s.keySwitch->currentChannel(), 2);
}

// The messages one switch adds, by option, all at the switch time: note-offs
// of the old channel, the pedal release, the All Notes Off. Without
// closing, a held note's later note-off goes out on the new channel.
TEST(MIDIKeySwitch, SwitchClosesTheOldChannelByOption)
{
    struct Case {
        bool closeNotes, closeSustain, allNotesOff;
        Sent expected;
    };
    const Case cases[] = {
        {true, true, true, {{10, 0x90, 60, 0}, {10, 0xB0, 64, 0}, {10, 0xB0, 123, 0}, {20, 0x82, 60, 0}}},
        {true, false, true, {{10, 0x90, 60, 0}, {10, 0xB0, 123, 0}, {20, 0x82, 60, 0}}},
        {false, true, false, {{10, 0xB0, 64, 0}, {20, 0x82, 60, 0}}},
        {false, false, false, {{20, 0x82, 60, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.closeNotes << c.closeSustain << c.allNotesOff);
        SwitchBench s(c.closeNotes, c.closeSustain, c.allNotesOff);
        test::ModuleBench& bench = s.bench;
        bench.addMIDI(0, 1, 0x93, 60, 100);
        bench.addMIDI(0, 2, 0xB4, 64, 127);
        bench.addMIDI(0, 10, 0x95, 36, 1);
        bench.addMIDI(0, 20, 0x80, 60, 0);
        bench.runBlocks(1);
        Sent sent = sentBy(bench);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], (std::vector<int>{1, 0x90, 60, 100}));
        EXPECT_EQ(sent[1], (std::vector<int>{2, 0xB0, 64, 127}));
        sent.erase(sent.begin(), sent.begin() + 2);
        EXPECT_EQ(sent, c.expected);
    }
}

// A pedal released before the switch sends no release; turning the option
// off forgets the pedal.
TEST(MIDIKeySwitch, PedalReleaseOnlyForAPedalDown)
{
    SwitchBench s(false, true, false);
    test::ModuleBench& bench = s.bench;
    bench.addMIDI(0, 1, 0xB0, 64, 127);
    bench.addMIDI(0, 2, 0xB0, 64, 10);
    bench.addMIDI(0, 3, 0x90, 36, 100);
    bench.addMIDI(0, 4, 0xB0, 64, 127);
    bench.runBlocks(1);
    EXPECT_EQ(sentBy(bench), (Sent{{1, 0xB0, 64, 127}, {2, 0xB0, 64, 10}, {4, 0xB2, 64, 127}}));
    bench.setParameter(MIDIKeySwitch::CloseSustain, 0);
    bench.setParameter(MIDIKeySwitch::CloseSustain, 1);
    bench.clearOutputs();
    bench.addMIDI(0, 64 + 5, 0x90, 37, 100);
    bench.runBlocks(1);
    EXPECT_EQ(sentBy(bench), Sent{});
    EXPECT_EQ(s.keySwitch->currentChannel(), 0);
}

// After a stop the first block sends the All Notes Off of the current
// channel (and its note-offs when closing is on) and drops its input.
TEST(MIDIKeySwitch, RestartClosesTheCurrentChannel)
{
    for (bool closeNotes : {false, true}) {
        SwitchBench s(closeNotes, false, false);
        test::ModuleBench& bench = s.bench;
        bench.addMIDI(0, 1, 0x90, 36, 100);
        bench.addMIDI(0, 2, 0x90, 61, 100);
        bench.runBlocks(1);
        bench.module().stop();
        bench.clearOutputs();
        bench.addMIDI(0, 64 + 3, 0x90, 62, 100);
        bench.runBlocks(2);
        Sent expected{{64, 0xB2, 123, 0}};
        if (closeNotes)
            expected.push_back({64, 0x92, 61, 0});
        EXPECT_EQ(sentBy(bench), expected) << closeNotes;
    }
}

// A note belongs to one channel: choosing it for another moves it there and
// the first channel's parameter shows "Not Used".
TEST(MIDIKeySwitch, NoteMovesBetweenChannels)
{
    test::ModuleBench bench(44100, 64);
    auto& keySwitch = bench.load(new MIDIKeySwitch);
    bench.setParameter(4, 50);
    EXPECT_EQ(keySwitch.channelOfNote(50), 4);
    bench.setParameter(9, 50);
    EXPECT_EQ(keySwitch.channelOfNote(50), 9);
    EXPECT_EQ(bench.parameterInt(4), MIDIKeySwitch::kNotUsed);
    bench.setParameter(9, 51);
    EXPECT_EQ(keySwitch.channelOfNote(50), -1);
    EXPECT_EQ(keySwitch.channelOfNote(51), 9);
    bench.setParameter(9, MIDIKeySwitch::kNotUsed);
    EXPECT_EQ(keySwitch.channelOfNote(51), -1);
}

// Held notes beyond what the note list holds are not sent (so nothing grows
// while processing and every note sent can be closed); note-offs all pass,
// and a switch closes exactly the notes sent.
TEST(MIDIKeySwitch, NoteOnsPastTheHeldListAreDropped)
{
    SwitchBench s(true, false, false);
    test::ModuleBench& bench = s.bench;
    const int held = int(MIDINoteMonitor::kReservedNotes);
    for (int n = 0; n <= held; ++n)
        bench.addMIDI(0, 0, 0x90, uint8_t(40 + n), 100);
    bench.runBlocks(1);
    EXPECT_EQ(bench.midiOutput(0).size(), size_t(held));
    bench.clearOutputs();
    bench.addMIDI(0, 64, 0x80, 40, 0);
    bench.addMIDI(0, 64, 0x80, uint8_t(40 + held), 0);
    bench.addMIDI(0, 65, 0x90, 36, 100);  // to channel 3: closes the rest
    bench.runBlocks(1);
    EXPECT_EQ(bench.midiOutput(0).size(), size_t(2 + held - 1));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace tarvik::midi_key_switch_test
