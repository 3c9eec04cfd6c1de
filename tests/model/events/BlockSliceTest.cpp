#include "model/events/BlockSlice.h"
#include "model/events/EventOverflow.h"
#include "model/events/MIDIActivityFlags.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvik;
using tarvik::test::LogCapture;

namespace {

MIDIEvent note(int32_t offset, uint8_t status = 0x90)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = 60;
    e.data2 = 100;
    e.offset = offset;
    e.passThrough32 = 7;
    return e;
}

// "R<n>" for a run, "E@<pos>" for an event.
template <typename Entry>
std::string describe(const std::vector<Entry>& timeline)
{
    std::string s;
    for (const Entry& e : timeline) {
        if (!s.empty())
            s += ' ';
        if (e.kind == BlockSlice::Run)
            s += "R" + std::to_string(e.runLength);
        else
            s += "E@" + std::to_string(e.event.offset);
    }
    return s;
}

} // namespace

TEST(BlockSlice, MIDITimelines)
{
    struct Case {
        const char* what;
        std::vector<int32_t> offsets;
        int32_t blockLength;
        int32_t granularity;
        const char* expected;
    };
    const Case cases[] = {
        {"no events", {}, 512, 1, "R512"},
        {"empty block", {}, 0, 1, "R0"},
        {"huge block", {}, 2000000000, 1, "R999999999 R999999999 R2"},
        {"events at 0 and 100", {0, 100}, 256, 1, "E@0 R100 E@100 R156"},
        {"granularity 4", {7, 7}, 256, 4, "R4 E@4 E@4 R252"},
        {"granularity 2", {7}, 16, 2, "R6 E@6 R10"},
        {"granularity 3", {7}, 16, 3, "R6 E@6 R10"},
        {"event at the end", {256}, 256, 1, "R256 E@256"},
    };
    std::vector<BlockSlice> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MIDIEvent> events;
        for (int32_t o : c.offsets)
            events.push_back(note(o));
        sliceBlockByMIDIEvents(events, out, c.blockLength, c.granularity);
        EXPECT_EQ(describe(out), c.expected);
    }
}

TEST(BlockSlice, EventEntriesCopyTheEventAndRunsAreZero)
{
    std::vector<BlockSlice> out;
    sliceBlockByMIDIEvents({note(5, 0x91)}, out, 16, 4);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].event.status, 0x91);
    EXPECT_EQ(out[1].event.passThrough32, 7u);
    EXPECT_EQ(out[1].event.offset, 4);
    EXPECT_EQ(out[1].runLength, 0);
    EXPECT_EQ(out[0].event.status, 0);
    EXPECT_EQ(out[0].event.passThrough32, 0u);
}

TEST(BlockSlice, BadlySortedListsLogAndKeepWhatWasBuilt)
{
    std::vector<BlockSlice> out;
    {
        LogCapture log;
        sliceBlockByMIDIEvents({note(300)}, out, 256, 1);
        EXPECT_EQ(describe(out), "R300 E@300");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Log::Level::Error);
        EXPECT_EQ(log.lines()[0].text, "badly sorted MIDI Events case #2 bs 256 at 300");
    }
    {
        LogCapture log;
        sliceBlockByMIDIEvents({note(20), note(10)}, out, 256, 1);
        EXPECT_EQ(describe(out), "R20 E@20");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, "badly sorted MIDI Events case #1 from 20 to 10");
    }
}

// A block with more events than its list has room for: the list never
// grows, the events past its room are dropped and counted, and the count
// becomes one log line when the idle pass reports it.
TEST(BlockSlice, EventsPastTheListsRoomAreDroppedCountedAndReported)
{
    EventOverflow::take();
    std::vector<MIDIEvent> events;
    for (int32_t k = 0; k < 300; ++k)
        events.push_back(note(k));
    std::vector<BlockSlice> out;
    out.reserve(kSliceListCapacity);
    const BlockSlice* room = out.data();
    sliceBlockByMIDIEvents(events, out, 512, 1);
    EXPECT_EQ(out.data(), room) << "the list grew";
    ASSERT_LE(out.size(), kSliceListCapacity);
    EXPECT_EQ(out.back().kind, BlockSlice::Run);
    int32_t length = 0;
    size_t kept = 0;
    for (const BlockSlice& e : out) {
        length += e.runLength;
        kept += e.kind == BlockSlice::Event;
    }
    EXPECT_EQ(length, 512) << "the block is whole";

    std::vector<MIDIEvent> lane;
    lane.reserve(kEventListCapacity);
    appendBounded(lane, events.data(), events.size());
    EXPECT_EQ(lane.size(), kEventListCapacity);

    const uint64_t dropped = (events.size() - kept) + (events.size() - kEventListCapacity);
    LogCapture log;
    EventOverflow::report();
    EXPECT_TRUE(log.has(std::to_string(dropped) + " events did not fit into their lists and were dropped"));
    EventOverflow::report();
    EXPECT_EQ(log.lines().size(), 1u) << "reported once";
}

#ifdef NODLET_DISCRETE
TEST(BlockSlice, DiscreteTimelines)
{
    auto ev = [](uint32_t offset, double value) {
        DiscreteEvent e;
        e.offset = offset;
        e.value = value;
        return e;
    };
    std::vector<DiscreteTimelineEntry> out;
    sliceBlockByDiscreteEvents({ev(0, 1.0), ev(100, 2.0)}, out, 256);
    EXPECT_EQ(describe(out), "E@0 R100 E@100 R156");
    EXPECT_EQ(out[1].event.kind, DiscreteEvent::kNoEvent);
    EXPECT_EQ(out[2].event.value, 2.0);

    LogCapture log;
    sliceBlockByDiscreteEvents({ev(20, 0), ev(10, 0)}, out, 256);
    EXPECT_EQ(describe(out), "R20 E@20");
    sliceBlockByDiscreteEvents({ev(300, 0)}, out, 256);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "badly sorted Discrete Events case #1 from 20 to 10");
    EXPECT_EQ(log.lines()[1].text, "badly sorted Discrete Events case #2 bs 256 at 300");
}
#endif

TEST(MIDIActivityFlags, MarksChannelsAndClearsOnFetch)
{
    MIDIActivityFlags flags;
    bool out[16];
    std::fill(std::begin(out), std::end(out), true);
    EXPECT_FALSE(flags.fetchAndClear(out));
    EXPECT_TRUE(out[0]);  // untouched

    flags.mark(nullptr, nullptr);
    ASSERT_TRUE(flags.fetchAndClear(out));
    for (bool b : out)
        EXPECT_FALSE(b);

    std::vector<MIDIEvent> events = {note(0, 0x9F), note(0, 0xF0), note(0, 0xF8), note(0, 0x42),
                                     note(0, 0xB3)};
    flags.mark(events);
    ASSERT_TRUE(flags.fetchAndClear(out));
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(out[ch], ch == 0 || ch == 3 || ch == 15) << ch;
    EXPECT_FALSE(flags.fetchAndClear(out));
}
