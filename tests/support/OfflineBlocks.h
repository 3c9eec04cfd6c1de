#pragma once
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvik::test {

// An offline instance's settings and context for tests that run a patch's
// blocks on one thread and on workers and compare what the two hear.
class OfflineBlocks : public ::testing::Test {
protected:
    OfflineBlocks() : dsp(44100, 64, 512, 2, 0, 0), context(&dsp) { dsp.offline = 1; }
    DSPInfo dsp;
    FakeNodletContext context;
    LogCapture quiet;
    // The same samples in the block's first output.
    bool same(TestModule& a, TestModule& b) const
    {
        return std::memcmp(a.getSampleOutputBuffer(0), b.getSampleOutputBuffer(0), sizeof(Sample) * dsp.bufferSize) ==
               0;
    }
    void TearDown() override { DSPWorkerThreadPool::destroy(); }
};

} // namespace tarvik::test
