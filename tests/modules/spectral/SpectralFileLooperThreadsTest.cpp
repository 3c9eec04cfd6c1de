/*
 * Runs blocks on the test thread while a second thread keeps changing the chosen file, then counts
 * the references left.
 */
#include "modules/spectral/PooledAnalyses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik {
namespace spectral_file_looper_threads_test {

using test::Looper;

// Choices from another thread race with processing that adopts them.
TEST(SpectralFileLooper, ChoicesRacingTheProcessingThreadLoseNoReference)
{
    test::HeldPair held;
    MediaPool& media = *held.files.pool;
    const std::string& a = held.a;
    const std::string& b = held.b;
    {
        Looper looper(512, 512, 2);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const char* names[] = {"a.pv", "b.pv", "        None"};
            for (int i = 0; i < 3000; ++i)
                looper.choose(names[i % 3]);
            done = true;
        });
        // The flag is set after the last choice, so blocks keep running while choices may still
        // arrive.
        while (!done)
            looper.bench->run();
        chooser.join();
        // The last choice, None (2999 % 3 = 2), may have missed the loop's final block; this run
        // can adopt it.
        looper.bench->run();
    }
    EXPECT_EQ(media.getRefCount(a), 1);
    EXPECT_EQ(media.getRefCount(b), 1);
}

} // namespace spectral_file_looper_threads_test
} // namespace tarvik
