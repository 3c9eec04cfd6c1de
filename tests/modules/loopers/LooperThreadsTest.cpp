#include "modules/loopers/MIDIFileLooper.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/SMFWriter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik::test {
namespace looper_threads_test {

// File choices from another thread race the block start taking them over
// and the idle pass: no pool reference is lost or counted twice.
TEST(LooperThreads, MIDIPendingFilesRacingBlocksAndIdleLoseNoReference)
{
    LogCapture quiet;
    ScratchFolder folder;
    FreshPool pool;
    const std::string aPath = writeSMF(folder / "a.mid", {{{0, 0x90, 60, 90}}}, 120);
    const std::string bPath = writeSMF(folder / "b.mid", {{{0, 0x90, 61, 90}}}, 240);
    pool.pool->loadFile(aPath);
    pool.pool->loadFile(bPath);
    const std::string a = pool.pool->makeUniqueName(aPath), b = pool.pool->makeUniqueName(bPath);
    {
        ModuleBench bench(44100, 64);
        auto& looper = bench.load(new MIDIFileLooper(1));
        Parameter* file = looper.getParameter(MIDIFileLooper::FileChoice);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const std::string names[] = {a, "        None", b};
            for (int i = 0; i < 2000; ++i) {
                file->setValue(names[i % 3]);
                looper.parameterChanged(MIDIFileLooper::FileChoice, file);
            }
            done = true;
        });
        std::thread idle([&] {
            while (!done)
                looper.onNonGuiIdle();
        });
        while (!done) {
            looper.connectListeners();
            bench.runBlocks(1);
            bench.clearOutputs();
        }
        chooser.join();
        idle.join();
        looper.connectListeners();
        // The last choice (1999 % 3 = 1) was "None": nothing is held.
        EXPECT_EQ(pool.pool->getRefCount(aPath) + pool.pool->getRefCount(bPath), 0);
    }
    EXPECT_EQ(pool.pool->getRefCount(aPath), 0);
    EXPECT_EQ(pool.pool->getRefCount(bPath), 0);
}

} // namespace looper_threads_test
} // namespace tarvik::test
