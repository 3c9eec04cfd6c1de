#include "util/SyncInfo.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvik::test {
namespace looper2_threads_test {

// File choices and loop edits from another thread race the blocks (which
// take pending files over and lay out the loop), the idle pass (which takes
// a pending file over only between blocks) and the play cursor: no
// pool reference is lost or counted twice, and every block reads samples
// of a file it holds.
TEST(Looper2Threads, PendingFilesAndLayoutsRacingBlocksAndIdle)
{
    LogCapture quiet;
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(3001, 0.5f)});
    const std::string b = files.add("b.wav", {std::vector<float>(2001, 0.25f), std::vector<float>(2001, 0.25f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        ModuleBench bench(44100, 64);
        auto& looper = bench.load(new AudioFileLooper2());
        FollowedTransport transport(looper);
        SyncInfo& info = transport.getSourceSyncInfo();
        Parameter* file = looper.getParameter(AudioFileLooper2::AudioFile);
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            const std::string names[] = {a, AudioFileLooper2::kNone, b};
            for (int i = 0; i < 600; ++i) {
                file->setValue(names[i % 3]);
                looper.parameterChanged(AudioFileLooper2::AudioFile, file);
                for (const auto& [id, value] : {std::pair<int, double>{AudioFileLooper2::TimeSigNum, i % 5},
                                                {AudioFileLooper2::OutPoint, 500 + i % 1000},
                                                {AudioFileLooper2::StretchType, i % 2},
                                                {AudioFileLooper2::MasterAmplitude, (i % 4) * 0.25}}) {
                    Parameter* p = looper.getParameter(id);
                    p->setValue(value);
                    looper.parameterChanged(id, p);
                }
            }
            done = true;
        });
        std::thread idle([&] {
            while (!done) {
                looper.onNonGuiIdle();
                looper.OnIdle(60.0);
                (void)looper.getCursorPosition(0);
            }
        });
        int k = 0;
        while (!done) {
            info.timeSigNumerator = 2 + k % 4;
            info.playing = k % 7 != 0;
            info.prepare(64, 44100, "transport");
            transport.connectListeners();
            bench.runBlocks(1);
            for (const Sample s : bench.output(0))
                ASSERT_TRUE(s == 0.0 || (s > -0.6 && s < 0.6));
            bench.clearOutputs();
            ++k;
        }
        chooser.join();
        idle.join();
        // The last choice (599 % 3 = 2) was b: the playing hold only.
        bench.runBlocks(1);
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
}

} // namespace looper2_threads_test
} // namespace tarvik::test
