/*
 * Drives the client singleton against a loopback socket that plays the remote server, and decodes
 * the datagrams that arrive there. A test adds a server, routes a module to it by the module's
 * UID, sends parameters and reads the packets back in order with next(). Settings are written
 * before the first call of OSCClient::instance(), because the client takes its saved servers from
 * them when it starts. Other tests cover the saved server list, the life of routes, and removing a
 * server while another thread is sending.
 */
#include "model/parameters/ParameterPool.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/client/OSCClient.h"
#include "osc/packet/OSCPacket.h"
#include "platform/preferences/Settings.h"

#include "OSCTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::eventually;
using test::OSCTestModule;

// What a test needs from one packet. The time tag stays as its eight raw bytes, so tests can
// compare it byte for byte.
struct Received {
    std::vector<uint8_t> timeTag;
    std::string address;
    std::vector<OSCArgument> args;
};

// One datagram read as the bundle of one message the client sends.
bool readPacket(const std::vector<uint8_t>& packet, Received& out)
{
    // The smallest size let through is the 16-byte bundle header plus one 4-byte element size. The
    // check also keeps the iterators and the subtraction of 16 below within the packet.
    if (packet.size() < 20 || !OSCPacket::isBundle(packet.data(), packet.size()))
        return false;
    // The time tag follows the 8 bytes of "#bundle" and its NUL, and the first element's size
    // field starts at byte 16.
    out.timeTag.assign(packet.begin() + 8, packet.begin() + 16);
    OSCPacket::Elements elements(packet.data() + 16, packet.size() - 16);
    const uint8_t* element = nullptr;
    size_t size = 0;
    if (!elements.next(element, size))
        return false;
    const char* address = nullptr;
    const uint8_t* part = nullptr;
    size_t length = 0;
    if (!OSCPacket::splitMessage(element, size, address, part, length))
        return false;
    out.address = address;
    out.args.clear();
    OSCArgumentReader::readArguments(length, part, out.args);
    return true;
}

class OSCClientTest : public test::PatchFixture {
protected:
    void SetUp() override
    {
        writeConfigStringValue(setting::OSC_servers, "");
        writeConfigIntValue(setting::OSC_client, 1);
    }
    void TearDown() override
    {
        // The modules go first, while the client still exists, since deleting a module also takes
        // away its routes.
        root.reset();
        OSCClient::destroy();
        OSCMonitor::destroy();
    }
    // Takes one datagram, so a parameter that sends two packets needs two calls. A packet that
    // cannot be read marks the test as failed but does not stop it.
    Received next()
    {
        Received r;
        EXPECT_TRUE(readPacket(peer.receive(), r));
        return r;
    }
    // A module "Amp" in group "Synth" routed to a server at the peer.
    OSCTestModule* routedModule(OSCClient* client)
    {
        NodletGroup* synth = makeGroup(root.get(), "Synth");
        OSCTestModule* amp = module(*synth, "Amp");
        // addServer fills in the id that addRoute needs, so the server has to come first.
        int32_t id = 0;
        EXPECT_TRUE(client->addServer("Peer", "127.0.0.1", peer.port, id, nullptr));
        EXPECT_TRUE(client->addRoute(amp->getUID(), id));
        return amp;
    }
    test::LoopbackSocket peer;
};

TEST_F(OSCClientTest, ServersAreSavedWithEscapesAndBadEntriesAreSkippedAlone)
{
    OSCClient* client = OSCClient::instance();
    int32_t id = 0;
    ASSERT_TRUE(client->addServer("New OSC Server", "127.0.0.1", 5000, id, nullptr));
    EXPECT_EQ(id, 1);
    std::string saved;
    readConfigStringValue(setting::OSC_servers, saved);
    EXPECT_EQ(saved, "1;New OSC Server;127.0.0.1;5000;");
    // Port numbers end at 65535, and 0 names no port to send to; neither server is added.
    EXPECT_FALSE(client->addServer("Far", "127.0.0.1", 70000, id, nullptr));
    EXPECT_FALSE(client->addServer("Zero", "127.0.0.1", 0, id, nullptr));

    // The semicolon ends a field and the backslash escapes, so both are escaped inside names.
    // "A;B" is saved as A\;B and "C\D" as C\\D, and parsing has to give back the plain names.
    const std::string text = OSCClient::formatServers({{1, "A;B", "127.0.0.1", 5000}, {2, "C\\D", "localhost", 5001}});
    EXPECT_EQ(text, "1;A\\;B;127.0.0.1;5000;2;C\\\\D;localhost;5001;");
    const auto back = OSCClient::parseServers(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "A;B");
    EXPECT_EQ(back[1].name, "C\\D");

    // Entries 2 and 3 have ports out of range, 4 has an empty name and 6 breaks off after its
    // name. A refused entry must still use up its four fields, or entry 5 would be read from the
    // wrong place.
    const auto loaded = OSCClient::parseServers("1;One;127.0.0.1;5000;2;Two;127.0.0.1;-1;3;Three;127.0.0.1;70000;"
                                                "4;;127.0.0.1;5003;5;Five;127.0.0.1;5005;6;Cut");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, 1);
    EXPECT_EQ(loaded[1].id, 5);
}

TEST_F(OSCClientTest, AStartingClientOpensTheSavedServersAndSkipsUnresolvableOnes)
{
    // The top-level domain "invalid" is reserved and does not resolve, so server 3 cannot be
    // opened while server 7 can.
    writeConfigStringValue(setting::OSC_servers,
                           "3;Bad;no-such-host.invalid;5000;7;Good;127.0.0.1;" + std::to_string(peer.port) + ";");
    OSCClient* client = OSCClient::instance();
    std::vector<int32_t> ids;
    client->getServers(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{7}));
    int32_t id = 0;
    ASSERT_TRUE(client->addServer("Next", "127.0.0.1", 5000, id, nullptr));
    // The new id comes after the loaded 7, although lower numbers are free.
    EXPECT_EQ(id, 8);
}

TEST_F(OSCClientTest, ParametersGoOutAsOneBundlePerRoute)
{
    OSCClient* client = OSCClient::instance();
    OSCTestModule* amp = routedModule(client);
    // With this curve the value goes out in decibels: 0.5 gives 20 * log10(0.5) = -6.0206.
    Parameter* gain = amp->real(0, "Gain", 0.5, 0.0, 1.0, Parameter::CurveAmplitudeCube);
    Parameter* wave = amp->integer(1, "Wave", 2, 0, 2);
    wave->addChoices({"Sine", "Saw", "Square"});

    client->sendParameter(gain);
    Received r = next();
    EXPECT_EQ(r.timeTag, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(r.address, "/Synth/Amp/Gain");
    ASSERT_EQ(r.args.size(), 1u);
    EXPECT_NEAR(r.args[0].floatValue, -6.0206, 1e-3);

    // Zero has no finite decibel value, so the fixed number -9999 is sent for it.
    gain->setValue(0.0);
    client->sendParameter(gain);
    EXPECT_EQ(next().args[0].floatValue, -9999.0f);

    // With normalizing on, full gain arrives as 1; in decibels it would be 0, so the two modes
    // cannot be confused here.
    client->setNormalizeOut(true);
    gain->setValue(1.0);
    client->sendParameter(gain);
    EXPECT_EQ(next().args[0].floatValue, 1.0f);
    client->setNormalizeOut(false);

    // A parameter with choices sends two packets: the index under its own address, then the
    // choice's text under the address with "_str" added. Index 2 is the third choice, "Square".
    client->sendParameter(wave);
    r = next();
    EXPECT_EQ(r.address, "/Synth/Amp/Wave");
    ASSERT_EQ(r.args.size(), 1u);
    EXPECT_EQ(r.args[0].type, OSCArgument::Int);
    EXPECT_EQ(r.args[0].intValue, 2);
    r = next();
    EXPECT_EQ(r.address, "/Synth/Amp/Wave_str");
    EXPECT_EQ(r.args[0].stringValue, "Square");

    // The next change after a rename goes to the new address.
    amp->rename("Amp 2");
    client->sendParameter(gain);
    EXPECT_EQ(next().address, "/Synth/Amp 2/Gain");
}

TEST_F(OSCClientTest, TheAlternateTimeTagMeansImmediately)
{
    // This has to be set before the client is created. The tag then is 0 seconds and fraction 1,
    // the value OSC reserves for "immediately", where the default seen in the test above is eight
    // zero bytes.
    writeConfigIntValue(setting::OSC_alternateTimestamps, 1);
    OSCClient* client = OSCClient::instance();
    OSCTestModule* amp = routedModule(client);
    client->sendParameter(amp->real(0, "Gain", 0.5, 0, 1));
    EXPECT_EQ(next().timeTag, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(OSCClientTest, RoutesFollowServersAndModules)
{
    OSCClient* client = OSCClient::instance();
    NodletGroup* synth = makeGroup(root.get(), "Synth");
    OSCTestModule* amp = module(*synth, "Amp");
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(client->addServer("A", "127.0.0.1", peer.port, a, nullptr));
    ASSERT_TRUE(client->addServer("B", "127.0.0.1", peer.port, b, nullptr));
    EXPECT_TRUE(client->addRoute(amp->getUID(), a));
    // A route that exists already and a route to an unknown server id are both refused with false.
    EXPECT_FALSE(client->addRoute(amp->getUID(), a));
    EXPECT_FALSE(client->addRoute(amp->getUID(), 99));
    EXPECT_TRUE(client->addRoute(amp->getUID(), b));
    // Removing server B takes its route along but leaves the same module's route to A.
    EXPECT_TRUE(client->removeServer(b, nullptr));
    EXPECT_FALSE(client->isRouted(amp->getUID(), b));
    std::vector<std::string> routed;
    client->getRoutedModules(routed, a);
    EXPECT_EQ(routed, (std::vector<std::string>{amp->getUID()}));

    // The UID is copied because the module is deleted on the next line and the check after it
    // still needs the UID.
    const std::string uid = amp->getUID();
    delete synth->removeNodlet(uid, true, false);
    EXPECT_FALSE(client->isRouted(uid, a));
}

TEST_F(OSCClientTest, QueuedPacketsKeepTheirSocketWhenTheServerGoes)
{
    OSCClient* client = OSCClient::instance();
    OSCTestModule* amp = routedModule(client);
    Parameter* gain = amp->real(0, "Gain", 0.5, 0, 1);
    OSCMonitor* monitor = OSCMonitor::instance();
    monitor->setEnabled(true);
    test::RecordingMonitorView view;
    monitor->addView(&view);
    // The 200 sends run while this thread removes the server, so the removal can fall before,
    // between or after them. The number of packets sent is therefore not fixed.
    std::thread sender([&] {
        for (int i = 0; i < 200; ++i)
            client->sendParameter(gain);
    });
    std::vector<int32_t> ids;
    client->getServers(ids);
    client->removeServer(ids.front(), nullptr);
    sender.join();
    client->sendParameter(gain);  // no route any more
    // Sending has ended before OnIdle hands the collected lines to the view, so the text does not
    // change while it is checked.
    client->stopSending();
    monitor->OnIdle(0);
    // Whatever went out before the removal went out whole.
    const std::string& lines = view.text[OSCMonitorView::Outgoing];
    // Checks whole lines, however many there are. If the server went before the first send, the
    // text is empty and the loop does not run.
    for (size_t at = 0; at < lines.size();) {
        const size_t end = lines.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "a line cut short: " << lines.substr(at);
        EXPECT_EQ(lines.substr(at, end - at), "Peer : /Synth/Amp/Gain 0.500000");
        at = end + 1;
    }
    EXPECT_FALSE(client->isRunning());
    monitor->removeView(&view);
}

TEST_F(OSCClientTest, NothingIsSentWhileTheClientIsOff)
{
    writeConfigIntValue(setting::OSC_client, 0);
    OSCClient* client = OSCClient::instance();
    OSCTestModule* amp = routedModule(client);
    // This value is dropped, not kept for later: had it been held until startSending, next() would
    // return "/Synth/Amp/Off" first.
    client->sendParameter(amp->real(0, "Off", 0.5, 0, 1));
    client->startSending();
    client->sendParameter(amp->real(1, "On", 0.5, 0, 1));
    EXPECT_EQ(next().address, "/Synth/Amp/On");
}

} // namespace
} // namespace tarvik
