// Blocks entered through the graph lock beside fenced steps: each block sees
// the fences as they stood when it began, to its end, however the steps
// raise and lower them meanwhile.
#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "support/HeavyNodlets.h"
#include "support/OfflineBlocks.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

void waitInView(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// A module that writes the block's number into its output, and one that
// records the number it reads on its input each block it runs.
struct Numbered {
    TestModule made, reader;
    std::vector<Sample> read;
    explicit Numbered(const std::atomic<int>& block)
    {
        made.pins(SignalSample, 0, 1);
        reader.pins(SignalSample, 1, 0);
        made.onProcess = [&block](TestModule& self) { self.samplePorts().out(0)[0] = Sample(block.load()); };
        reader.onProcess = [this](TestModule& self) { read.push_back(self.samplePorts().in(0)[0]); };
    }
};

class FenceView : public test::OfflineBlocks {
protected:
    // One block as a driver runs it: entered through the lock, the items
    // run in the order given, the walks before and after them.
    bool block(int number, const std::vector<const BlockSchedule::WorkerItem*>& items)
    {
        blockNumber.store(number);
        const HandoverMutex::Entry entry = lock.enterBlock(0);
        if (entry == HandoverMutex::Entry::Busy)
            return false;
        const uint64_t stamp = uint64_t(number) * dsp.bufferSize;
        schedule.runBeforeWorkers(stamp);
        for (const BlockSchedule::WorkerItem* run : items)
            BlockSchedule::runItem(run, stamp);
        schedule.runAfterWorkers(stamp);
        lock.leaveBlock(entry);
        return true;
    }
    const BlockSchedule::WorkerItem* itemOf(Nodlet& m) const
    {
        for (uint32_t i = 0; i < schedule.workerItemCount(); ++i)
            if (schedule.workerRun(i)->state == &NodletRunState::of(m))
                return schedule.workerRun(i);
        return nullptr;
    }

    HandoverMutex lock{"graph"};
    BlockSchedule schedule;
    std::atomic<int> blockNumber{0};
};

// Two items, `first` and `second`, each read by the walk after them. A
// first step fences `first`; a block enters beside it, leaves `first` and
// runs `second`, in which the first step ends and a second one fences
// `second` (the step waits the block out: nothing changes under it). The
// block reads as it began: `first` still fenced, so its reader is left and
// reads no block of it twice; `second` not, so its reader reads the block
// it made, and no block it made goes unread.
TEST_F(FenceView, ABlockKeepsTheFencesItBeganWithWhileStepsRaiseAndLowerThem)
{
    Numbered first(blockNumber), second(blockNumber);
    for (Numbered* n : {&first, &second}) {
        n->made.init(&context, &dsp);
        n->reader.init(&context, &dsp);
        test::connectSample(n->made, 0, n->reader, 0);
        n->made.setThreaded(true);
    }
    schedule.build({&first.made, &second.made, &first.reader, &second.reader});
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    ASSERT_TRUE(schedule.itemsLeaveFenced());
    const std::vector<const BlockSchedule::WorkerItem*> items = {itemOf(first.made), itemOf(second.made)};
    ASSERT_TRUE(items[0] && items[1]);

    ASSERT_TRUE(block(1, items));
    HandoverMutex::Fence* firstFence[] = {&NodletRunState::of(first.made).fenced};
    HandoverMutex::Fence* secondFence[] = {&NodletRunState::of(second.made).fenced};
    lock.lockFenced(firstFence, 1);
    std::atomic<bool> inSecond{false};
    second.made.onProcess = [&](TestModule& self) {
        self.samplePorts().out(0)[0] = Sample(blockNumber.load());
        if (blockNumber.load() != 2)
            return;
        inSecond.store(true);
        waitInView([&] { return NodletRunState::of(second.made).fenced.raisedNow(); });
    };
    bool ran = false;
    std::thread driver([&] { ran = block(2, items); });
    waitInView([&] { return inSecond.load(); });
    lock.unlock();
    lock.lockFenced(secondFence, 1);
    driver.join();
    lock.unlock();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(block(3, items));

    EXPECT_EQ(first.made.blocks, 2) << "left beside the first step";
    EXPECT_EQ(first.read, (std::vector<Sample>{1, 3})) << "each block of first read once";
    EXPECT_EQ(second.made.blocks, 3);
    EXPECT_EQ(second.read, (std::vector<Sample>{1, 2, 3})) << "every block of second read";
    for (Numbered* n : {&first, &second})
        n->made.setThreaded(false);
}

// Worker items whose process lasts far past the block's deadline when a
// helper runs it (on the driver, none): a block leaves one running on a
// helper. A step that fences it once the block has left begins only when
// that run has ended.
TEST_F(FenceView, AStepBeginsOnceAnItemLateFromABlockHasEnded)
{
    dsp.offline = 0;
    BlockRunner runner(2);
    std::atomic<std::thread::id> driverThread{};
    TestModule slow[3];
    std::atomic<bool> running[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        slow[i].pins(SignalSample, 0, 1);
        slow[i].init(&context, &dsp);
        slow[i].setThreaded(true);
        slow[i].onProcess = [&, i](TestModule&) {
            if (std::this_thread::get_id() == driverThread.load())
                return;
            running[i].store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            running[i].store(false);
        };
    }
    runner.publish({&slow[0], &slow[1], &slow[2]});
    int late = -1;
    std::thread driver([&] {
        driverThread.store(std::this_thread::get_id());
        for (uint64_t b = 1; b <= 400 && late < 0; ++b) {
            const HandoverMutex::Entry entry = lock.enterBlock(0);
            runner.runBlock(b * dsp.bufferSize);
            lock.leaveBlock(entry);
            for (int i = 0; i < 3 && late < 0; ++i)
                if (running[i].load())
                    late = i;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    driver.join();
    ASSERT_GE(late, 0) << "no item ran late on a helper";
    HandoverMutex::Fence* fence[] = {&NodletRunState::of(slow[late]).fenced};
    lock.lockFenced(fence, 1);
    EXPECT_FALSE(running[late].load()) << "the late item runs inside the step";
    lock.unlock();
    for (std::atomic<bool>& r : running)
        waitInView([&] { return !r.load(); });
    runner.publish({});
    for (TestModule& m : slow)
        m.setThreaded(false);
}

} // namespace
} // namespace tarvik
