/*
 * Runs three threads against one looper: one keeps choosing files, one runs the idle pass, and the
 * test's own thread processes blocks. A pending choice can be taken over by either of the last
 * two, and the pool's reference counts show whether each take-over released what it replaced. An
 * atomic flag set after the final choice ends the other loops. Both threads must be joined before
 * the counts are read, since a take-over may still be under way until then.
 */
#include "modules/audio/common/PooledWavFiles.h"
#include "modules/loopers/AudioFileLooper.h"
#include "modules/loopers/MIDIFileLooper.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/SMFWriter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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
    // Both files are loaded before the threads start, so the race covers choosing and taking over,
    // not the first load.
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
            // Set only after the last choice, so whoever sees it can rely on no further choice
            // being made.
            done = true;
        });
        std::thread idle([&] {
            while (!done)
                looper.onNonGuiIdle();
        });
        while (!done) {
            // The sources' update comes before the graph in each round, the order in which blocks
            // are run elsewhere for this looper.
            looper.connectListeners();
            bench.runBlocks(1);
            bench.clearOutputs();
        }
        chooser.join();
        idle.join();
        // The final choice may have arrived after the last round, so one more update takes it over
        // before the counts are read.
        looper.connectListeners();
        // The last choice (1999 % 3 = 1) was "None": nothing is held.
        EXPECT_EQ(pool.pool->getRefCount(aPath) + pool.pool->getRefCount(bPath), 0);
    }
    // The bench has gone out of scope here while the pool, declared before it, still exists, so a
    // reference left behind by the looper would show.
    EXPECT_EQ(pool.pool->getRefCount(aPath), 0);
    EXPECT_EQ(pool.pool->getRefCount(bPath), 0);
}

// The same race for the audio file looper, its blocks reading meanwhile.
TEST(LooperThreads, AudioPendingFilesRacingBlocksAndIdleLoseNoReference)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(100, 0.5f)});
    const std::string b = files.add("b.wav", {std::vector<float>(50, 0.25f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        ModuleBench bench(44100, 64);
        auto& looper = bench.load(new AudioFileLooper());
        Parameter* file = looper.getParameter(AudioFileLooper::AudioFile);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const std::string names[] = {a, "        None", b};
            for (int i = 0; i < 2000; ++i) {
                file->setValue(names[i % 3]);
                looper.parameterChanged(AudioFileLooper::AudioFile, file);
            }
            done = true;
        });
        std::thread idle([&] {
            while (!done)
                looper.onNonGuiIdle();
        });
        // Samples out of range are counted and checked after the joins. A fatal assertion inside
        // the loop would return while the threads are still joinable, which ends the program.
        size_t odd = 0;
        while (!done) {
            bench.clearOutputs();
            bench.runBlocks(1);
            for (const Sample s : bench.output(0))
                odd += std::abs(s) > 0.5f;
        }
        chooser.join();
        idle.join();
        // One quiet block picks up a choice that was still pending when the loop ended.
        bench.runBlocks(1);
        EXPECT_EQ(odd, 0u);
        EXPECT_EQ(files.pool->getRefCount(aPath) + files.pool->getRefCount(bPath), 0);
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
}

} // namespace looper_threads_test
} // namespace tarvik::test
