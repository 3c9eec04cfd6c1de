#include "util/threads/CallThread.h"

#include "util/threads/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tarvik {
namespace {

// A call that does not return holds the ones after it (they time out, then
// run in order once it returns), and the queue is carried out after its
// owner is gone.
TEST(CallThread, AStuckCallHoldsTheLaterOnesWhichRunInOrderOnceItReturnsEvenWithTheOwnerGone)
{
    auto gate = std::make_shared<Semaphore>("gate", 0, 1);
    auto order = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<Semaphore>("finished", 0, 1);
    auto calls = std::make_unique<CallThread>("test calls");
    EXPECT_FALSE(calls->within<int>(20, [gate, order] {
        gate->acquire();
        return order->exchange(1);
    }));
    EXPECT_FALSE(calls->within<int>(20, [order] { return order->exchange(2); }));
    calls->post([order, finished] {
        if (order->load() == 2)
            order->store(3);
        finished->release();
    });
    calls.reset();
    EXPECT_EQ(order->load(), 0);
    gate->release();
    ASSERT_TRUE(finished->timedAcquire(10000));
    EXPECT_EQ(order->load(), 3);

    CallThread again("test calls");
    EXPECT_EQ(again.within<int>(10000, [] { return 7; }), std::optional<int>(7));
}

} // namespace
} // namespace tarvik
