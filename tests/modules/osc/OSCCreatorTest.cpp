/*
 * Renders patches offline with OSC creator modules in them and reads what they send from a
 * loopback socket. SetUp registers that socket as a server of the OSC client, creator() routes a
 * module to it, and a Script module feeds values and triggers through cables. Rendering makes the
 * module send, and received() then collects the messages for one address. Address, route and
 * cables have to be in place before the render. One test needs no render: it calls the module's
 * OSC methods directly and reads its parameters.
 */
#include "modules/osc/OSCCreator.h"
#include "modules/osc/OSCCreator2.h"

#include "model/parameters/ParameterPool.h"
#include "modules/osc/OSCModuleTestSupport.h"
#include "osc/OSCTestSupport.h"
#include "osc/client/OSCClient.h"
#include "platform/preferences/Settings.h"
#include "support/PatchHost.h"
#include "util/StringTools.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {
namespace osc_creator_test {

using namespace osc_module_test;
using test::LoopbackSocket;
using test::PatchHost;

constexpr int32_t kBlock = 64;

class OSCCreatorTest : public ::testing::Test {
protected:
    // The peer socket already has its port here, since it is a member of the fixture. A failed
    // ASSERT in SetUp keeps the test body from running, so no test renders without a registered
    // server.
    void SetUp() override
    {
        writeConfigStringValue(setting::OSC_servers, "");
        writeConfigIntValue(setting::OSC_client, 1);
        client = OSCClient::instance();
        client->startSending();
        ASSERT_TRUE(client->addServer("Peer", "127.0.0.1", peer.port, server, nullptr));
    }
    // The host goes first, so that its modules are destroyed while the client and the parameter
    // pool still exist. Destroying both singletons lets the next test start with new ones.
    void TearDown() override
    {
        host.reset();
        OSCClient::destroy();
        ParameterPool::destroy();
    }
    // The check of the route is an EXPECT because the ASSERT macros return from the function
    // without a value and so do not compile here. The returned reference ends with the host that
    // holds the module.
    template <class T>
    T& creator(T* module, const std::string& address)
    {
        T& m = host->add(module);
        setText(m, OSCCreatorBase::Address, address);
        EXPECT_TRUE(client->addRoute(m.getUID(), server));
        return m;
    }
    // Every message to address that arrived within a short while (the
    // client also reports the routed module's parameter changes).
    std::vector<Received> received(const std::string& address)
    {
        std::vector<Received> all;
        // The wait of 300 ms starts anew after each datagram, so the call returns only after that
        // much silence, or when poll fails. Even an expected empty result therefore costs 300 ms.
        // receive() is called only once poll has reported something.
        for (;;) {
            pollfd p{peer.fd, POLLIN, 0};
            if (poll(&p, 1, 300) <= 0)
                return all;
            Received r;
            EXPECT_TRUE(readBundledMessage(peer.receive(), r));
            if (r.address == address)
                all.push_back(r);
        }
    }
    // Tests that loop over cases replace this host to start each case with an empty patch, while
    // client and peer stay the same.
    std::unique_ptr<PatchHost> host = std::make_unique<PatchHost>(48000, kBlock);
    OSCClient* client = nullptr;
    int32_t server = 0;
    LoopbackSocket peer;
};

// Three values put the trigger at pin 3. Pin 1 gets no cable, so a message carries pins 0 and 2 as
// its arguments 0 and 1.
TEST_F(OSCCreatorTest, ConnectedInputsAtEachTriggerSampleFloatsOrInts)
{
    for (bool forceInt : {false, true}) {
        SCOPED_TRACE(forceInt);
        host = std::make_unique<PatchHost>(48000, kBlock);
        OSCCreator& m = creator(new OSCCreator(3, 0), "synth/freq");
        EXPECT_EQ(m.getTypeId(), "com.tarvik.OSCCreator_3");
        EXPECT_EQ(m.sendAddress(), "/synth/freq");
        PatchHost::setAndTell(m, OSCCreator::ForceInt, forceInt);
        Script& source = host->add(new Script(3));
        source.constant(0, 0.25);
        source.constant(1, -2.7);
        // Three ones in a row must give three messages: the trigger needs no return to 0 in
        // between. The values 0.999 and 2.0 further on must give none.
        for (uint32_t s : {5u, 6u, 7u})
            source.at(2, 1, s, 1.0);
        source.at(2, 1, 20, 0.999);
        source.at(2, 1, 30, 2.0);
        ASSERT_TRUE(host->link(source, 0, m, 0));
        ASSERT_TRUE(host->link(source, 1, m, 2));
        ASSERT_TRUE(host->link(source, 2, m, 3));
        ASSERT_TRUE(host->renderOffline(kBlock * 8));
        const std::vector<Received> messages = received("/synth/freq");
        ASSERT_EQ(messages.size(), 3u) << "one per sample at exactly 1.0";
        for (const Received& r : messages) {
            EXPECT_EQ(r.address, "/synth/freq");
            ASSERT_EQ(r.args.size(), 2u) << "the input without a cable is left out";
            // Forced integers are cut towards zero: 0.25 gives 0 and -2.7 gives -2, where rounding
            // down would give -3.
            if (forceInt) {
                EXPECT_EQ(r.args[0].type, OSCArgument::Int);
                EXPECT_EQ(r.args[0].intValue, 0);
                EXPECT_EQ(r.args[1].intValue, -2);
            } else {
                // Exact comparison works because -2.7 narrowed to float is the same value as the
                // literal -2.7f.
                EXPECT_EQ(r.args[0].floatValue, 0.25f);
                EXPECT_EQ(r.args[1].floatValue, -2.7f);
            }
        }
    }
}

TEST_F(OSCCreatorTest, TypedArgumentsFormatsAndLists)
{
    OSCCreator2& m = creator(new OSCCreator2(6, 0), "/synth/label");
    // Of these six arguments four are sent. The list is trimmed at its ends and counted from 0, so
    // index 1 gives "mid" while 3 lies past the last entry, 2. The fixed text is sent although its
    // input has no cable, and "%n" is refused as a format.
    const struct {
        int type;
        const char* text;
        double input;
        bool cabled;
    } arguments[] = {
        {OSCCreator2::FloatFormat, "gain %.2f dB", 3.14159, true},
        {OSCCreator2::IntFormat, "ch%d", 2.9, true},
        {OSCCreator2::IndexedText, " low;mid;high ", 1.0, true},
        {OSCCreator2::FixedText, "hello", 0.0, false},
        {OSCCreator2::IndexedText, " low;mid;high ", 3.0, true},
        {OSCCreator2::FloatFormat, "%n", 1.0, true},
    };
    Script& source = host->add(new Script(7));
    // Parameters count arguments from 1, pins from 0: argument k reads pin k - 1. The trigger
    // follows the six values at pin 6.
    for (uint32_t k = 1; k <= 6; ++k) {
        const auto& a = arguments[k - 1];
        PatchHost::setAndTell(m, OSCCreator2::typeParamId(k), a.type);
        setText(m, OSCCreator2::valueParamId(k), a.text);
        source.constant(k - 1, a.input);
        if (a.cabled) {
            ASSERT_TRUE(host->link(source, int32_t(k - 1), m, int32_t(k - 1)));
        }
    }
    source.at(6, 0, 3, 1.0);
    ASSERT_TRUE(host->link(source, 6, m, 6));
    ASSERT_TRUE(host->renderOffline(kBlock * 4));
    const std::vector<Received> messages = received("/synth/label");
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].args.size(), 4u) << "an index outside the list and a refused format give nothing";
    // The refused entries leave no gap, so "hello", the fourth argument, is also fourth here. The
    // integer format cuts 2.9 to 2.
    const char* expected[] = {"gain 3.14 dB", "ch2", "mid", "hello"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[0].args[i].type, OSCArgument::String);
        EXPECT_EQ(messages[0].args[i].stringValue, expected[i]);
    }
}

TEST_F(OSCCreatorTest, NothingWithoutCablesWhileMutedOrWithoutAnAddress)
{
    const struct {
        const char* name;
        const char* address;
        bool cabled;
        bool muted;
    } cases[] = {
        {"no cable", "/a", false, false},
        {"muted", "/a", true, true},
        {"empty address", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_unique<PatchHost>(48000, kBlock);
        OSCCreator& m = creator(new OSCCreator(1, 0), c.address);
        Script& source = host->add(new Script(1));
        // Pin 1 is the trigger of a creator with one value, so with the cable in place this
        // constant is a trigger at each rendered sample.
        source.constant(0, 1.0);
        if (c.cabled) {
            ASSERT_TRUE(host->link(source, 0, m, 1));
        }
        if (c.muted)
            m.setProcessingMode(Nodlet::ModeMute, false);
        ASSERT_TRUE(host->renderOffline(kBlock * 2));
        EXPECT_TRUE(received("/a").empty());
    }
}

TEST_F(OSCCreatorTest, ModuleMethodsSetTheAddressAndTheValueTexts)
{
    OSCCreator2& m = host->add(new OSCCreator2(2, 0));
    m.oscMessage("/OSC_Creator/address_set", {intArg(5)});
    EXPECT_EQ(m.sendAddress(), "");
    m.oscMessage("/OSC_Creator/address_set", {textArg("x/y")});
    EXPECT_EQ(m.sendAddress(), "/x/y");
    m.oscMessage("/OSC_Creator/osc_parameter_set", {intArg(2), floatArg(0.5f)});
    std::string half;
    PDoubleToString(half, 0.5, false);
    EXPECT_EQ(m.getParameter(OSCCreator2::valueParamId(2))->getStringValue(), half);
    m.oscMessage("/OSC_Creator/osc_parameter_set", {intArg(1), intArg(-3)});
    EXPECT_EQ(m.getParameter(OSCCreator2::valueParamId(1))->getStringValue(), "-3");
    // Value texts are numbered from 1, so with two of them 0 and 3 are the nearest numbers out of
    // range. Both texts must keep what the calls before gave them.
    for (int k : {0, 3}) {
        m.oscMessage("/OSC_Creator/osc_parameter_set", {intArg(k), textArg("no")});
        EXPECT_EQ(m.getParameter(OSCCreator2::valueParamId(1))->getStringValue(), "-3");
        EXPECT_EQ(m.getParameter(OSCCreator2::valueParamId(2))->getStringValue(), half);
    }
}

#ifdef NODLET_DISCRETE
// The value 3.0 comes in block 0 and is still sent by the trigger in block 2. Of the trigger
// events 0.5, 1.5 and 2.0 only the one whose whole part is 1 counts. Input 1 has a cable but gets
// no event, so it adds no argument.
TEST_F(OSCCreatorTest, DiscreteValuesHoldUntilATriggerEventOfOne)
{
    OSCCreator& m = creator(new OSCCreator(8, 1), "/d");
    EXPECT_EQ(m.getTypeId(), "com.tarvik.discrete.OSCCreator");
    Script& source = host->add(new Script(9, true));
    source.at(0, 0, 2, 3.0);
    source.at(8, 1, 0, 0.5);
    source.at(8, 2, 4, 1.5);
    source.at(8, 2, 9, 2.0);
    ASSERT_TRUE(host->link(source, 0, m, 0));
    ASSERT_TRUE(host->link(source, 1, m, 1));
    ASSERT_TRUE(host->link(source, 8, m, 8));
    ASSERT_TRUE(host->renderOffline(kBlock * 6));
    const std::vector<Received> messages = received("/d");
    ASSERT_EQ(messages.size(), 1u) << "only the trigger of 1.5";
    ASSERT_EQ(messages[0].args.size(), 1u) << "an input that never had an event is left out";
    EXPECT_EQ(messages[0].args[0].floatValue, 3.0f);
}
#endif

} // namespace osc_creator_test
} // namespace tarvik
