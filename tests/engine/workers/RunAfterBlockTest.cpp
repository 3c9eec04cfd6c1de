#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThreadPool.h"

#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/OfflineBlocks.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

// Modules run after the block, by their driver or their tick, as walks and
// worker items gather for them.
class RunAfterBlock : public test::OfflineBlocks {};

// A sum of a device's cable and a source's into one input, both before
// their reader in the walk: the device's block before (its driver runs it
// after the walk) plus the source's block. The sum used to be added up after
// each producer's entry, and the device's entry ran nothing after it, so the
// sum kept the last block's and grew.
TEST_F(RunAfterBlock, ASumOfADevicesCableHasTheDevicesBlockBefore)
{
    TestModule device, source, reader;
    device.pins(SignalSample, 0, 1).drivenEnd().onProcess = [](TestModule& self) {
        std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                  Sample(self.blocks) / Sample(8));
    };
    source.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
        std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize, Sample(self.blocks));
    };
    reader.pins(SignalSample, 1, 0);
    for (TestModule* m : {&device, &source, &reader})
        m->init(&context, &dsp);
    test::connectSample(device, 0, reader, 0);
    test::connectSample(source, 0, reader, 0);
    BlockSchedule schedule;
    schedule.build({&device, &source, &reader});
    for (int block = 1; block <= 4; ++block) {
        schedule.run(uint64_t(block) * 64);
        device.evaluateForStamp(uint64_t(block) * 64);
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(reader.samplePorts().in(0)[k], Sample(block) + Sample(block - 1) / Sample(8))
                << "block " << block << " sample " << k;
    }
}

// An end ticked after the block on a worker (a monitor given a worker)
// reading the device D and the item X: its item gathers its inputs as the
// walk gathers for such an end, reading D as it stands (its block before,
// as one thread hears it), and its tick takes them and runs nothing. The
// pull ran D inside the block on the item's thread, so the end heard this
// block's D and the driver found D done; it also ran the end's process().
TEST_F(RunAfterBlock, ATickedEndOnAWorkerIsGatheredForAsOneThreadGathersForIt)
{
    struct Patch {
        TestModule device, x, monitor;
        std::vector<Nodlet*> all() { return {&device, &x, &monitor}; }
    };
    Patch one, helped;
    for (Patch* p : {&one, &helped}) {
        p->device.pins(SignalSample, 0, 1).drivenEnd().onProcess = [](TestModule& self) {
            std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                      Sample(self.blocks) / Sample(8));
        };
        p->x.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = Sample(self.blocks) + Sample(k) / Sample(128);
        };
        p->monitor.pins(SignalSample, 1, 0);
        for (Nodlet* m : p->all())
            static_cast<TestModule*>(m)->init(&context, &dsp);
        NodletRunState::of(p->monitor).ticksAfter = true;
        test::connectSample(p->device, 0, p->monitor, 0);
        test::connectSample(p->x, 0, p->monitor, 0);
    }
    BlockRunner oneRunner(0), helpedRunner(2);
    oneRunner.publish(one.all());
    helped.x.setThreaded(true);
    helped.monitor.setThreaded(true);
    helpedRunner.publish(helped.all());
    for (int block = 1; block <= 8 && !HasFatalFailure(); ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        for (auto [runner, p] : {std::pair{&oneRunner, &one}, std::pair{&helpedRunner, &helped}}) {
            ASSERT_TRUE(runner->runBlock(stamp));
            p->monitor.gatherInputs(stamp, true);
            p->device.evaluateForStamp(stamp);
        }
        if (block == 1) {
            ASSERT_EQ(helpedRunner.current()->workerItemCount(), 2u);
            for (uint32_t i = 0; i < 2; ++i)
                EXPECT_NE(helpedRunner.current()->workerRun(i)->entry, BlockSchedule::kPulledItem) << "item " << i;
        }
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(helped.monitor.samplePorts().in(0)[k], one.monitor.samplePorts().in(0)[k])
                << "block " << block << " sample " << k;
        EXPECT_EQ(helped.device.blocks, block);
    }
    EXPECT_EQ(one.monitor.samplePorts().in(0)[0], Sample(7) / Sample(8) + Sample(8));
    EXPECT_EQ(helped.monitor.blocks, one.monitor.blocks);
    EXPECT_EQ(helpedRunner.overloads(), 0u);
    helped.x.setThreaded(false);
    helped.monitor.setThreaded(false);
}

// A device D given a worker, reading the item X, and an end reading D:
// D's item gathers its inputs for its driver, which runs it after the
// block, once, on them; the end reads D as it stands, its block before, as
// on one thread. The pull ran D inside the block on the item's thread and
// its driver ran it again.
TEST_F(RunAfterBlock, ADeviceOnAWorkerIsGatheredForAndRunOnceByItsDriver)
{
    // The end read by the walk, or on a worker too: an item reading D.
    for (bool endOnWorker : {false, true}) {
        SCOPED_TRACE(endOnWorker ? "end on a worker" : "end walked");
        struct Patch {
            TestModule x, device, end;
            std::vector<Nodlet*> all() { return {&x, &device, &end}; }
        };
        Patch one, helped;
        for (Patch* p : {&one, &helped}) {
            p->x.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    self.samplePorts().out(0)[k] = Sample(self.blocks) + Sample(k) / Sample(128);
            };
            p->device.pins(SignalSample, 1, 1).drivenEnd().onProcess = [](TestModule& self) {
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(self.blocks);
            };
            p->end.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
                std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0),
                            sizeof(Sample) * self.dsp().bufferSize);
            };
            for (Nodlet* m : p->all())
                static_cast<TestModule*>(m)->init(&context, &dsp);
            test::connectSample(p->x, 0, p->device, 0);
            test::connectSample(p->device, 0, p->end, 0);
        }
        BlockRunner oneRunner(0), helpedRunner(2);
        oneRunner.publish(one.all());
        helped.x.setThreaded(true);
        helped.device.setThreaded(true);
        helped.end.setThreaded(endOnWorker);
        helpedRunner.publish(helped.all());
        for (int block = 1; block <= 8 && !HasFatalFailure(); ++block) {
            const uint64_t stamp = uint64_t(block) * 64;
            for (auto [runner, p] : {std::pair{&oneRunner, &one}, std::pair{&helpedRunner, &helped}}) {
                ASSERT_TRUE(runner->runBlock(stamp));
                p->device.evaluateForStamp(stamp);
            }
            if (block == 1) {
                const uint32_t items = endOnWorker ? 3 : 2;
                ASSERT_EQ(helpedRunner.current()->workerItemCount(), items);
                for (uint32_t i = 0; i < items; ++i)
                    EXPECT_NE(helpedRunner.current()->workerRun(i)->entry, BlockSchedule::kPulledItem) << "item " << i;
            }
            ASSERT_EQ(helped.device.blocks, block);
            ASSERT_TRUE(same(one.device, helped.device)) << "block " << block;
            ASSERT_TRUE(same(one.end, helped.end)) << "block " << block;
        }
        EXPECT_EQ(one.end.getSampleOutputBuffer(0)[0], Sample(7) * Sample(0.5) + Sample(7));
        EXPECT_EQ(helpedRunner.overloads(), 0u);
        helped.x.setThreaded(false);
        helped.device.setThreaded(false);
        helped.end.setThreaded(false);
    }
}

} // namespace
} // namespace tarvik
