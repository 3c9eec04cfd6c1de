#include "modules/spectral/PooledAnalyses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik {
namespace spectral_file_looper_threads_test {

using test::Looper;
using test::Pool;

// Choices from another thread race with processing that adopts them.
TEST(SpectralFileLooper, ChoicesRacingTheProcessingThreadLoseNoReference)
{
    Pool pool;
    MediaPool& media = *pool.files.pool;
    const std::string a = pool.files.folder / "a.pv", b = pool.files.folder / "b.pv";
    Looper::pool(pool.files, "a.pv", 512, 2);
    Looper::pool(pool.files, "b.pv", 512, 2);
    ASSERT_TRUE(media.addRef(a) && media.addRef(b));
    {
        Looper looper(512, 512, 2);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const char* names[] = {"a.pv", "b.pv", "        None"};
            for (int i = 0; i < 3000; ++i)
                looper.choose(names[i % 3]);
            done = true;
        });
        while (!done)
            looper.bench->run();
        chooser.join();
        looper.bench->run();
    }
    EXPECT_EQ(media.getRefCount(a), 1);
    EXPECT_EQ(media.getRefCount(b), 1);
}

} // namespace spectral_file_looper_threads_test
} // namespace tarvik
