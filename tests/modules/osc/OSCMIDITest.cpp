/*
 * Tests OSCMIDI in both directions: OSC arguments becoming MIDI events, and MIDI input leaving as
 * OSC messages. The first test calls the static conversion alone, the second feeds messages
 * straight into a module and looks at what its blocks put out, and the third sends through the
 * shared OSCClient to a loopback socket. The last one writes the client's settings before it
 * obtains the client, and destroys the client when it is done.
 */
#include "modules/osc/OSCMIDI.h"

#include "modules/osc/OSCModuleTestSupport.h"
#include "osc/OSCTestSupport.h"
#include "osc/client/OSCClient.h"
#include "platform/preferences/Settings.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace osc_midi_test {

using namespace osc_module_test;
using test::LoopbackSocket;
using test::ModuleBench;

TEST(OSCMIDI, MessagesBecomeEventsOfTheirLowBytes)
{
    const struct {
        const char* name;
        std::vector<OSCArgument> args;
        bool taken;
        MIDIEvent event;
    } cases[] = {
        {"note-off with detune", {intArg(128), intArg(60), intArg(0), floatArg(25.5f)}, true, {128, 60, 0, 0, 0, 0, 25.5f, 0, 0}},
        {"three ints", {intArg(144), intArg(60), intArg(100)}, true, {144, 60, 100, 0, 0, 0, 0.0f, 0, 0}},
        {"low 8 bits", {intArg(300), intArg(-1), intArg(256)}, true, {44, 255, 0, 0, 0, 0, 0.0f, 0, 0}},
        {"a float status is 0", {floatArg(144.0f), intArg(60), intArg(1)}, true, {0, 60, 1, 0, 0, 0, 0.0f, 0, 0}},
        {"an int detune is 0", {intArg(144), intArg(60), intArg(1), intArg(7)}, true, {144, 60, 1, 0, 0, 0, 0.0f, 0, 0}},
        {"two arguments", {intArg(144), intArg(60)}, false, {}},
        {"five arguments", {intArg(144), intArg(60), intArg(1), floatArg(0), intArg(0)}, false, {}},
    };
    // Status and data keep the low 8 bits of their integers: 300 is 0x12C and leaves 0x2C, which
    // is 44, while -1 leaves 255 and 256 leaves 0. In these rows an argument of the wrong type
    // counts as 0 and the message is still taken; a count other than three or four refuses it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIDIEvent e;
        ASSERT_EQ(OSCMIDI::eventOf(c.args, e), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(e.status, c.event.status);
        EXPECT_EQ(e.data1, c.event.data1);
        EXPECT_EQ(e.data2, c.event.data2);
        EXPECT_EQ(e.cents, c.event.cents);
        EXPECT_EQ(e.offset, 0);
        EXPECT_GT(e.hostTime, 0u);
    }
}

TEST(OSCMIDI, ReceivedEventsLeaveAtTheNextProcessedBlock)
{
    ModuleBench bench(44100, 64);
    OSCMIDI& m = bench.load(new OSCMIDI);
    m.oscMessage("/OSC_MIDI/MIDI", {intArg(128), intArg(60), intArg(0), floatArg(25.5f)});
    m.setProcessingMode(Nodlet::ModeMute, false);
    bench.skipBlocks(2);
    m.setProcessingMode(Nodlet::ModeProcess, false);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u) << "kept while muted";
    EXPECT_EQ(bench.midiOutput(0)[0].status, 128);
    EXPECT_EQ(bench.midiOutput(0)[0].cents, 25.5f);
    // The bench counts offsets from its own start, so the two muted blocks of 64 put the first
    // processed frame at 128.
    EXPECT_EQ(bench.midiOutput(0)[0].offset, int32_t(2 * 64)) << "offset 0 of its block";

    m.stop();
    m.oscMessage("/OSC_MIDI/MIDI", {intArg(144), intArg(60), intArg(100)});
    m.start();
    bench.runBlocks(1);
    // The bench keeps the events of earlier blocks, so the 1 is still the note-off from above, and
    // the count after the next run includes it too.
    EXPECT_EQ(bench.midiOutput(0).size(), 1u) << "ignored while stopped";

    // No block runs inside this loop, so nothing drains the queue: it takes kQueueCapacity
    // messages and the last 5 are counted as dropped. The mask keeps the note number within
    // 0..127.
    for (int i = 0; i < int(OSCMIDI::kQueueCapacity) + 5; ++i)
        m.oscMessage("/OSC_MIDI/MIDI", {intArg(144), intArg(i & 127), intArg(1)});
    EXPECT_EQ(m.droppedMessages(), 5u);
    bench.runBlocks(1);
    EXPECT_EQ(bench.midiOutput(0).size(), 1u + OSCMIDI::kEventsPerBlock) << "the rest in later blocks";
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(OSCMIDI, InputEventsLeaveOnceAsMessagesToTheModulesAddress)
{
    writeConfigStringValue(setting::OSC_servers, "");
    writeConfigIntValue(setting::OSC_client, 1);
    LoopbackSocket peer;
    OSCClient* client = OSCClient::instance();
    client->startSending();
    for (bool detune : {true, false}) {
        SCOPED_TRACE(detune);
        ModuleBench bench(44100, 64);
        OSCMIDI& m = bench.load(new OSCMIDI);
        m.setInstanceName("Bridge");
        bench.setParameter(OSCMIDI::SendDetune, detune);
        int32_t id = 0;
        ASSERT_TRUE(client->addServer("Peer", "127.0.0.1", peer.port, id, nullptr));
        // The route is keyed by the module's UID, so each pass, with its new module, has to add
        // its own.
        ASSERT_TRUE(client->addRoute(m.getUID(), id));
        bench.addMIDI(0, 10, 0x90, 60, 100);
        bench.runBlocks(1);
        Received r;
        ASSERT_TRUE(readBundledMessage(peer.receive(), r));
        EXPECT_EQ(r.address, "/Bridge/MIDI");
        ASSERT_EQ(r.args.size(), detune ? 4u : 3u);
        EXPECT_EQ(r.args[0].intValue, 0x90);
        EXPECT_EQ(r.args[1].intValue, 60);
        EXPECT_EQ(r.args[2].intValue, 100);
        if (detune) {
            EXPECT_EQ(r.args[3].type, OSCArgument::Float);
        }
        // Without this the second pass would have two servers on the same port.
        ASSERT_TRUE(client->removeServer(id, nullptr));
    }
    OSCClient::destroy();
}

} // namespace osc_midi_test
} // namespace tarvik
