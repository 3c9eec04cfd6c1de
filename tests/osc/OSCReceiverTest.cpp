/*
 * Hands datagrams straight to the receiver, without a socket, and records which addresses are
 * called and in what order. The fixture hangs five methods, /m0 to /m4, under a root container,
 * and they share one callback that appends to a global list. deliver() copies bytes into a buffer
 * taken from the receiver and passes it back for processing. The tests cover the order of nested
 * bundles, broken input, the limit on large bundles and messages that match no method.
 */
#include "osc/server/OSCAddressSpace.h"
#include "osc/server/OSCReceiver.h"

#include "OSCTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::message;

// Global because the callback is a plain function; SetUp empties it so that tests do not see each
// other's calls.
std::vector<std::string> calls;

void recordAddress(const char* address, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*)
{
    calls.push_back(address);
}

class OSCReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        for (int i = 0; i < 5; ++i)
            OSCAddressSpace::newMethod("m" + std::to_string(i), &root, &recordAddress, nullptr);
        receiver.setRoot(&root);
    }
    void deliver(const std::vector<uint8_t>& datagram)
    {
        // The buffer comes from the receiver's pool and returns there through processDatagram. A
        // null result means the pool is used up and fails the test.
        OSCPacketBuffer* buffer = receiver.takeBuffer();
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer->data, datagram.data(), datagram.size());
        buffer->length = datagram.size();
        receiver.processDatagram(buffer);
    }
    // A bundle of elements (each a message or bundle, already encoded).
    static std::vector<uint8_t> bundle(const std::vector<std::vector<uint8_t>>& elements)
    {
        std::vector<uint8_t> out = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        for (const auto& e : elements) {
            // Element sizes are big-endian: a 12-byte element gets 0, 0, 0, 12 in front.
            const uint32_t n = static_cast<uint32_t>(e.size());
            out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
            out.insert(out.end(), e.begin(), e.end());
        }
        return out;
    }
    OSCContainer root;
    OSCReceiver receiver;
};

TEST_F(OSCReceiverTest, InnerBundlesRunAfterTheMessagesAroundThem)
{
    // The inner bundle stands between /m1 and /m2, yet its messages run after /m2, in their own
    // order.
    deliver(bundle({message("/m1"), bundle({message("/m3"), message("/m4")}), message("/m2")}));
    EXPECT_EQ(calls, (std::vector<std::string>{"/m1", "/m2", "/m3", "/m4"}));
}

TEST_F(OSCReceiverTest, BrokenPartsAreDroppedAndTheRestGoesOn)
{
    // A second element of size 6: only the first is delivered.
    std::vector<uint8_t> broken = bundle({message("/m1")});
    // Twelve bytes are added, so only the element's size is wrong and not the word alignment of
    // the datagram's tail.
    broken.insert(broken.end(), {0, 0, 0, 6, '/', 'm', '2', 0, 0, 0, 0, 0});
    deliver(broken);
    EXPECT_EQ(calls, (std::vector<std::string>{"/m1"}));

    calls.clear();
    // The many repeats also check that a refused datagram gives its buffer back; otherwise
    // takeBuffer could run dry and the good message at the end would not get through.
    for (int i = 0; i < 101; ++i)
        deliver({'/', 'm', '0', 0, 0});  // not a whole number of words
    deliver({'#', 'b', 'u', 'n', 'd', 'l', 'e', 0});  // a bundle shorter than 16 bytes
    deliver(message("/m0"));
    EXPECT_EQ(calls, (std::vector<std::string>{"/m0"}));
}

TEST_F(OSCReceiverTest, ABundleOfTwoHundredFiftyMessagesRunsTheFirstHundredNinetyNine)
{
    // Messages past the 199th are dropped while the earlier ones still run. The second round would
    // come out shorter if items from the first were not returned.
    std::vector<std::vector<uint8_t>> elements(250, message("/m1"));
    deliver(bundle(elements));
    EXPECT_EQ(calls.size(), 199u);
    // Every item and buffer went back to its pool.
    calls.clear();
    deliver(bundle(elements));
    EXPECT_EQ(calls.size(), 199u);
}

TEST_F(OSCReceiverTest, UnmatchedMessagesGoToTheMonitorWhenItIsOn)
{
    // Counted whether anyone monitors or not.
    deliver(message("/nothing"));
    EXPECT_EQ(receiver.nonProcessedCount(), 1u);
    OSCMonitor* monitor = OSCMonitor::instance();
    monitor->setEnabled(true);
    test::RecordingMonitorView view;
    monitor->addView(&view);
    deliver(message("/nothing", {OSCSendArgument::ofInt(3), OSCSendArgument::ofString("x")}));
    monitor->OnIdle(0);
    // The first message was sent before the monitor was on, so it shows in the count but not in
    // this text. Arguments follow the address with a space before each.
    EXPECT_EQ(view.text[OSCMonitorView::NonProcessed], "/nothing 3 x\n");
    EXPECT_EQ(receiver.nonProcessedCount(), 2u);
    // The view is a local object, so the monitor must drop it before it goes out of scope.
    monitor->removeView(&view);
    OSCMonitor::destroy();
}

} // namespace
} // namespace tarvik
