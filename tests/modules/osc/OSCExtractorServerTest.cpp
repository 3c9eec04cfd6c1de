/*
 * Sends OSC messages from a client socket through the running server to extractor modules and
 * waits for the values at their outputs. Each extractor sits on a bench of its own; its address is
 * set as a parameter and registered when the bench runs its module commands. Delivery is
 * asynchronous, so the tests poll with eventually() instead of expecting a result at once.
 * Messages that nobody takes are seen through the server's count of unprocessed ones.
 */
#include "modules/osc/OSCExtractor.h"

#include "model/parameters/ParameterPool.h"
#include "modules/osc/OSCModuleTestSupport.h"
#include "osc/OSCTestSupport.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik {
namespace osc_extractor_server_test {

using namespace osc_module_test;
using test::eventually;
using test::LoopbackSocket;
using test::ModuleBench;

// Extractors on benches behind the real OSC server, fed by a client socket.
class OSCExtractorServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which is known only once the server has bound it;
    // hence the wait.
    void SetUp() override
    {
        writeConfigIntValue(setting::OSC_serverPort, 0);
        server = OSCServer::instance();
        server->start();
        ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    }
    // The benches go first, so that the extractors are destroyed while the server they registered
    // with still exists.
    void TearDown() override
    {
        benches.clear();
        OSCServer::destroy();
        ParameterPool::destroy();
    }
    // Benches are numbered in the order of these calls, and arrives() takes that number.
    OSCExtractor& extractor(const std::string& address)
    {
        benches.push_back(std::make_unique<ModuleBench>(44100, 8));
        OSCExtractor& m = benches.back()->load(new OSCExtractor(1, 0));
        setText(m, OSCExtractorBase::Address, address);
        benches.back()->runModuleCommands();
        return m;
    }
    // The port is asked for at each send, since a restarted server may have bound another one.
    void send(const char* address, float value)
    {
        peer.sendTo(server->getBoundPort(), test::message(address, {OSCSendArgument::ofFloat(value)}));
    }
    // Runs blocks of bench i until its value output shows v.
    bool arrives(size_t i, Sample v)
    {
        // Looking at the last sample is enough because a value holds until the next message. It
        // also means that v must differ from the value already held, or the wait ends without any
        // message.
        return eventually([&] {
            benches[i]->runBlocks(1);
            return benches[i]->output(0).back() == v;
        });
    }
    OSCServer* server = nullptr;
    LoopbackSocket peer;
    std::vector<std::unique_ptr<ModuleBench>> benches;
};

TEST_F(OSCExtractorServerTest, ListensAtItsAddressAndMovesWithIt)
{
    OSCExtractor& m = extractor("a/b");
    EXPECT_EQ(m.listeningAddress(), "/a/b");
    send("/a/b", 0.5f);
    ASSERT_TRUE(arrives(0, 0.5));

    setText(m, OSCExtractorBase::Address, "/x/y");
    benches[0]->runModuleCommands();
    benches[0]->runBlocks(1);
    EXPECT_EQ(benches[0]->output(0).back(), 0) << "a new address starts from 0";
    // The count is read before sending, so that a rise by exactly one belongs to this message.
    const uint64_t unprocessed = server->getNonProcessedCount();
    send("/a/b", 1.0f);
    EXPECT_TRUE(eventually([&] { return server->getNonProcessedCount() == unprocessed + 1; }))
        << "the old address and its containers are gone";
    // A pattern reaches the method but is no value message.
    send("/x/*", 0.75f);
    send("/x/y", 0.25f);
    ASSERT_TRUE(arrives(0, 0.25));
    // The output covers all blocks since the bench was made: one trigger for 0.5 at the first
    // address and one for 0.25 at the second. A third would mean that the pattern or the message
    // to the old address got through.
    size_t triggers = 0;
    for (Sample t : benches[0]->output(1))
        triggers += t == 1;
    EXPECT_EQ(triggers, 2u);
}

TEST_F(OSCExtractorServerTest, AddressSetOverOSCRegistersOnTheGUIThread)
{
    OSCExtractor& m = extractor("a");
    m.oscMessage("/OSC_Extractor/address_set", {intArg(5)});
    // An address that is not a text is dropped at once, without an event for the GUI thread.
    EXPECT_TRUE(benches[0]->pushedEvents().empty());
    m.oscMessage("/OSC_Extractor/address_set", {textArg("q")});
    EXPECT_EQ(m.listeningAddress(), "/a") << "not before the GUI thread's pass";
    benches[0]->runModuleCommands();
    EXPECT_EQ(m.listeningAddress(), "/q");
    send("/q", 2.0f);
    EXPECT_TRUE(arrives(0, 2.0));
}

TEST_F(OSCExtractorServerTest, TwoExtractorsAtOneAddressAndAServerRestart)
{
    extractor("shared");
    extractor("shared");
    OSCExtractor& cleared = extractor("gone");
    setText(cleared, OSCExtractorBase::Address, "");
    benches[2]->runModuleCommands();
    EXPECT_EQ(cleared.listeningAddress(), "");

    // The extractors are not set up again after the restart: their registrations must outlast it,
    // and the cleared address must not come back.
    server->stop();
    server->start();
    ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    send("/shared", 3.0f);
    EXPECT_TRUE(arrives(0, 3.0));
    EXPECT_TRUE(arrives(1, 3.0));
    const uint64_t unprocessed = server->getNonProcessedCount();
    send("/gone", 1.0f);
    EXPECT_TRUE(eventually([&] { return server->getNonProcessedCount() == unprocessed + 1; }));
}

} // namespace osc_extractor_server_test
} // namespace tarvik
