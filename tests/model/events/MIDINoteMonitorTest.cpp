#include "model/events/MIDINoteMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

MIDIEvent message(uint8_t status, uint8_t data1, uint8_t data2, float cents = 0.0f)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.cents = cents;
    e.hostTime = 99;
    e.passThrough32 = 5;
    return e;
}

// (note, cents) of each closing event, checking its form on the way.
std::vector<std::pair<int, float>> closed(MIDINoteMonitor& monitor, uint8_t channel, int32_t offset = 17)
{
    std::vector<MIDIEvent> out{message(0xB0, 1, 2)};  // kept: appended after
    monitor.closeNotes(out, offset, channel);
    EXPECT_EQ(out.front().status, 0xB0);
    std::vector<std::pair<int, float>> notes;
    for (size_t i = 1; i < out.size(); ++i) {
        const MIDIEvent& e = out[i];
        EXPECT_EQ(e.status, 0x90 | channel);
        EXPECT_EQ(e.data2, 0);
        EXPECT_EQ(e.data3, 0);
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(e.hostTime, 0u);
        EXPECT_EQ(e.passThrough64, 0u);
        EXPECT_EQ(e.passThrough32, 0u);
        notes.emplace_back(e.data1, e.cents);
    }
    return notes;
}

using Held = std::vector<std::pair<int, float>>;

TEST(MIDINoteMonitor, PairsNoteOnsWithTheirEnds)
{
    MIDINoteMonitor monitor;
    monitor.trackEvent(message(0x90, 60, 100));
    monitor.trackEvent(message(0x90, 60, 90));  // retriggered: still one note
    EXPECT_EQ(closed(monitor, 0), (Held{{60, 0.0f}}));
    EXPECT_EQ(closed(monitor, 0), Held{});

    monitor.trackEvent(message(0x93, 64, 1));
    monitor.trackEvent(message(0x93, 60, 1));
    monitor.trackEvent(message(0x93, 62, 1));
    monitor.trackEvent(message(0x92, 70, 1));
    EXPECT_EQ(closed(monitor, 3), (Held{{60, 0.0f}, {62, 0.0f}, {64, 0.0f}}));
    EXPECT_EQ(closed(monitor, 3), Held{});
    EXPECT_EQ(monitor.heldNotes(2), 1u);

    // Ends: note-off of any velocity, note-on of velocity 0 (masked to 7
    // bits: 0x80 is 0); nothing else touches the lists.
    for (uint8_t key : {1, 2, 3, 4})
        monitor.trackEvent(message(0x95, key, 100));
    monitor.trackEvent(message(0x85, 1, 64));
    monitor.trackEvent(message(0x95, 2, 0));
    monitor.trackEvent(message(0x95, 3, 0x80));
    monitor.trackEvent(message(0xC5, 4, 0));
    monitor.trackEvent(message(0xB5, 4, 0));
    monitor.trackEvent(message(0xA5, 4, 0));
    monitor.trackEvent(message(0x85, 4 + 128, 0));  // key masked: ends 4
    monitor.trackEvent(message(0xA5, 9, 100));      // pressure is no note-on
    EXPECT_EQ(closed(monitor, 5), Held{});
}

TEST(MIDINoteMonitor, CentsAreEachNotesOwn)
{
    MIDINoteMonitor monitor;
    monitor.trackEvent(message(0x90, 60, 100, 25.0f));
    monitor.trackEvent(message(0x90, 60, 100, 0.0f));
    monitor.trackEvent(message(0x90, 60, 100, -10.0f));
    monitor.trackEvent(message(0x80, 60, 0, 0.0f));
    monitor.trackEvent(message(0x80, 60, 0, 12.0f));  // no such note
    EXPECT_EQ(closed(monitor, 0), (Held{{60, -10.0f}, {60, 25.0f}}));

    // A NaN tuning is still one note that can be ended.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    monitor.trackEvent(message(0x90, 61, 100, nan));
    monitor.trackEvent(message(0x90, 61, 100, nan));
    monitor.trackEvent(message(0x90, 61, 100, 1.0f));
    EXPECT_EQ(monitor.heldNotes(0), 2u);
    monitor.trackEvent(message(0x80, 61, 0, nan));
    EXPECT_EQ(closed(monitor, 0), (Held{{61, 1.0f}}));
}

TEST(MIDINoteMonitor, AllNotesOffAndSharedList)
{
    MIDINoteMonitor monitor;
    for (uint8_t channel = 0; channel < 16; ++channel)
        for (uint8_t key = 0; key < 40; ++key)  // past the reserved room
            monitor.trackNote(0x90, key, 1, channel, 0.0f);
    std::vector<MIDIEvent> out;
    for (uint8_t channel = 0; channel < 16; ++channel)
        monitor.closeNotes(out, 3, channel);
    EXPECT_EQ(out.size(), 16u * 40u);
    EXPECT_EQ(out.back().status, 0x9F);
    EXPECT_EQ(out.back().data1, 39);
    out.clear();
    monitor.closeNotes(out, 0, 16);  // no such channel
    monitor.closeNotes(out, 0, 0);
    EXPECT_TRUE(out.empty());

    monitor.trackNote(0x90, 1, 1, 0, 0.0f);
    monitor.trackNote(0x90, 2, 1, 200, 0.0f);  // no such channel: ignored
    monitor.trackNote(0xB0, 3, 1, 0, 0.0f);    // not a note
    monitor.trackNote(0x90, 4, 0, 0, 0.0f);    // velocity 0: nothing held
    EXPECT_EQ(monitor.heldNotes(0), 1u);
    monitor.forgetNotes();
    EXPECT_EQ(closed(monitor, 0), Held{});

    // One list: every channel's notes in list 0, closed as channel 0.
    MIDINoteMonitor shared(1);
    shared.trackEvent(message(0x95, 64, 1));
    shared.trackEvent(message(0x9A, 62, 1));
    shared.trackEvent(message(0x8A, 64, 0));  // another channel ends the same note
    EXPECT_EQ(shared.heldNotes(0), 1u);
    EXPECT_EQ(closed(shared, 1), Held{});
    EXPECT_EQ(closed(shared, 0), (Held{{62, 0.0f}}));
}

} // namespace
} // namespace tarvik
