/*
 * Feeds raw MIDI bytes to a driver and checks what comes out at the other end. The parser tests
 * need no MIDI service: they hand packets to readPackets, then empty the two places it fills, the
 * ring of short messages (takeEntry) and the system exclusive bytes (takeSysex). The service tests
 * go through the fixture's service: ports are set up on it first, createClient then builds the
 * port registry from them, and the tests read back what was registered, sent or received. Ids in
 * those tests count up from the fixture's base in registry order.
 */
#include "devices/midi/MIDIDriver.h"
#include "devices/midi/MIDITestSupport.h"
#include "platform/hosttime/PHostTime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Takes until the ring has nothing left, so a second call sees only messages that came in between.
// The order is the order of arrival.
std::vector<MIDIRingEntry> drain(MIDIDriver& d)
{
    std::vector<MIDIRingEntry> out;
    MIDIRingEntry e;
    while (d.takeEntry(e))
        out.push_back(e);
    return out;
}

// Does a single take with room for kSysexSize bytes, then shrinks the buffer to the count
// returned. Several ended messages come back joined in one vector; an unfinished one stays in the
// driver, and the result is then empty.
std::vector<uint8_t> sysexOf(MIDIDriver& d)
{
    std::vector<uint8_t> out(MIDIDriver::kSysexSize);
    out.resize(d.takeSysex(out.data(), out.size()));
    return out;
}

// Hands over all packets in one readPackets call under one time stamp. The default stamp is not 0
// because the driver replaces 0 with the current time.
void feed(MIDIDriver& d, std::initializer_list<std::vector<uint8_t>> packets, uint64_t timeNs = 1000)
{
    std::vector<PMIDIPacket> list;
    // The packets only point at the bytes, so p has to be a reference: a copy would die at the end
    // of each round and leave the pointer dangling. The braced lists themselves live until the
    // call to feed is over.
    for (const auto& p : packets)
        list.push_back(PMIDIPacket{timeNs, p.data(), p.size()});
    d.readPackets(list.data(), list.size());
}

using DriverBytes = std::vector<uint8_t>;

TEST(MIDIDriverParser, ShortMessagesAndSystemExclusive)
{
    struct Case {
        const char* what;
        std::vector<DriverBytes> packets;
        // Data bytes that never arrived read 0: C0 05 gives C0 05 00 00, and a B0 07 at the end of
        // a packet is still stored, as B0 07 00 00.
        std::vector<DriverBytes> entries;  // status, data1, data2, data3
        // What one take returns, with no mark between messages: a message cut off by F0 is
        // followed directly by the next one.
        DriverBytes sysex;
        // Whether an F0 is still waiting for its end after the last packet.
        bool inProgress;
    };
    const std::vector<Case> cases = {
        {"two notes in one packet", {{0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00}},
         {{0x90, 0x3C, 0x40, 0}, {0x80, 0x3C, 0x00, 0}}, {}, false},
        {"sysex then program change", {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0xC0, 0x05}},
         {{0xC0, 0x05, 0, 0}}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, false},
        {"sysex over three packets", {{0xF0, 0x01}, {0x02, 0x03}, {0x04, 0xF7}}, {}, {0xF0, 1, 2, 3, 4, 0xF7}, false},
        {"F7 first in a packet ends the sysex", {{0xF0, 0x01}, {0xF7, 0x90, 0x40, 0x7F}},
         {{0x90, 0x40, 0x7F, 0}}, {0xF0, 0x01, 0xF7}, false},
        // Held back until it ends (see SysexComesOutWholeOverSeveralTakes).
        {"unfinished sysex keeps going", {{0xB0, 0x07, 0x10, 0xF0, 0x01}}, {{0xB0, 0x07, 0x10, 0}}, {}, true},
        // A status byte other than a real-time one cuts the message off and
        // is read as usual; real-time bytes inside are messages of their own.
        {"note cuts off an unfinished sysex", {{0xF0, 0x7E, 0x01}, {0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x10}},
         {{0x90, 0x3C, 0x64, 0}, {0xB0, 0x07, 0x10, 0}}, {0xF0, 0x7E, 0x01}, false},
        {"status inside the packet that began it", {{0xF0, 0x01, 0x02, 0xC0, 0x05, 0x06}},
         {{0xC0, 0x05, 0x06, 0}}, {0xF0, 0x01, 0x02}, false},
        {"clock between chunks of a dump", {{0xF0, 0x01}, {0xF8, 0x02, 0xF8}, {0x03, 0xFE, 0xF7, 0x80, 0x3C, 0x00}},
         {{0xF8, 0, 0, 0}, {0xF8, 0, 0, 0}, {0xFE, 0, 0, 0}, {0x80, 0x3C, 0x00, 0}}, {0xF0, 1, 2, 3, 0xF7}, false},
        {"real-time inside one packet", {{0x90, 0x40, 0x7F, 0xF0, 0x01, 0xFA, 0x02, 0xF7}},
         {{0x90, 0x40, 0x7F, 0}, {0xFA, 0, 0, 0}}, {0xF0, 0x01, 0x02, 0xF7}, false},
        {"real-time then F7", {{0xF0, 0x01, 0xF8}, {0xF7}}, {{0xF8, 0, 0, 0}}, {0xF0, 0x01, 0xF7}, false},
        {"F0 cuts off the one before", {{0xF0, 0x01}, {0xF0, 0x02, 0xF7}}, {}, {0xF0, 0x01, 0xF0, 0x02, 0xF7}, false},
        {"cut off by a status that stays open", {{0xF0, 0x01, 0xF0, 0x02, 0xB0, 0x07}},
         {{0xB0, 0x07, 0, 0}}, {0xF0, 0x01, 0xF0, 0x02}, false},
        // Data bytes past the fourth and without any status byte are dropped.
        {"running data is bounded", {{0x90, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0x10, 0x20}}, {{0x90, 1, 2, 3}}, {}, false},
        {"empty packet", {{}}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new driver for each case, since an open system exclusive or leftover entries would
        // carry over into the next one.
        MIDIDriver d(true);
        d.setActive(true);
        std::vector<PMIDIPacket> list;
        for (const DriverBytes& p : c.packets)
            list.push_back(PMIDIPacket{777, p.data(), p.size()});
        d.readPackets(list.data(), list.size());
        const auto entries = drain(d);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].status, c.entries[i][0]);
            EXPECT_EQ(entries[i].data1, c.entries[i][1]);
            EXPECT_EQ(entries[i].data2, c.entries[i][2]);
            EXPECT_EQ(entries[i].data3, c.entries[i][3]);
            // Messages later in a packet carry the packet's stamp too, real-time bytes inside a
            // system exclusive included.
            EXPECT_EQ(entries[i].timeNs, 777u);
        }
        // The take comes before the check of sysexInProgress on purpose: for the unfinished case
        // it must return nothing and leave the message open.
        EXPECT_EQ(sysexOf(d), c.sysex);
        EXPECT_EQ(d.sysexInProgress(), c.inProgress);
    }
}

// The F0 arrives while the driver is inactive and the F7 after it was switched on. Only a driver
// that kept track of the open message reads that F7 as its end and the note behind it as one
// entry.
TEST(MIDIDriverParser, InactiveStoresNothingButFollowsSysexAndUnstampedPacketsGetNow)
{
    MIDIDriver d(true);
    feed(d, {{0x90, 0x3C, 0x40, 0xF0, 0x01}});
    EXPECT_TRUE(drain(d).empty());
    EXPECT_TRUE(sysexOf(d).empty());
    EXPECT_TRUE(d.sysexInProgress());

    d.setActive(true);
    const uint64_t before = PHostTimeNanos();
    // Stamp 0 means "now", so the entry's time must lie between the clock read before the call and
    // the one read after it.
    feed(d, {{0xF7, 0x90, 0x3C, 0x40}}, 0);
    const auto entries = drain(d);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_GE(entries[0].timeNs, before);
    EXPECT_LE(entries[0].timeNs, PHostTimeNanos());
}

TEST(MIDIDriverParser, FullRingDropsTheNewestAndCountsThem)
{
    MIDIDriver d(true);
    d.setActive(true);
    // Each note carries its number in 14 bits, the low seven in data1 and the high seven in data2:
    // 131 becomes 3 and 1. That tells which notes survived. The count has to stay above kRingSize
    // - 1 for the ring to overflow.
    for (int i = 0; i < 4100; ++i)
        feed(d, {{0x90, uint8_t(i & 0x7F), uint8_t((i >> 7) & 0x7F)}});
    // One slot of the ring stays unused, so it holds kRingSize - 1 entries.
    EXPECT_EQ(d.takeDropped(), 4100u - (MIDIDriver::kRingSize - 1));
    const auto entries = drain(d);
    ASSERT_EQ(entries.size(), MIDIDriver::kRingSize - 1);
    EXPECT_EQ(entries.front().data1, 0);
    // Numbers start at 0, so the last note kept is kRingSize - 2; had the oldest been dropped
    // instead, this would be 4099.
    EXPECT_EQ(entries.back().data1 | (entries.back().data2 << 7), int(MIDIDriver::kRingSize) - 2);
    // Emptied, the ring takes messages again.
    feed(d, {{0x80, 1, 2}});
    EXPECT_EQ(drain(d).size(), 1u);
    // Reading the count above also reset it.
    EXPECT_EQ(d.takeDropped(), 0u);
}

// A run that does not fit is left out whole instead of being cut to the room left, and the message
// goes on behind the gap: 3 * 20000 bytes plus the two of the end make 60002.
TEST(MIDIDriverParser, SysexDumpKeepsTheRunsThatFit)
{
    MIDIDriver d(true);
    d.setActive(true);
    DriverBytes run(20000, 0x11);
    run.front() = 0xF0;
    feed(d, {run});
    // The following runs must start with a data byte, as another F0 would cut off the message and
    // begin a new one.
    run.front() = 0x11;
    feed(d, {run});
    feed(d, {run});
    feed(d, {run});  // 80000 bytes: the fourth run does not fit
    DriverBytes end{0x22, 0xF7};
    feed(d, {end});
    // Counts the run that was refused, not its 20000 bytes.
    EXPECT_EQ(d.takeSysexOverflows(), 1u);
    const DriverBytes held = sysexOf(d);
    ASSERT_EQ(held.size(), 60002u);
    EXPECT_EQ(held.front(), 0xF0);
    EXPECT_EQ(held.back(), 0xF7);
}

// A take hands out ended messages only: the unfinished one waits for its
// end, unless it fills the take by itself.
TEST(MIDIDriverParser, SysexComesOutWholeOverSeveralTakes)
{
    MIDIDriver d(true);
    d.setActive(true);
    feed(d, {{0xF0, 0x43, 0x10}});
    EXPECT_TRUE(sysexOf(d).empty());
    feed(d, {{0x4C, 0x00}});
    EXPECT_TRUE(sysexOf(d).empty());
    feed(d, {{0x7F, 0xF7, 0xF0, 0x7E}});
    // The F0 7E at the end of the same packet is held back, although it was already in the driver
    // when this take was made.
    EXPECT_EQ(sysexOf(d), (DriverBytes{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x7F, 0xF7}));
    // Cut off by a note, it goes as it came.
    feed(d, {{0x01, 0x90, 0x3C, 0x40}});
    // No F7 is added to a message that was cut off, so a reader can't count on one at the end.
    EXPECT_EQ(sysexOf(d), (DriverBytes{0xF0, 0x7E, 0x01}));

    // One too long for the take moves on in pieces the size of the take.
    feed(d, {{0xF0, 1, 2, 3, 4, 5, 6}});
    // Seven bytes are waiting and the take has room for four, so it fills up and they are handed
    // out unfinished. The three left over (4, 5, 6) do not fill the next take, which therefore
    // returns 0 until the end arrives.
    DriverBytes piece(4);
    EXPECT_EQ(d.takeSysex(piece.data(), piece.size()), 4u);
    EXPECT_EQ(piece, (DriverBytes{0xF0, 1, 2, 3}));
    EXPECT_EQ(d.takeSysex(piece.data(), piece.size()), 0u);
    feed(d, {{7, 0xF7, 0xF0, 0x05}});
    EXPECT_EQ(sysexOf(d), (DriverBytes{4, 5, 6, 7, 0xF7}));
    feed(d, {{0xF7}});
    EXPECT_EQ(sysexOf(d), (DriverBytes{0xF0, 0x05, 0xF7}));
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class MIDIDriverService : public MIDIServiceFixture {};

TEST_F(MIDIDriverService, MessageLengthAndTimeStampOfSentMessages)
{
    const PMIDIEndpoint synth = service.addDestination("Synth");
    MIDIDriver::createClient();
    MIDIDriver out(false, false);
    ASSERT_TRUE(out.openOutput(base));

    struct Case {
        uint8_t first;
        size_t length;
    };
    // The array always has three bytes, so the length sent must follow from the first one alone. A
    // first byte that is no status, 0x40, is sent with all three.
    for (const Case& c : {Case{0xF8, 1}, Case{0xC0, 2}, Case{0xF2, 3}, Case{0x40, 3}, Case{0x93, 3}, Case{0xF3, 2}}) {
        service.clearSent();
        const uint8_t message[3] = {c.first, 0x01, 0x02};
        out.sendMessage(message, 0, 5000000, 1.0 / 512, 512.0 / 48000);
        const auto sent = service.sentTo(synth);
        ASSERT_EQ(sent.size(), 1u) << int(c.first);
        EXPECT_EQ(sent[0].bytes.size(), c.length) << int(c.first);
        EXPECT_EQ(sent[0].timeNs, 5000000u);
    }
    service.clearSent();
    const uint8_t note[3] = {0x90, 0x40, 0x7F};
    // The offset is scaled to a part of the block and then to seconds: 511 * (1/512) * (512/48000)
    // s is about 10.65 ms, so the stamp is 5000000 + 10645833 ns.
    out.sendMessage(note, 511, 5000000, 1.0 / 512, 512.0 / 48000);
    EXPECT_EQ(service.sentTo(synth).at(0).timeNs, 5000000u + uint64_t(511.0 / 48000 * 1e9));

    // A run is cut into its messages; a stray data byte starts none.
    service.clearSent();
    const DriverBytes run{0x05, 0xF0, 0x01, 0xF7, 0xC1, 0x02, 0xF8};
    out.sendBytes(run.data(), run.size());
    const auto sent = service.sentTo(synth);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, (DriverBytes{0xF0, 0x01, 0xF7}));
    EXPECT_EQ(sent[1].bytes, (DriverBytes{0xC1, 0x02}));
    EXPECT_EQ(sent[2].bytes, (DriverBytes{0xF8}));

    // A system exclusive that was cut off on the way in ends where the
    // next message starts.
    service.clearSent();
    // Splits into F0 7E 01, F0 02 F7, F0 03 and 90 3C 40. This is the form takeSysex hands out,
    // joined and without an F7 for what was cut off, so such bytes can be passed on as they are.
    const DriverBytes cut{0xF0, 0x7E, 0x01, 0xF0, 0x02, 0xF7, 0xF0, 0x03, 0x90, 0x3C, 0x40};
    out.sendBytes(cut.data(), cut.size());
    std::vector<DriverBytes> messages;
    for (const auto& s : service.sentTo(synth))
        messages.push_back(s.bytes);
    EXPECT_EQ(messages,
              (std::vector<DriverBytes>{{0xF0, 0x7E, 0x01}, {0xF0, 0x02, 0xF7}, {0xF0, 0x03}, {0x90, 0x3C, 0x40}}));
}

TEST_F(MIDIDriverService, RegistryOrderNamesAndUniqueIdsOfVirtualPorts)
{
    service.addSource("Keys");
    service.addDestination("Synth", "Maker", "Model 1");
    service.addBrokenDestination();
    service.pump();
    virtualPorts(4);
    LogCapture log;
    MIDIDriver::createClient();
    EXPECT_TRUE(log.contains("using MIDI Client name: Nodlet"));
    EXPECT_TRUE(log.contains("Detected non-working MIDI Destination"));

    const auto ports = MIDIDriver::portInfos();
    // Three ports of the service plus four virtual pairs. The broken destination is listed as well
    // and takes up an id.
    ASSERT_EQ(ports.size(), 11u);
    // Destinations, sources, virtual destinations, virtual sources.
    EXPECT_EQ(ports[0].name, "Synth Maker Model 1");
    EXPECT_EQ(ports[0].isOutput, 1);
    EXPECT_EQ(ports[1].name, "Non working");
    EXPECT_FALSE(ports[1].working);
    EXPECT_EQ(ports[2].name, "Keys");
    EXPECT_EQ(ports[2].isInput, 1);
    EXPECT_EQ(ports[3].name, "Nodlet  1");
    EXPECT_EQ(ports[3].interfaceName, "virtual");
    // A virtual destination is an input here, because others send to it and the driver receives.
    EXPECT_EQ(ports[3].isInput, 1);
    EXPECT_EQ(ports[10].name, "Nodlet  4");
    EXPECT_EQ(ports[10].isOutput, 1);

    const int32_t idBase = MIDIDriver::kDefaultUniqueIdBase;
    EXPECT_EQ(idBase, 0x4E4F444C);
    for (int k = 0; k < 8; ++k) {
        PMIDIEndpointProperties p;
        // The virtual ports follow the three of the service, hence base + 3. The unique ids run on
        // from the four destinations (k 0 to 3) to the four sources (k 4 to 7).
        ASSERT_TRUE(service.properties(MIDIDriver::virtualDriver(base + 3 + k)->getVirtualEndpoint(), p));
        EXPECT_EQ(p.uniqueId, idBase + k) << k;
    }
    // The service reports our own ports as new: they are not listed twice.
    EXPECT_EQ(service.pump(), 8u);
    EXPECT_EQ(MIDIDriver::portInfos().size(), 11u);
    // The repeated reports used up no ids either.
    EXPECT_EQ(MIDIDriver::nextId(), base + 11);
}

TEST_F(MIDIDriverService, StartUpEndsWhenTheServiceRefusesEveryIdOrIsMissing)
{
    service.refuseUniqueIds = true;
    virtualPorts(2);
    {
        LogCapture log;
        MIDIDriver::createClient();
        EXPECT_TRUE(log.contains("Unable to give the virtual MIDI port a unique id"));
        // Both pairs are still registered without their unique ids; the refusal is only logged,
        // and createClient must return rather than keep trying.
        EXPECT_EQ(MIDIDriver::portInfos().size(), 4u);
    }
    // Clears the first start-up, so that the next createClient opens the service again and meets
    // failOpen.
    MIDIDriver::teardown();
    service.failOpen = true;
    LogCapture log;
    MIDIDriver::createClient();
    EXPECT_TRUE(log.contains("unable to create MIDIClient!!!"));
    EXPECT_TRUE(MIDIDriver::portInfos().empty());
}

TEST_F(MIDIDriverService, VirtualDestinationReceivesWhatOthersSend)
{
    virtualPorts(1);
    MIDIDriver::createClient();
    // With no other ports on the service, the virtual destination has the first id and its source
    // the next.
    MIDIDriver* in = MIDIDriver::virtualDriver(base);
    ASSERT_NE(in, nullptr);
    // An inactive driver would not store the message delivered below.
    in->setActive(true);
    service.deliver(service.findOwn("Nodlet  1"), bytesOf({0xB0, 0x07, 0x64}), 42);
    MIDIRingEntry e;
    ASSERT_TRUE(in->takeEntry(e));
    EXPECT_EQ(e.status, 0xB0);
    EXPECT_EQ(e.timeNs, 42u);
    // Sending out of the virtual source reaches its listeners.
    MIDIDriver* out = MIDIDriver::virtualDriver(base + 1);
    const uint8_t clock[3] = {0xF8, 0, 0};
    out->sendMessage(clock, 0, 7, 1.0 / 64, 0.001);
    EXPECT_EQ(service.sentTo(out->getVirtualEndpoint()).size(), 1u);
}

} // namespace
} // namespace tarvik::test
