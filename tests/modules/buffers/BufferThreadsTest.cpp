// The recordable buffer sized, cleared and looked at from the GUI and OSC
// threads while blocks record and play, as in a running patch. Run under the
// thread sanitizer too.
#include "model/context/OSCArgument.h"
#include "model/parameters/Parameter.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace buffer_threads_test {

// Blocks run on their own thread while this one resizes (growing and
// shrinking), clears at once and later, and reads the cursors; an OSC
// thread clears at once too. Every block either runs or is silent, the
// count output always equals a size that was asked for, and the positions
// stay inside the buffer.
TEST(BufferThreads, SizingAndClearingWhileBlocksRecordAndPlay)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new BasicAudioBuffer2(2, false));
    bench.setParameter(BasicAudioBuffer2::SizeMs, 20);
    bench.runIdle();
    bench.setParameter(BasicAudioBuffer2::ImmediateClearing, 1);
    std::vector<Sample> noise(64 * 64);
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = static_cast<Sample>((static_cast<int>(k * 7919 % 200) - 100) / 100.0);
    bench.setInput(0, noise);
    bench.setInput(1, noise);
    bench.setInputConstant(2 + BasicAudioBuffer2::PlainPlayGate, 1);
    bench.setInputConstant(2 + BasicAudioBuffer2::PlainRecordGate, 1);

    std::atomic<bool> done{false};
    std::thread blocks([&] {
        while (!done.load()) {
            bench.runBlocks(1);
            bench.clearOutputs();
        }
    });
    std::thread osc([&] {
        for (int i = 0; i < 200; ++i)
            buffer.oscMessage("/b/buffer_clear", {});
    });
    const double sizes[] = {40, 10, 60, 5, 20};
    for (int i = 0; i < 100; ++i) {
        bench.setParameter(BasicAudioBuffer2::SizeMs, sizes[i % 5]);
        bench.runIdle();
        const uint32_t count = buffer.sampleCount();
        EXPECT_TRUE(count == 1764 || count == 441 || count == 2646 || count == 220 || count == 882) << count;
        EXPECT_LE(buffer.dataProvider()->getCursorPosition(0), 1.0f);
        EXPECT_LE(buffer.dataProvider()->getCursorPosition(1), 1.0f);
        buffer.OnIdle(60);
    }
    osc.join();
    done = true;
    blocks.join();
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace buffer_threads_test
} // namespace tarvik::test
