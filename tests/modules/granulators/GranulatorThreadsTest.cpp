#include "modules/granulators/AudioFileGranulator.h"
#include "modules/players/PlayerFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik {
namespace granulator_threads_test {

// Choices and "Fade" changes from another thread race with processing and
// the idle pass taking them over: no reference is lost or counted twice,
// and every block is silence or one of the files.
TEST(GranulatorThreads, PendingFilesRacingProcessingAndIdleLoseNoReference)
{
    test::PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(100, 0.5f)});
    const std::string b = files.add("b.wav", {std::vector<float>(100, 0.25f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        test::ModuleBench bench(44100, 64);
        auto& granulator = bench.load(new SEGranYouL8());
        bench.setParameter(SEGranYouL8::ZeroPercent, 1);
        Parameter* file = granulator.getParameter(SEGranYouL8::AudioFile);
        Parameter* fade = granulator.getParameter(SEGranYouL8::Fade);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const std::string names[] = {a, b, "        None"};
            for (int i = 0; i < 2000; ++i) {
                file->setValue(names[i % 3]);
                granulator.parameterChanged(SEGranYouL8::AudioFile, file);
                fade->setValue(static_cast<double>(i % 50));
                granulator.parameterChanged(SEGranYouL8::Fade, fade);
            }
            done = true;
        });
        std::thread idle([&] {
            while (!done)
                granulator.onNonGuiIdle();
        });
        while (!done) {
            bench.clearOutputs();
            bench.runBlocks(1);
            for (const Sample v : bench.output(0))
                ASSERT_TRUE(v == 0 || v == 0.5 || v == 0.25 || (v > 0.25 && v < 0.5)) << v;
        }
        chooser.join();
        idle.join();
        bench.runBlocks(1);
        // The last choice (1999 % 3 = 1) was b.
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
}

} // namespace granulator_threads_test
} // namespace tarvik
