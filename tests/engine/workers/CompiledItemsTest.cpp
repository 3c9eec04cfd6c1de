#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThreadPool.h"

#include "model/context/DSPInfo.h"
#include "model/module/NodletStepClaim.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/OfflineBlocks.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

// One block of a schedule with two worker items, both run on this thread
// in turn (the second first when swapped, as the barrier may hand them out).
void runTwoItems(const BlockSchedule& schedule, const BlockSchedule::WorkerItem* (&runs)[2], uint64_t stamp,
                 bool swap)
{
    schedule.runBeforeWorkers(stamp);
    if (swap)
        std::swap(runs[0], runs[1]);
    BlockSchedule::runItem(runs[0], stamp);
    BlockSchedule::runItem(runs[1], stamp);
    schedule.runAfterWorkers(stamp);
}

// A source's block: its block count plus a ramp, so a block read from the
// wrong side of a run shows.
void countedRamp(TestModule& self)
{
    for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
        self.samplePorts().out(0)[k] = Sample(self.blocks) + Sample(k) / Sample(128);
}

// A module's block: its input scaled, plus a third of its block count.
auto scaledBy(Sample by)
{
    return [by](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * by + Sample(self.blocks) / Sample(3);
    };
}

// The index among all of the module's pins of its direction of the first
// pin of the type.
int itemPinIndex(Nodlet& m, int32_t direction, int32_t type)
{
    for (const PinInfo& p : m.getConnectors(direction))
        if (p.type == type && p.indexInType == 0)
            return p.index;
    return -1;
}

// A source walked before the items, two items on a cycle (the first reads
// the second, which reads the first back and itself), and an end reading
// the first. Each output depends on the block count, so a block read from
// the wrong side of a run shows.
struct CyclePatch {
    CyclePatch(test::FakeNodletContext& context, DSPInfo& dsp)
    {
        source.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
            std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                      Sample(self.blocks) / Sample(8));
        };
        first.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(self.blocks);
        };
        second.pins(SignalSample, 2, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] =
                    self.samplePorts().in(0)[k] + self.samplePorts().in(1)[k] * Sample(0.25) + Sample(k) / Sample(64);
        };
        end.pins(SignalSample, 1, 1);
        end.onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        for (TestModule* m : {&source, &first, &second, &end})
            m->init(&context, &dsp);
        test::connectSample(second, 0, first, 0);
        test::connectSample(source, 0, second, 0);
        test::connectSample(first, 0, second, 1);   // back: the block before
        test::connectSample(second, 0, second, 1);  // itself: the block before
        test::connectSample(first, 0, end, 0);
    }
    std::vector<Nodlet*> all() { return {&source, &first, &second, &end}; }
    TestModule source, first, second, end;
};

class CompiledItems : public test::OfflineBlocks {
protected:
    // A patch with the items X and Y and modules near and far between
    // them, three times: walked on one thread, with its two items compiled
    // and run on this thread in turn (either first: Y first runs X and the
    // modules between there), and on a runner with two helpers. After each
    // block and afterBlock(patch, block) for each, the modules between have
    // run once and both ends hear what the one thread's end hears.
    template <class Patch>
    void runThreeWays(int blocks, void (*afterBlock)(Patch&, int) = nullptr)
    {
        Patch one(context, dsp), items(context, dsp), helped(context, dsp);
        BlockRunner oneRunner(0), helpedRunner(2);
        oneRunner.publish(one.all());
        items.threaded(true);
        helped.threaded(true);
        helpedRunner.publish(helped.all());
        BlockSchedule schedule;
        const BlockSchedule::WorkerItem* runs[2] = {};
        ASSERT_NO_FATAL_FAILURE(compileTwoItems(schedule, items.all(), runs));
        for (int block = 1; block <= blocks; ++block) {
            const uint64_t stamp = uint64_t(block) * 64;
            oneRunner.runBlock(stamp);
            helpedRunner.runBlock(stamp);
            runTwoItems(schedule, runs, stamp, block % 2 == 0);
            if (afterBlock) {
                for (Patch* p : {&one, &items, &helped}) {
                    ASSERT_NO_FATAL_FAILURE(afterBlock(*p, block));
                }
            }
            for (TestModule* m : {&items.near, &items.far, &helped.near, &helped.far})
                ASSERT_EQ(m->blocks, block);
            ASSERT_TRUE(same(one.end, items.end)) << "block " << block;
            ASSERT_TRUE(same(one.end, helped.end)) << "block " << block;
        }
        EXPECT_EQ(helpedRunner.overloads(), 0u);
        items.threaded(false);
        helped.threaded(false);
    }
    // Walks `one` on one thread beside `items` with `first` and `second` as
    // its two compiled items, run on this thread in turn (either first), for
    // `blocks` blocks; before(stamp, block) ahead of each block, and after
    // each block after(block) and the ends compared.
    template <class Patch, class Before, class After>
    void runTwoItemsBeside(Patch& one, Patch& items, TestModule& first, TestModule& second, int blocks,
                           Before before, After after)
    {
        BlockRunner oneRunner(0);
        oneRunner.publish(one.all());
        first.setThreaded(true);
        second.setThreaded(true);
        BlockSchedule schedule;
        const BlockSchedule::WorkerItem* runs[2] = {};
        compileTwoItems(schedule, items.all(), runs);
        for (int block = 1; block <= blocks && !HasFatalFailure(); ++block) {
            const uint64_t stamp = uint64_t(block) * 64;
            before(stamp, block);
            oneRunner.runBlock(stamp);
            runTwoItems(schedule, runs, stamp, block % 2 == 0);
            after(block);
            EXPECT_TRUE(same(one.end, items.end)) << "block " << block;
        }
        first.setThreaded(false);
        second.setThreaded(false);
    }
    // Builds the schedule of a patch with two worker items, each with a
    // compiled entry, and hands out both.
    static void compileTwoItems(BlockSchedule& schedule, const std::vector<Nodlet*>& patch,
                                const BlockSchedule::WorkerItem* (&runs)[2])
    {
        schedule.build(patch);
        ASSERT_EQ(schedule.workerItemCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            runs[i] = schedule.workerRun(i);
            EXPECT_NE(runs[i]->entry, BlockSchedule::kPulledItem) << runs[i]->state->module.getUID();
        }
    }
};

// Items on a cycle of items are compiled like any item: the cable back
// reads the block before without waiting, the other cables wait for their
// producer, so in either order the items come out as the one walk gives.
TEST_F(CompiledItems, ACycleOfItemsReadsTheBlockBeforeInEitherOrder)
{
    CyclePatch one(context, dsp), items(context, dsp);
    runTwoItemsBeside(one, items, items.first, items.second, 8, [](uint64_t, int) {}, [&](int block) {
        EXPECT_EQ(items.first.blocks, block);
        EXPECT_EQ(items.second.blocks, block);
    });
}

// The same with an event cable back: the second item takes the first's
// notes, which the first makes after it in the walk's order. The record
// hands over the notes the first holds from the block before, whichever
// item a thread starts first (the pull's wait found the first not started
// and handed over none).
TEST_F(CompiledItems, AnEventCableBackHandsOverTheBlockBeforesEventsInEitherOrder)
{
    auto makeNotes = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(self.blocks);
        self.getMIDIOutputEvents(0).push_back(
            MIDIEvent{0x90, uint8_t(self.blocks % 128), 100, 0, int32_t(self.blocks % 4)});
    };
    auto takeNotes = [](TestModule& self) {
        Sample heard = 0;
        for (const MIDIEvent& e : self.getMIDIInputEvents(0))
            heard += Sample(e.data1) + Sample(e.offset) / Sample(16);
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] + heard;
    };
    struct Patch {
        TestModule source, first, second, end;
        std::vector<Nodlet*> all() { return {&source, &first, &second, &end}; }
    };
    Patch one, items;
    for (Patch* p : {&one, &items}) {
        p->source.pins(SignalSample, 0, 1).outputLevel = Sample(0.25);
        p->first.pins(SignalSample, 1, 1).pins(SignalMIDI, 0, 1).onProcess = makeNotes;
        p->second.pins(SignalSample, 1, 1).pins(SignalMIDI, 1, 0).onProcess = takeNotes;
        p->end.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        for (Nodlet* m : p->all())
            static_cast<TestModule*>(m)->init(&context, &dsp);
        test::connectSample(p->second, 0, p->first, 0);
        test::connectSample(p->source, 0, p->second, 0);
        test::connectSample(p->first, itemPinIndex(p->first, Nodlet::Outputs, SignalMIDI), p->second,
                            itemPinIndex(p->second, Nodlet::Inputs, SignalMIDI));   // back: the block before
        test::connectSample(p->first, 0, p->end, 0);
    }
    runTwoItemsBeside(one, items, items.first, items.second, 8, [](uint64_t, int) {}, [](int) {});
    EXPECT_EQ(one.end.getSampleOutputBuffer(0)[0], Sample(0.25 * 0.5 + 8) + Sample(0.5 * 7 + 0.5 * 3 / 16.0));
}

// Item X, a module reading it, a module reading that one, item Y reading
// the last, and an end reading Y and the first module: the modules between
// the items are compiled nodes, run once a block by whichever thread needs
// them first (Y, or the walk at their place), never pulled.
struct BetweenPatch {
    BetweenPatch(test::FakeNodletContext& context, DSPInfo& dsp)
    {
        x.pins(SignalSample, 0, 1).onProcess = countedRamp;
        near.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(0.75));
        far.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(1.5));
        y.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(-0.5));
        end.pins(SignalSample, 1, 1);
        end.onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        for (TestModule* m : {&x, &near, &far, &y, &end})
            m->init(&context, &dsp);
        test::connectSample(x, 0, near, 0);
        test::connectSample(near, 0, far, 0);
        test::connectSample(far, 0, y, 0);
        test::connectSample(y, 0, end, 0);
        test::connectSample(near, 0, end, 0);  // a sum: Y's cable first, as the pull reads it
    }
    std::vector<Nodlet*> all() { return {&x, &near, &far, &y, &end}; }
    void threaded(bool on)
    {
        x.setThreaded(on);
        y.setThreaded(on);
    }
    TestModule x, near, far, y, end;
};

TEST_F(CompiledItems, ModulesBetweenItemsRunOnceABlockWhereFirstNeeded)
{
    runThreeWays<BetweenPatch>(200);
}

// Item X, a module reading it, the device D (run by its driver after the
// block) and a module further on whose cable comes back into it, item Y
// reading that one, and an end reading Y. Both modules between the items
// are nodes: the cable back reads the block before, D is read as it stands
// (its block before), as one thread's walk reads them. Gathered through
// the pull, Y's reads ran D inside the block, on the item's thread, and
// heard this block's D.
struct FeedbackPatch {
    FeedbackPatch(test::FakeNodletContext& context, DSPInfo& dsp)
    {
        x.pins(SignalSample, 0, 1).onProcess = countedRamp;
        device.pins(SignalSample, 0, 1).drivenEnd().onProcess = [](TestModule& self) {
            std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                      Sample(self.blocks) / Sample(8));
        };
        near.pins(SignalSample, 2, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.75) + self.samplePorts().in(1)[k];
        };
        far.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(0.5));
        y.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(-0.5));
        end.pins(SignalSample, 1, 1);
        end.onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        for (TestModule* m : {&x, &device, &near, &far, &y, &end})
            m->init(&context, &dsp);
        test::connectSample(x, 0, near, 0);
        test::connectSample(far, 0, near, 0);   // back: the block before
        test::connectSample(device, 0, near, 1);
        test::connectSample(near, 0, far, 0);
        test::connectSample(far, 0, y, 0);
        test::connectSample(y, 0, end, 0);
    }
    std::vector<Nodlet*> all() { return {&x, &device, &near, &far, &y, &end}; }
    void threaded(bool on)
    {
        x.setThreaded(on);
        y.setThreaded(on);
    }
    TestModule x, device, near, far, y, end;
};

TEST_F(CompiledItems, ModulesBetweenItemsWithACableBackOrADeviceReadAreNodes)
{
    // Each device by its driver, after the block.
    runThreeWays<FeedbackPatch>(40, [](FeedbackPatch& p, int block) {
        p.device.evaluateForStamp(uint64_t(block) * 64);
        ASSERT_EQ(p.device.blocks, block);
    });
}

// Item X, a module N reading it, a module F reading N, item Y summing F
// and a module P, and an end reading Y. N also sums a disabled module D
// into its input, and P reads D: D hands out the block it holds as it
// stands (D in the list or, as a group's walk leaves a disabled member,
// outside it), so N and F are nodes and P is walked before the items. Or D
// plays and N is ticked after the block (a parameter module F reads, which
// the walk runs at its place): N and F are nodes. Either way Y runs its
// compiled entry: the pull gathered for Y and N on the item's thread.
struct StandingPatch {
    enum Shape { DisabledListed, DisabledOutside, TickedAfter };
    static inline Shape shape = DisabledListed;
    StandingPatch(test::FakeNodletContext& context, DSPInfo& dsp)
    {
        x.pins(SignalSample, 0, 1).onProcess = countedRamp;
        d.pins(SignalSample, 0, 1).outputLevel = Sample(0.625);
        near.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(0.75));
        far.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(1.5));
        pre.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(0.25));
        y.pins(SignalSample, 1, 1).onProcess = scaledBy(Sample(-0.5));
        end.pins(SignalSample, 1, 1);
        end.onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        for (TestModule* m : {&x, &d, &near, &far, &pre, &y, &end})
            m->init(&context, &dsp);
        test::connectSample(x, 0, near, 0);
        if (shape == TickedAfter) {
            NodletRunState::of(near).ticksAfter = true;
        } else {
            test::connectSample(d, 0, near, 0);
            std::fill(d.getSampleOutputBuffer(0), d.getSampleOutputBuffer(0) + dsp.bufferSize, Sample(0.375));
            d.setEnabled(false);
        }
        test::connectSample(d, 0, pre, 0);
        test::connectSample(near, 0, far, 0);
        test::connectSample(far, 0, y, 0);
        test::connectSample(pre, 0, y, 0);
        test::connectSample(y, 0, end, 0);
    }
    std::vector<Nodlet*> all()
    {
        if (shape == DisabledOutside)
            return {&x, &near, &far, &pre, &y, &end};
        return {&x, &d, &near, &far, &pre, &y, &end};
    }
    void threaded(bool on)
    {
        x.setThreaded(on);
        y.setThreaded(on);
    }
    TestModule x, d, near, far, pre, y, end;
};

TEST_F(CompiledItems, ModulesBetweenItemsReadingADisabledModuleOrTickedAfterTheBlockAreNodes)
{
    for (StandingPatch::Shape shape :
         {StandingPatch::DisabledListed, StandingPatch::DisabledOutside, StandingPatch::TickedAfter}) {
        SCOPED_TRACE(shape);
        StandingPatch::shape = shape;
        // A ticked module's tick after the block finds it done.
        runThreeWays<StandingPatch>(40, [](StandingPatch& p, int block) {
            NodletRunState::of(p.near).gatherInputs(uint64_t(block) * 64, true);
            ASSERT_EQ(p.near.blocks, block);
        });
    }
    StandingPatch::shape = StandingPatch::DisabledListed;
}

// More worker items than a block hands to the helpers: a chain of 70, each
// reading the one before, and an end summing the last and an early one.
// Those past the barrier's share are run by the driver through their
// compiled entries, as the helpers run the rest (they were left to the
// pool's passes, which this runner does not wake: the end heard silence).
TEST_F(CompiledItems, ItemsPastTheBarriersShareRunThroughTheirEntriesOnTheDriver)
{
    constexpr int kItems = int(BlockSchedule::kMaxWorkerItems) + 6;
    struct Chain {
        std::vector<std::unique_ptr<TestModule>> items;
        TestModule end;
        std::vector<Nodlet*> all()
        {
            std::vector<Nodlet*> out;
            for (auto& m : items)
                out.push_back(m.get());
            out.push_back(&end);
            return out;
        }
    };
    auto make = [&](Chain& c) {
        for (int i = 0; i < kItems; ++i) {
            auto m = std::make_unique<TestModule>();
            m->pins(SignalSample, i > 0 ? 1 : 0, 1).onProcess = [i](TestModule& self) {
                const Sample* in = i > 0 ? self.samplePorts().in(0) : nullptr;
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    self.samplePorts().out(0)[k] =
                        (in ? in[k] * Sample(0.5) : Sample(k) / Sample(64)) + Sample(self.blocks) + Sample(i) / Sample(32);
            };
            m->init(&context, &dsp);
            if (i > 0)
                test::connectSample(*c.items.back(), 0, *m, 0);
            c.items.push_back(std::move(m));
        }
        c.end.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
            std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
        };
        c.end.init(&context, &dsp);
        test::connectSample(*c.items.back(), 0, c.end, 0);
        test::connectSample(*c.items[5], 0, c.end, 0);
    };
    Chain one, helped;
    make(one);
    make(helped);
    BlockRunner oneRunner(0), helpedRunner(2);
    oneRunner.publish(one.all());
    for (auto& m : helped.items)
        m->setThreaded(true);
    helpedRunner.publish(helped.all());
    for (int block = 1; block <= 20; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        oneRunner.runBlock(stamp);
        helpedRunner.runBlock(stamp);
        if (block == 1) {
            const BlockSchedule& schedule = *helpedRunner.current();
            ASSERT_EQ(schedule.workerItemCount(), uint32_t(kItems));
            EXPECT_FALSE(schedule.needsWorkerPasses());
            for (uint32_t i = 0; i < schedule.workerItemCount(); ++i)
                EXPECT_NE(schedule.workerRun(i)->entry, BlockSchedule::kPulledItem) << "item " << i;
        }
        for (auto& m : helped.items)
            ASSERT_EQ(m->blocks, block);
        ASSERT_TRUE(same(one.end, helped.end)) << "block " << block;
    }
    EXPECT_EQ(helpedRunner.overloads(), 0u);
    for (auto& m : helped.items)
        m->setThreaded(false);
}

// A chain: a source, a module reading it, one reading that, and the end.
// Each output depends on the block count, so a block read from the wrong
// side of a run shows.
struct ChainPatch {
    ChainPatch(test::FakeNodletContext& context, DSPInfo& dsp)
    {
        source.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = Sample(self.blocks) + Sample(k) / Sample(128);
        };
        for (TestModule* m : {&a, &b, &end})
            m->pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(self.blocks);
            };
        for (TestModule* m : {&source, &a, &b, &end})
            m->init(&context, &dsp);
        test::connectSample(source, 0, a, 0);
        test::connectSample(a, 0, b, 0);
        test::connectSample(b, 0, end, 0);
    }
    std::vector<Nodlet*> all() { return {&source, &a, &b, &end}; }
    TestModule source, a, b, end;
};

// Items X (the chain's source) and Y (its second module) with R (the first)
// between them. R may run its block ahead of the walk at the block start,
// as a file player does (it then reads X as it stands). R is a node like
// any other: done for the stamp when run ahead, run where first needed
// otherwise, and Y reads it without the pull in either case.
TEST_F(CompiledItems, AModuleThatRunsAheadBetweenItemsIsANode)
{
    ChainPatch one(context, dsp), items(context, dsp);
    for (ChainPatch* p : {&one, &items})
        markRunsAhead(p->a);
    auto runAheadEveryThird = [&](uint64_t stamp, int block) {
        if (block % 3 == 0) {
            for (ChainPatch* p : {&one, &items})
                EXPECT_TRUE(runSettledStep(p->a, stamp));
        }
    };
    runTwoItemsBeside(one, items, items.source, items.b, 8, runAheadEveryThird,
                      [&](int block) { EXPECT_EQ(items.a.blocks, block); });
}

// E (the chain's source), then F reading E, walked before the item I that
// reads F. In the third block E is busy on a worker late from the block
// before when the walk reaches it: the walk stops there, and I, once E is
// free, runs E and then F for this block before it reads F (the walk used
// to run F on E's block before, and I heard that).
TEST_F(CompiledItems, AnItemRunsWhatTheWalkLeftBehindABusyModule)
{
    ChainPatch one(context, dsp), items(context, dsp);
    BlockRunner oneRunner(0);
    oneRunner.publish(one.all());
    items.b.setThreaded(true);
    BlockSchedule schedule;
    schedule.build(items.all());
    ASSERT_EQ(schedule.workerItemCount(), 1u);
    ASSERT_NE(schedule.workerRun(0)->entry, BlockSchedule::kPulledItem);
    NodletRunState& held = NodletRunState::of(items.source);
    for (int block = 1; block <= 5; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        oneRunner.runBlock(stamp);
        if (block == 3)
            std::thread([&] { ASSERT_TRUE(held.takeWalkClaim(stamp)); }).join();
        schedule.runBeforeWorkers(stamp);
        if (block == 3) {
            EXPECT_EQ(items.a.blocks, 2) << "run on E's block before";
            held.releaseWalkClaim();
        }
        BlockSchedule::runItem(schedule.workerRun(0), stamp);
        schedule.runAfterWorkers(stamp);
        ASSERT_EQ(items.source.blocks, block);
        ASSERT_EQ(items.a.blocks, block);
        ASSERT_TRUE(same(one.end, items.end)) << "block " << block;
    }
    items.b.setThreaded(false);
}

// E, then F reading E, walked before the items; the node N reads the item
// X and F, and the item Y reads N and E. In the third block E is still busy
// on a worker late from the block before when Y, run first, needs N: past
// the deadline F and Y read E as silence, and N runs X there first and
// hears it (the pull N fell back to heard X, which no thread had started,
// as silence too). E runs for the block once it is free.
TEST_F(CompiledItems, ANodePastALateModulesDeadlineHearsWhatIsDone)
{
    dsp.offline = 0;  // the deadline of one block, not the offline renderer's
    TestModule e, f, x, n, y, end;
    e.pins(SignalSample, 0, 1).outputLevel = Sample(100);
    x.pins(SignalSample, 0, 1).outputLevel = Sample(1);
    f.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5);
    };
    for (TestModule* m : {&n, &y})
        m->pins(SignalSample, 2, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] + self.samplePorts().in(1)[k];
        };
    end.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
    };
    for (TestModule* m : {&e, &f, &x, &n, &y, &end})
        m->init(&context, &dsp);
    test::connectSample(e, 0, f, 0);
    test::connectSample(x, 0, n, 0);
    test::connectSample(f, 0, n, 1);
    test::connectSample(n, 0, y, 0);
    test::connectSample(e, 0, y, 1);
    test::connectSample(y, 0, end, 0);
    x.setThreaded(true);
    y.setThreaded(true);
    BlockSchedule schedule;
    const BlockSchedule::WorkerItem* runs[2] = {};
    ASSERT_NO_FATAL_FAILURE(compileTwoItems(schedule, {&e, &f, &x, &n, &y, &end}, runs));
    if (&runs[0]->state->module != &y)
        std::swap(runs[0], runs[1]);
    NodletRunState& held = NodletRunState::of(e);
    for (int block = 1; block <= 4; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        const bool late = block == 3;
        if (late)
            std::thread([&] { ASSERT_TRUE(held.takeWalkClaim(stamp)); }).join();
        schedule.runBeforeWorkers(stamp);
        BlockSchedule::runItem(runs[0], stamp);
        if (late)
            held.releaseWalkClaim();
        BlockSchedule::runItem(runs[1], stamp);
        schedule.runAfterWorkers(stamp);
        for (TestModule* m : {&e, &f, &x, &n, &y, &end})
            ASSERT_EQ(m->blocks, block);
        const Sample expected = late ? Sample(1) : Sample(151);
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(end.getSampleOutputBuffer(0)[k], expected) << "block " << block << " sample " << k;
    }
    x.setThreaded(false);
    y.setThreaded(false);
}

// An item X on a cycle through the node N it reads back (N reads X, the end
// reads N): X reads N's block before as it stands, and N then runs on X's
// block (X used to run N first, on X's block before).
TEST_F(CompiledItems, AnItemReadsANodeOnItsCycleAsItStands)
{
    struct Patch {
        TestModule source, x, n, end;
        std::vector<Nodlet*> all() { return {&source, &x, &n, &end}; }
    };
    Patch one, items;
    for (Patch* p : {&one, &items}) {
        p->source.pins(SignalSample, 0, 1).outputLevel = Sample(0.5);
        p->x.pins(SignalSample, 2, 1).onProcess = [](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] =
                    self.samplePorts().in(0)[k] + self.samplePorts().in(1)[k] * Sample(0.25) + Sample(self.blocks);
        };
        for (TestModule* m : {&p->n, &p->end})
            m->pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
                for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                    self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + Sample(k) / Sample(64);
            };
        for (Nodlet* m : p->all())
            static_cast<TestModule*>(m)->init(&context, &dsp);
        test::connectSample(p->source, 0, p->x, 0);
        test::connectSample(p->n, 0, p->x, 1);   // back: the block before
        test::connectSample(p->x, 0, p->n, 0);
        test::connectSample(p->n, 0, p->end, 0);
    }
    BlockRunner oneRunner(0);
    oneRunner.publish(one.all());
    items.x.setThreaded(true);
    BlockSchedule schedule;
    schedule.build(items.all());
    ASSERT_EQ(schedule.workerItemCount(), 1u);
    ASSERT_NE(schedule.workerRun(0)->entry, BlockSchedule::kPulledItem);
    for (int block = 1; block <= 5; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        oneRunner.runBlock(stamp);
        schedule.runBeforeWorkers(stamp);
        BlockSchedule::runItem(schedule.workerRun(0), stamp);
        schedule.runAfterWorkers(stamp);
        ASSERT_EQ(items.n.blocks, block);
        ASSERT_TRUE(same(one.end, items.end)) << "block " << block;
    }
    items.x.setThreaded(false);
}

// An item the pull gathers for (it reads a module outside the list) read
// by a compiled item that a thread starts first: the reader runs it there
// and hears its block, not silence.
TEST_F(CompiledItems, AnItemReadsAPulledItemNoThreadHadStarted)
{
    TestModule outside, pulled, reader;
    outside.pins(SignalSample, 0, 1).outputLevel = Sample(2);
    pulled.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] + Sample(self.blocks);
    };
    reader.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        std::memcpy(self.samplePorts().out(0), self.samplePorts().in(0), sizeof(Sample) * self.dsp().bufferSize);
    };
    for (TestModule* m : {&outside, &pulled, &reader})
        m->init(&context, &dsp);
    test::connectSample(outside, 0, pulled, 0);
    test::connectSample(pulled, 0, reader, 0);
    pulled.setThreaded(true);
    reader.setThreaded(true);
    BlockSchedule schedule;
    schedule.build({&pulled, &reader});
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    const BlockSchedule::WorkerItem* runs[2] = {schedule.workerRun(0), schedule.workerRun(1)};
    if (&runs[0]->state->module != &reader)
        std::swap(runs[0], runs[1]);
    ASSERT_EQ(runs[1]->entry, BlockSchedule::kPulledItem);
    ASSERT_NE(runs[0]->entry, BlockSchedule::kPulledItem);
    for (int block = 1; block <= 3; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        schedule.runBeforeWorkers(stamp);
        BlockSchedule::runItem(runs[0], stamp);
        BlockSchedule::runItem(runs[1], stamp);
        EXPECT_EQ(pulled.blocks, block);
        EXPECT_EQ(reader.getSampleOutputBuffer(0)[0], Sample(2 + block)) << "block " << block;
    }
    pulled.setThreaded(false);
    reader.setThreaded(false);
}

// A walk with an item the pull gathers for (it reads a module outside the
// list) beside a compiled one: no mark keeps a step from fencing either,
// or what the pulled item pulls. A block beside a step that fences the
// compiled item leaves it, and the end reading it, as they stand and plays
// the pulled item on; one beside a step that fences what the pulled item
// pulls, or the pulled item, leaves the pulled item as it stands (the end
// reading its samples of the block before) and plays the compiled item on.
TEST_F(CompiledItems, APulledItemIsLeftWhileAStepFencesWhatItPulls)
{
    TestModule outside, pulled, source, item, end;
    outside.pins(SignalSample, 0, 1);
    pulled.pins(SignalSample, 1, 1);
    source.pins(SignalSample, 0, 1);
    item.pins(SignalSample, 1, 1);
    end.pins(SignalSample, 2, 1);
    for (TestModule* m : {&outside, &pulled, &source, &item, &end})
        m->init(&context, &dsp);
    test::connectSample(outside, 0, pulled, 0);
    test::connectSample(source, 0, item, 0);
    test::connectSample(pulled, 0, end, 0);
    test::connectSample(item, 0, end, 1);
    pulled.setThreaded(true);
    item.setThreaded(true);
    BlockSchedule schedule;
    schedule.build({&pulled, &source, &item, &end});
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    EXPECT_TRUE(schedule.itemsLeaveFenced());
    for (TestModule* m : {&outside, &pulled, &source, &item, &end})
        EXPECT_FALSE(NodletRunState::of(*m).readByWorkers) << m->getUID();
    uint64_t stamp = 0;
    auto block = [&] {
        stamp += 64;
        schedule.runBeforeWorkers(stamp);
        for (uint32_t i = 0; i < schedule.workerItemCount(); ++i)
            BlockSchedule::runItem(schedule.workerRun(i), stamp);
        schedule.runAfterWorkers(stamp);
    };
    block();
    struct Case {
        TestModule* fenced;
        int pulledRuns, itemRuns, endRuns;  // in the two blocks beside the step
    };
    const Case cases[] = {{&item, 2, 0, 0}, {&outside, 0, 2, 2}, {&pulled, 0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fenced == &item ? "item" : c.fenced == &outside ? "outside" : "pulled");
        const int before[] = {outside.blocks, pulled.blocks, item.blocks, end.blocks};
        HandoverMutex lock("fenced");
        HandoverMutex::Fence* fences[] = {&NodletRunState::of(*c.fenced).fenced};
        lock.lockFenced(fences, 1);
        block();
        block();
        lock.unlock();
        EXPECT_EQ(pulled.blocks - before[1], c.pulledRuns);
        EXPECT_EQ(outside.blocks - before[0], c.pulledRuns) << "pulled by the pulled item alone";
        EXPECT_EQ(item.blocks - before[2], c.itemRuns);
        EXPECT_EQ(end.blocks - before[3], c.endRuns);
        block();
        EXPECT_EQ(pulled.blocks - before[1], c.pulledRuns + 1) << "plays again";
        EXPECT_EQ(item.blocks - before[2], c.itemRuns + 1);
        EXPECT_EQ(end.blocks - before[3], c.endRuns + 1);
    }
    pulled.setThreaded(false);
    item.setThreaded(false);
}

} // namespace
} // namespace tarvik
