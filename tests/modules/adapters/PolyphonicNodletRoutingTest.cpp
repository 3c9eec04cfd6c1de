#include "modules/adapters/PolyphonicNodlet.h"

#include "modules/adapters/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace {

using Routing = VoiceFixture;
constexpr int32_t I = VoiceState::Idle;
constexpr int32_t H = VoiceState::Held;
constexpr int32_t R = VoiceState::Released;

TEST_F(Routing, PolyphonyOneWithoutRetriggerStealsIntoTheSpareVoice)
{
    auto adapter = makeAdapter(1);
    ASSERT_EQ(adapter->getVoiceCount(), 2u);
    // The default protection ("lowest") would keep the only held note.
    adapter->setNoteProtection(PolyphonicNodlet::ProtectNone);
    block(*adapter, {on(60)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{I, H}));
    block(*adapter, {on(64, 100, 10)});
    // Voice 1 gets a note-off built from the new note-on and keeps sounding.
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{H, R}));
    EXPECT_EQ(notesOf(*adapter), (std::vector<int32_t>{64, 60}));
    const std::vector<MIDIEvent>& stolen = adapter->getVoiceStates()[1].midi[0];
    ASSERT_EQ(stolen.size(), 1u);
    EXPECT_EQ(stolen[0].status, 0x80);
    EXPECT_EQ(stolen[0].data1, 60);
    EXPECT_EQ(stolen[0].offset, 10);

    // The same note and cents retakes its voice; other cents are another note.
    block(*adapter, {on(60)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{H, H}));
    block(*adapter, {on(60, 100, 0, 50.0f)});
    EXPECT_EQ(notesOf(*adapter), (std::vector<int32_t>{64, 60}));
    block(*adapter, {off(60, 0, 50.0f), off(64)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{R, H}));
}

TEST_F(Routing, ProtectionAndStealingPriorityChooseTheVoiceThatReleases)
{
    // Three held notes on voices 3, 2, 1 (the free stack pops its back);
    // the fourth note finds one free voice left and steals.
    struct Held {
        int note;
        int velocity;
        int32_t offset;
    };
    struct Case {
        const char* name;
        int32_t protection;
        int32_t priority;
        std::vector<Held> held;
        int newNote;
        int stolenNote;  // -1: the new note is dropped
    };
    using P = PolyphonicNodlet;
    const std::vector<Held> spread = {{60, 90, 0}, {48, 30, 5}, {72, 60, 9}};
    const std::vector<Held> loud = {{60, 127, 0}, {48, 127, 5}, {72, 127, 9}};
    const std::vector<Held> sameFrequency = {{60, 90, 0}, {60, 80, 0}, {72, 60, 0}};
    const Case cases[] = {
        {"all drops", P::ProtectAll, P::StealArbitrary, spread, 50, -1},
        {"arbitrary takes the first", P::ProtectNone, P::StealArbitrary, spread, 50, 72},
        {"lowest protected", P::ProtectLowest, P::StealQuietest, spread, 50, 72},
        {"highest protected", P::ProtectHighest, P::StealQuietest, spread, 50, 48},
        {"quietest", P::ProtectNone, P::StealQuietest, spread, 50, 48},
        {"quietest at 127 still steals", P::ProtectNone, P::StealQuietest, loud, 50, 72},
        {"closest", P::ProtectNone, P::StealClosest, spread, 50, 48},
        {"oldest in this block", P::ProtectNone, P::StealOldest, spread, 50, 60},
        {"newest", P::ProtectNone, P::StealNewest, spread, 50, 72},
        {"unknown priority drops", P::ProtectNone, 7, spread, 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = makeAdapter(3);
        adapter->setNoteProtection(c.protection);
        adapter->setStealingPriority(c.priority);
        std::vector<MIDIEvent> events;
        for (const Held& h : c.held)
            events.push_back(on(h.note, h.velocity, h.offset));
        events.push_back(on(c.newNote, 100, 20));
        block(*adapter, events);
        const std::vector<int32_t> notes = notesOf(*adapter);
        const std::vector<int32_t> states = statesOf(*adapter);
        if (c.stolenNote < 0) {
            EXPECT_EQ(states, (std::vector<int32_t>{I, H, H, H}));
            continue;
        }
        EXPECT_EQ(notes[0], c.newNote);
        EXPECT_EQ(states[0], H);
        int released = 0;
        for (size_t d = 1; d < 4; ++d)
            if (states[d] == R) {
                ++released;
                EXPECT_EQ(notes[d], c.stolenNote);
            }
        EXPECT_EQ(released, 1);
    }
    // Of two candidates with the same frequency the first (lower index) is
    // protected by "lowest".
    // Note 60 with 0.00001 cents is another note of the same frequency.
    auto adapter = makeAdapter(3);
    adapter->setNoteProtection(P::ProtectLowest);
    adapter->setStealingPriority(P::StealArbitrary);
    block(*adapter, {on(72), on(60), on(60, 80, 0, 0.00001f)});
    ASSERT_EQ(adapter->getVoiceStates()[1].frequency, adapter->getVoiceStates()[2].frequency);
    block(*adapter, {on(50)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{H, H, R, H}));
}

TEST_F(Routing, ChannelMessagesReachTheSoundingVoices)
{
    auto adapter = makeAdapter(4);
    // Stored while nothing sounds; each voice gets them just before its
    // note-on, at the note-on's offset.
    block(*adapter, {event(0xE3, 0, 64, 2), event(0xC3, 5, 0, 3)});
    block(*adapter, {on(60, 100, 7), on(62, 100, 9)});
    for (size_t d : {4u, 3u}) {
        const std::vector<MIDIEvent>& got = adapter->getVoiceStates()[d].midi[0];
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].status, 0xE3);
        EXPECT_EQ(got[1].status, 0xC3);
        EXPECT_EQ(got[2].status, 0x90);
        EXPECT_EQ(got[0].offset, got[2].offset);
        EXPECT_EQ(got[1].offset, got[2].offset);
    }
    // Polyphonic aftertouch only to the voice of its note, on any channel.
    block(*adapter, {event(0xA7, 62, 30, 0), event(0xB0, 1, 10, 0)});
    EXPECT_EQ(adapter->getVoiceStates()[3].midi[0].size(), 2u);
    EXPECT_EQ(adapter->getVoiceStates()[4].midi[0].size(), 1u);
    EXPECT_TRUE(adapter->getVoiceStates()[0].midi[0].empty());
    // All Notes Off releases every held voice.
    block(*adapter, {event(0xB0, 123, 0, 0)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{I, I, I, R, R}));
    // A note-off without a sounding voice is dropped.
    block(*adapter, {off(40)});
    EXPECT_TRUE(adapter->getVoiceStates()[0].midi[0].empty());
}

TEST_F(Routing, RetriggerPlaysEveryNoteOnVoiceZeroAndNeverRunsVoiceOne)
{
    auto adapter = makeAdapter(1);
    adapter->setRetrigger(true);
    const uint64_t before = NoteVoice::processed().load();
    block(*adapter, {on(60)});
    block(*adapter, {on(64, 90, 3), off(60, 5)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{R, I}));
    EXPECT_EQ(adapter->getVoiceStates()[0].midi[0].size(), 2u);
    EXPECT_EQ(NoteVoice::processed().load() - before, 2u);
    // Voice 0 falls idle once silent and sits on the free stack once.
    block(*adapter, {off(64)});
    for (int i = 0; i < 4; ++i)
        block(*adapter);
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{I, I}));
    adapter->setRetrigger(false);
    adapter->setNoteProtection(PolyphonicNodlet::ProtectNone);
    block(*adapter, {on(60), on(62)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{R, H}));
    EXPECT_EQ(notesOf(*adapter), (std::vector<int32_t>{60, 62}));
}

TEST_F(Routing, SilentVoicesIdleAndCostNothing)
{
    auto adapter = makeAdapter(8);
    std::vector<MIDIEvent> chord;
    for (int n = 0; n < 8; ++n)
        chord.push_back(on(60 + n, 100, n));
    block(*adapter, chord);
    uint64_t before = NoteVoice::processed().load();
    block(*adapter);
    EXPECT_EQ(NoteVoice::processed().load() - before, 8u);

    std::vector<MIDIEvent> offs;
    for (int n = 0; n < 8; ++n)
        offs.push_back(off(60 + n, 10));
    block(*adapter, offs);
    // The release lasts 100 samples: two more blocks until every activity
    // output ends a block at 0.
    block(*adapter);
    block(*adapter);
    EXPECT_EQ(statesOf(*adapter), std::vector<int32_t>(9, I));
    before = NoteVoice::processed().load();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(block(*adapter), std::vector<Sample>(dsp.bufferSize, Sample(0)));
    EXPECT_EQ(NoteVoice::processed().load(), before);

    // A held voice never idles, however silent: velocity 1 at level 0.
    adapter->getParameter(0)->setValue(0.0);
    block(*adapter, {on(70, 1)});
    for (int i = 0; i < 3; ++i)
        block(*adapter);
    EXPECT_EQ(statesOf(*adapter)[8], H);
}

TEST_F(Routing, AChordSumsExactlyAsItsNotesRenderedAlone)
{
    // Note j starts at offset 5j and arrives j-th, so it plays on voice
    // 8 - j: the voices run in the reverse order of their notes' offsets.
    const int notes[8] = {48, 52, 55, 59, 62, 65, 69, 72};
    for (uint32_t k = 0; k < dsp.bufferSize; ++k)
        input[k] = Sample(0.001 * k);
    auto events = [&](int only, int blockIndex) {
        std::vector<MIDIEvent> out;
        for (int j = 0; j < 8; ++j) {
            if (only >= 0 && j != only)
                continue;
            if (blockIndex == 0)
                out.push_back(on(notes[j], 40 + 10 * j, 5 * j));
            if (blockIndex == 6 && j % 2 == 0)
                out.push_back(off(notes[j], 3 * j));
        }
        return out;
    };
    const int blocks = 10;
    auto render = [&](int only, std::vector<std::vector<MIDIEvent>>* midi) {
        auto adapter = makeAdapter(8);
        std::vector<Sample> out;
        stamp = 0;
        for (int b = 0; b < blocks; ++b) {
            std::vector<Sample> got = block(*adapter, events(only, b));
            out.insert(out.end(), got.begin(), got.end());
            if (midi)
                midi->push_back(adapter->getMIDIOutputEvents(0));
        }
        return out;
    };
    std::vector<std::vector<MIDIEvent>> merged;
    const std::vector<Sample> chord = render(-1, &merged);
    std::vector<Sample> expected(chord.size(), Sample(0));
    for (int j = 7; j >= 0; --j) {
        const std::vector<Sample> alone = render(j, nullptr);
        for (size_t k = 0; k < expected.size(); ++k)
            expected[k] += alone[k];
    }
    EXPECT_EQ(chord, expected);
    EXPECT_NE(chord[40], Sample(0));

    ASSERT_EQ(merged[0].size(), 8u);
    for (size_t i = 0; i < merged[0].size(); ++i) {
        EXPECT_EQ(merged[0][i].offset, static_cast<int32_t>(5 * i));
        EXPECT_EQ(merged[0][i].data1, notes[i]);
    }
    ASSERT_EQ(merged[6].size(), 4u);
    for (size_t i = 1; i < merged[6].size(); ++i)
        EXPECT_LE(merged[6][i - 1].offset, merged[6][i].offset);
}

TEST_F(Routing, PolyphonyZeroHasOneVoiceThatNeverPlays)
{
    auto adapter = makeAdapter(0);
    ASSERT_EQ(adapter->getVoiceCount(), 1u);
    block(*adapter, {on(60), on(62)});
    EXPECT_EQ(statesOf(*adapter), (std::vector<int32_t>{I}));
}

TEST_F(Routing, BeforeInitNothingIsDone)
{
    PolyphonicNodlet adapter(&context, makeVoiceGroup(), 2);
    EXPECT_TRUE(adapter.getVoiceStates().empty());
    adapter.process();
}

} // namespace
} // namespace tarvik::test
