// The patch of the edit tests that play on while a command edits it: blocks
// run as a device's driver runs them, at every change of the root group's
// children or before every step the editor takes under the graph lock.
#pragma once
#include "devices/block/BlockFrame.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroupListener.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tarvik::test {

// What the patch's end heard in one block: its input from the chain of
// Gains and its input straight from the source, with the source's level.
struct Heard {
    BlockFrame::Result result = BlockFrame::Busy;
    Sample chain = -1;
    Sample direct = -1;
    Sample level = 0;
};

// Runs the patch's blocks as a device's driver would and reads the end's
// gathered inputs; the source plays a new level every block.
class PlayingPatch : public BlockIO {
public:
    PlayingPatch(NodletInstance& instance, TestModule& source, TestModule& end)
        : instance_(instance), source_(source), end_(end)
    {
    }
    Heard block()
    {
        source_.outputLevel = Sample(++level_);
        heard_ = Heard{};
        heard_.level = source_.outputLevel;
        heard_.result = BlockFrame::run(instance_, this);
        return heard_;
    }
    // The block's last samples: a Gain built anew fades in over its first
    // few milliseconds.
    void blockOutput(uint64_t) override
    {
        const uint32_t last = end_.dsp().bufferSize - 1;
        heard_.chain = end_.samplePorts().in(0)[last];
        heard_.direct = end_.samplePorts().in(1)[last];
    }
    // The last of enough blocks for every fade to end.
    Heard settled()
    {
        for (int i = 0; i < 7; ++i)
            block();
        return block();
    }

private:
    NodletInstance& instance_;
    TestModule& source_;
    TestModule& end_;
    Heard heard_;
    int level_ = 0;
};

// Runs a block at every change of the root group's children: in the middle
// of the command that makes them.
class BlockOnEveryChange : public NodletGroupListener {
public:
    explicit BlockOnEveryChange(PlayingPatch& patch) : patch_(patch) {}
    void groupChanged(const NodletGroupEvent& event) override
    {
        if (event.kind == NodletGroupEvent::ChildAdded || event.kind == NodletGroupEvent::ChildRemoved)
            heard.push_back(patch_.block());
    }
    std::vector<Heard> heard;

private:
    PlayingPatch& patch_;
};

// The graph lock of an instance that runs a block before each step the
// GUI thread takes under it (every moment a block can meet the lock free),
// and calls inStep at the end of each step, while the step still holds it.
class StepLock : public HandoverMutex {
public:
    StepLock() : HandoverMutex("GraphSteps") {}
    bool lock() override
    {
        before();
        return HandoverMutex::lock();
    }
    bool lockBeside() override
    {
        before();
        return HandoverMutex::lockBeside();
    }
    bool lockFenced(Fence* const* fences, size_t count) override
    {
        before();
        return HandoverMutex::lockFenced(fences, count);
    }
    bool unlock() override
    {
        if (inStep)
            inStep();
        return HandoverMutex::unlock();
    }
    std::function<void()> beforeStep;
    std::function<void()> inStep;

private:
    void before()
    {
        if (beforeStep && !stepping_) {
            stepping_ = true;
            beforeStep();
            stepping_ = false;
        }
    }
    bool stepping_ = false;
};

class SteppedInstance : public NodletInstance {
public:
    using NodletInstance::NodletInstance;
    HandoverMutex* getGraphLock() override { return &steps; }
    StepLock steps;
};

// What the blocks heard beside a sleepy editor (playBesideSleepyEdits).
struct SleepyRun {
    bool edited = false;
    int sleeps = 0;
    int ran = 0;
    std::vector<Heard> silent;  // the blocks that did not run, or not as heardAll asks
};

// Runs the edits (edited: all succeeded) on this thread beside blocks on a
// thread of their own (at real-time priority where the system allows it),
// the editing thread made to sleep 4 ms at the end of every sleepEvery-th
// step under the lock, as if descheduled there. oneCore: both threads on
// the first core this one may use, where a block that spun for the lock
// would keep its holder out.
inline SleepyRun playBesideSleepyEdits(PlayingPatch& patch, StepLock& steps, bool oneCore,
                                       const std::function<bool()>& edits,
                                       const std::function<bool(const Heard&)>& heardAll, int sleepEvery)
{
    SleepyRun run;
    cpu_set_t cores;
    EXPECT_EQ(sched_getaffinity(0, sizeof(cores), &cores), 0);
    if (oneCore) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &cores)) {
                CPU_SET(c, &one);
                break;
            }
        EXPECT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    }
    int stepsTaken = 0;
    steps.inStep = [&] {
        if (++stepsTaken % sleepEvery == 0) {
            ++run.sleeps;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    };
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        while (!stop.load()) {
            const Heard h = patch.block();
            if (h.result != BlockFrame::Ran || !heardAll(h))
                run.silent.push_back(h);
            ++run.ran;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    run.edited = edits();
    stop.store(true);
    driver.join();
    steps.inStep = nullptr;
    sched_setaffinity(0, sizeof(cores), &cores);
    return run;
}

} // namespace tarvik::test
