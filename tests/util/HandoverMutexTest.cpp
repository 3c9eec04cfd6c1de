#include "util/threads/HandoverMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarvik {
namespace {

// A holder that takes the mutex step after step hands it to a thread that
// asked for it at the end of the step under way: the next step begins once
// that thread has had it, however fast the holder takes it again.
TEST(HandoverMutex, TheStepAfterTheOneUnderWayWaitsForTheThreadThatAsked)
{
    HandoverMutex mutex("GraphHandover");
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(mutex.lock());
        std::atomic<bool> had{false};
        std::thread asker([&] {
            HandoverMutex::Asking asking(mutex);
            while (!mutex.tryLock())
                std::this_thread::yield();
            had.store(true);
            mutex.unlock();
        });
        while (!mutex.asked())
            std::this_thread::yield();
        mutex.unlock();
        ASSERT_TRUE(mutex.lock());
        EXPECT_TRUE(had.load()) << "round " << round;
        mutex.unlock();
        asker.join();
        EXPECT_FALSE(mutex.asked());
    }
}

} // namespace
} // namespace tarvik
