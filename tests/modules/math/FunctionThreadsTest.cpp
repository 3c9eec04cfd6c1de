#include "modules/math/NodletFunction.h"

#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace function_threads_test {

// Formulas compiled one after the other on this (GUI) thread while another
// thread processes blocks without pause: every block shows one whole
// formula (a constant 0..99, or silence), and no program is freed while
// the processing thread may still evaluate it (the sanitizer builds catch
// that).
TEST(FunctionModuleThreads, RecompilingWhileProcessingSwapsWholeFormulas)
{
    test::LogCapture quiet;
    test::ModuleBench bench(48000, 64);
    NodletFunction& f = bench.load(new NodletFunction(0));
    bench.runModuleCommands();
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> blocks{0};
    std::thread processing([&] {
        const uint32_t n = f.getDSPInfo()->bufferSize;
        while (!done.load(std::memory_order_acquire)) {
            f.process();
            const Sample* out = f.getSampleOutputBuffer(0);
            const Sample first = out[0];
            bool whole = first >= 0 && first < 100 && first == static_cast<int>(first);
            for (uint32_t i = 1; i < n; ++i)
                whole = whole && out[i] == first;
            if (!whole)
                wrong.fetch_add(1);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int k = 0; k < 400; ++k) {
        OSCArgument text;
        text.type = OSCArgument::String;
        text.stringValue = k % 7 == 3 ? "x*" : std::to_string(k % 100) + "+x*0";
        f.oscMessage("/f/function_set", {text});
        f.executeCommand(NodletFunction::kCompileCommand, "");
        bench.context().events.clear();
        if (k % 50 == 0)
            while (blocks.load(std::memory_order_relaxed) < k / 10)
                std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    processing.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(blocks.load(), 0);
}

} // namespace function_threads_test
} // namespace tarvik
