#include "modules/osc/OSCExtractor.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tarvik {
namespace osc_extractor_threads_test {

// A sender thread at the listening address while the processing thread
// runs blocks and the option changes: every message leaves exactly once, in
// order, with all of its values.
TEST(OSCExtractorThreads, EveryMessageOnceInOrderWhileBothThreadsRun)
{
    DSPInfo dsp(44100, 16, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    OSCExtractor m(2, 0);
    m.init(&context, &dsp);
    m.setParameterString(m.getParameter(OSCExtractorBase::Address), "x");
    m.executeCommand(OSCExtractorBase::kSetAddressCommand, "");
    m.start();

    constexpr int kMessages = 20000;
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 1; i <= kMessages; ++i) {
            OSCArgument a;
            a.type = OSCArgument::Int;
            a.intValue = i;
            // Waits while the ring is full, so that nothing is dropped.
            while (i - taken.load() > 400 && !done.load())
                std::this_thread::yield();
            m.oscMessage("/x", {a, a});
        }
    });
    Parameter* distinct = m.getParameter(OSCExtractorBase::ForceDistinct);
    int expected = 1;
    bool inOrder = true;
    int blocks = 0;
    // A loaded machine may hold either thread back for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (inOrder && expected <= kMessages && std::chrono::steady_clock::now() < deadline) {
        if (++blocks % 64 == 0) {
            m.setParameterBool(distinct, blocks % 128 == 0);
            m.fireParameterUpdate(distinct, true);
        }
        m.process();
        const Sample* a = m.getSampleOutputBuffer(0);
        const Sample* b = m.getSampleOutputBuffer(1);
        const Sample* t = m.getSampleOutputBuffer(2);
        for (uint32_t s = 0; s < dsp.bufferSize && inOrder; ++s) {
            if (t[s] != 1)
                continue;
            inOrder = a[s] == Sample(expected) && b[s] == Sample(expected);
            EXPECT_TRUE(inOrder) << "message " << expected << " read as " << a[s] << ", " << b[s];
            expected += inOrder;
        }
        taken.store(expected - 1);
    }
    done.store(true);
    sender.join();
    EXPECT_EQ(expected, kMessages + 1);
    EXPECT_EQ(m.droppedMessages(), 0u);
}

} // namespace osc_extractor_threads_test
} // namespace tarvik
