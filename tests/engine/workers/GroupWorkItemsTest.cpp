#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"

#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;

std::atomic<int> groupPassWakes{0};
void countGroupPassWake(uint64_t)
{
    groupPassWakes.fetch_add(1);
}

// A source, a group and an end in the root; in the group a member reading
// its input pin, a group nested there reading that member, and a second
// member: the group's output sums the nested group and that member; the
// nested group sums one member reading its input pin and one source. Each
// module keeps a running count (TestModule::halfSumCounting).
struct NestedPatch {
    NestedPatch(DSPInfo& dsp) : context(&dsp), root(nullptr)
    {
        root.init(&context, &dsp);
        outer = group(root);
        inner = group(*outer);
        end = add(root, 1);
        source = add(root, 0);
        a = add(*outer, 1);
        b = add(*outer, 0);
        h1 = add(*inner, 1);
        h2 = add(*inner, 0);
        link(root, *source, *outer);
        link(root, *outer, *end);
        link(*outer, *outer, *a);
        link(*outer, *a, *inner);
        link(*outer, *inner, *outer);
        link(*outer, *b, *outer);
        link(*inner, *inner, *h1);
        link(*inner, *h1, *inner);
        link(*inner, *h2, *inner);
    }
    static NodletGroup* group(NodletGroup& parent)
    {
        auto* g = new NodletGroup(&parent);
        g->init(parent.getContext(), parent.getDSPInfo());
        parent.addNodlet(g);
        g->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        return g;
    }
    static TestModule* add(NodletGroup& into, uint32_t inputs)
    {
        auto* m = new TestModule();
        m->pins(SignalSample, inputs, 1).halfSumCounting();
        m->init(into.getContext(), into.getDSPInfo());
        into.addNodlet(m);
        return m;
    }
    static void link(NodletGroup& in, Nodlet& from, Nodlet& to)
    {
        ASSERT_TRUE(in.linkNodlets(Link{from.getUID(), 0, to.getUID(), 0}, true));
    }
    // The walked side: the root's schedule and every group's walk, as the
    // instance publishes them.
    void publish(BlockRunner& runner) { publishRoot(runner, root); }
    static void publishRoot(BlockRunner& runner, NodletGroup& root)
    {
        std::vector<Nodlet*> members;
        root.getChildren(members);
        runner.publish(BlockSchedule::drivenPart(members));
        for (Nodlet* m : members)
            publishNestedWalks(*m);
    }
    static const BlockSchedule* walkOf(NodletGroup& group)
    {
        BlockRunner* walk = BlockRunner::from(NodletRunState::of(*group.getOutputPinModule()).groupWalk.load());
        return walk ? walk->current() : nullptr;
    }
    std::vector<Nodlet*> compared() { return {end, source, outer, a, b, inner, h1, h2}; }

    test::FakeNodletContext context;
    NodletGroup root;
    NodletGroup* outer;
    NodletGroup* inner;
    TestModule *end, *source, *a, *b, *h1, *h2;
};

// A source into a group into an end, in a root of their own: the test adds
// the group's members.
struct GroupPatch {
    explicit GroupPatch(DSPInfo& dsp) : context(&dsp), root(nullptr)
    {
        root.init(&context, &dsp);
        group = NestedPatch::group(root);
        source = NestedPatch::add(root, 0);
        end = NestedPatch::add(root, 1);
        end->drivenEnd();
        NestedPatch::link(root, *source, *group);
        NestedPatch::link(root, *group, *end);
    }
    test::FakeNodletContext context;
    NodletGroup root;
    NodletGroup* group;
    TestModule *source, *end;
};

class GroupWorkItems : public ::testing::Test {
protected:
    GroupWorkItems() : dsp(44100, 64, 512, 2, 0, 0) { dsp.offline = 1; }
    void TearDown() override { DSPWorkerThreadPool::destroy(); }
    DSPInfo dsp;
    test::LogCapture quiet;
};

// Worker-owned members of groups, at either depth: a group on a worker
// inside a plain group, that group on a worker too (a worker-owned group
// inside a worker-owned group), and plain members on workers. Each group's
// walk hands its worker-owned members out as its worker items, compiled
// (their inputs gathered by the walk, nothing pulled), so the pool's own
// passes are never wanted, and every module gives the one thread's samples
// and runs once a block.
TEST_F(GroupWorkItems, WorkerOwnedMembersAreTheirGroupsWalkItemsAndGiveTheOneThreadsSamples)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(2);
    struct Case {
        const char* name;
        std::vector<int> onWorkers;  // indices into compared()
        uint32_t outerItems;
        uint32_t innerItems;
    };
    const Case cases[] = {
        {"nested group", {5}, 1, 0},
        {"both groups", {2, 5}, 1, 0},
        {"plain members", {3, 7}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedPatch one(dsp), walked(dsp);
        std::vector<Nodlet*> modules = walked.compared();
        for (int i : c.onWorkers)
            ASSERT_GE(pool->assignWorker(modules[size_t(i)], i % 2), 0);
        walked.end->drivenEnd();
        BlockRunner runner(0);
        walked.publish(runner);
        groupPassWakes = 0;
        for (int block = 1; block <= 8; ++block) {
            const uint64_t stamp = uint64_t(block) * 64;
            ASSERT_TRUE(runner.runBlock(stamp, &countGroupPassWake));
            walked.end->evaluateForStamp(stamp);
            one.end->evaluateForStamp(stamp);
            const std::vector<Nodlet*> reference = one.compared();
            for (size_t m = 0; m < modules.size(); ++m)
                for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                    ASSERT_EQ(modules[m]->getSampleOutputBuffer(0)[k], reference[m]->getSampleOutputBuffer(0)[k])
                        << "module " << m << " sample " << k << " block " << block;
        }
        EXPECT_EQ(groupPassWakes.load(), 0);
        EXPECT_FALSE(runner.current()->needsWorkerPasses());
        EXPECT_EQ(runner.overloads(), 0u);
        for (TestModule* m : {walked.a, walked.b, walked.h1, walked.h2, walked.source})
            EXPECT_EQ(m->blocks, 8);
        const std::pair<NodletGroup*, uint32_t> walks[] = {{walked.outer, c.outerItems},
                                                           {walked.inner, c.innerItems}};
        for (const auto& [group, items] : walks) {
            const BlockSchedule* walk = NestedPatch::walkOf(*group);
            ASSERT_NE(walk, nullptr);
            ASSERT_EQ(walk->workerItemCount(), items) << group->getUID();
            for (uint32_t i = 0; i < items; ++i) {
                EXPECT_NE(walk->workerRun(i)->entry, BlockSchedule::kPulledItem);
                EXPECT_TRUE(walk->workerItem(i)->walkedItem.load());
            }
        }
        // A walk emptied by an edit leaves its worker-owned members to no
        // pass until it is compiled again.
        clearGroupWalk(*walked.outer);
        EXPECT_FALSE(runner.current()->needsWorkerPasses());
        walked.publish(runner);
        EXPECT_FALSE(runner.current()->needsWorkerPasses());
        for (int i : c.onWorkers)
            pool->removeFromWorker(i % 2, modules[size_t(i)]);
    }
}

// Items X and Y with a group G between them whose second member is
// disabled: G runs (its own flag is on) and is walked like any module
// between items, a node Y's compiled entry reads, where it was left out of
// the walks and pulled, on the item's thread. The same patch on one thread
// is the reference.
TEST_F(GroupWorkItems, AGroupWithADisabledMemberBetweenItemsIsWalked)
{
    struct Patch {
        explicit Patch(DSPInfo& dsp) : context(&dsp), root(nullptr)
        {
            root.init(&context, &dsp);
            x = NestedPatch::add(root, 0);
            group = NestedPatch::group(root);
            y = NestedPatch::add(root, 1);
            end = NestedPatch::add(root, 1);
            end->drivenEnd();
            a = NestedPatch::add(*group, 1);
            off = NestedPatch::add(*group, 0);
            off->setEnabled(false);
            NestedPatch::link(root, *x, *group);
            NestedPatch::link(root, *group, *y);
            NestedPatch::link(root, *y, *end);
            NestedPatch::link(*group, *group, *a);
            NestedPatch::link(*group, *a, *group);
        }
        void publish(BlockRunner& runner)
        {
            std::vector<Nodlet*> members;
            root.getChildren(members);
            runner.publish(BlockSchedule::drivenPart(members));
            publishNestedWalks(*group);
        }
        std::vector<Nodlet*> compared() { return {x, group, a, y, end}; }
        test::FakeNodletContext context;
        NodletGroup root;
        NodletGroup* group;
        TestModule *x, *y, *end, *a, *off;
    };
    Patch one(dsp), helped(dsp);
    BlockRunner oneRunner(0), helpedRunner(2);
    one.publish(oneRunner);
    helped.x->setThreaded(true);
    helped.y->setThreaded(true);
    helped.publish(helpedRunner);
    for (int block = 1; block <= 8; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        ASSERT_TRUE(oneRunner.runBlock(stamp));
        ASSERT_TRUE(helpedRunner.runBlock(stamp));
        one.end->evaluateForStamp(stamp);
        helped.end->evaluateForStamp(stamp);
        const std::vector<Nodlet*> reference = one.compared();
        const std::vector<Nodlet*> modules = helped.compared();
        for (size_t m = 0; m < modules.size(); ++m)
            for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                ASSERT_EQ(modules[m]->getSampleOutputBuffer(0)[k], reference[m]->getSampleOutputBuffer(0)[k])
                    << "module " << m << " sample " << k << " block " << block;
        ASSERT_EQ(helped.a->blocks, block);
    }
    const BlockSchedule& schedule = *helpedRunner.current();
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_NE(schedule.workerRun(i)->entry, BlockSchedule::kPulledItem) << "item " << i;
    EXPECT_EQ(helpedRunner.overloads(), 0u);
    helped.x->setThreaded(false);
    helped.y->setThreaded(false);
}

// A group without outputs on a worker, holding a member that reads its
// input pin and an end ticked after the block that reads that member: the
// item runs the group's walk where it runs the group, so the tick finds its
// inputs gathered for this block and pulls nothing.
TEST_F(GroupWorkItems, AGroupWithoutOutputsOnAWorkerRunsItsMembersWalkThere)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    test::FakeNodletContext context(&dsp);
    NodletGroup root(nullptr);
    root.init(&context, &dsp);
    bool ticking = false;
    int pulledInTick = 0;
    auto* source = new TestModule();
    source->pins(SignalSample, 0, 1).onProcess = [&](TestModule& self) {
        pulledInTick += ticking;
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = Sample(self.blocks * 100 + int(k));
    };
    source->init(&context, &dsp);
    root.addNodlet(source);
    auto* group = new NodletGroup(&root);
    group->init(&context, &dsp);
    root.addNodlet(group);
    group->setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* half = new TestModule();
    half->pins(SignalSample, 1, 1).onProcess = [&](TestModule& self) {
        pulledInTick += ticking;
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5);
    };
    auto* end = new TestModule();
    end->pins(SignalSample, 1, 0);
    for (TestModule* m : {half, end}) {
        m->init(&context, &dsp);
        group->addNodlet(m);
    }
    NodletRunState::of(*end).ticksAfter = true;
    NestedPatch::link(root, *source, *group);
    NestedPatch::link(*group, *group, *half);
    NestedPatch::link(*group, *half, *end);
    ASSERT_GE(pool->assignWorker(group, 0), 0);
    BlockRunner runner(0);
    NestedPatch::publishRoot(runner, root);
    for (int block = 1; block <= 4; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        ASSERT_TRUE(runner.runBlock(stamp));
        ASSERT_EQ(runner.current()->workerItemCount(), 1u);
        ticking = true;
        end->gatherInputs(stamp, true);
        ticking = false;
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(end->samplePorts().in(0)[k], Sample(block * 100 + int(k)) * Sample(0.5))
                << "sample " << k << " block " << block;
    }
    EXPECT_EQ(pulledInTick, 0);
    EXPECT_EQ(half->blocks, 4);
    pool->removeFromWorker(0, group);
}

// An edit inside a group compiles the group's walk again at once: the block
// right after it hands the group's worker-owned member out as the walk's item
// (no pool here: the driver runs it), where an emptied walk left it to the
// pool's passes, and runs the member the edit added; one removed is no
// longer named.
TEST_F(GroupWorkItems, AnEditInsideAGroupKeepsItsWorkerOwnedMembersOnItsWalk)
{
    test::PatchHost host(44100, 64);
    NodletGroup& root = host.root();
    NodletGroup* group = NestedPatch::group(root);
    TestModule* source = NestedPatch::add(root, 0);
    TestModule* end = NestedPatch::add(root, 1);
    end->drivenEnd();
    TestModule* worked = NestedPatch::add(*group, 1);
    NestedPatch::link(root, *source, *group);
    NestedPatch::link(root, *group, *end);
    NestedPatch::link(*group, *group, *worked);
    NestedPatch::link(*group, *worked, *group);
    NodletRunState::of(*worked).setThreaded(true);
    NodletInstance& instance = host.instance();
    instance.OnIdle(0);
    uint64_t stamp = 0;
    auto block = [&] {
        stamp += 64;
        ASSERT_TRUE(instance.getBlockRunner()->runBlock(stamp));
        end->evaluateForStamp(stamp);
    };
    block();
    ASSERT_EQ(worked->blocks, 1);

    TestModule* added = NestedPatch::add(*group, 0);
    NestedPatch::link(*group, *added, *group);
    EXPECT_TRUE(NodletRunState::of(*worked).walkedItem.load());
    block();
    EXPECT_EQ(worked->blocks, 2);
    EXPECT_EQ(added->blocks, 1);
    const BlockSchedule* walk = NestedPatch::walkOf(*group);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->workerItemCount(), 1u);

    std::unique_ptr<Nodlet> removed(group->removeNodlet(added->getUID(), true, true));
    ASSERT_EQ(removed.get(), added);
    block();
    EXPECT_EQ(worked->blocks, 3);
    walk = NestedPatch::walkOf(*group);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(std::count(walk->order().begin(), walk->order().end(), added), 0);
}

// A member on a worker that nothing in its group reads, beside one the
// group's output reads, both reading the group's input pin, played with the
// pool woken whenever the walk asks for its passes, as a device's block
// does: the group's walk hands the unread member out as its item, so no
// pass pulls the pin (and runs the group) on a worker beside the driver.
// Both members hear the same input and run once in each block.
TEST_F(GroupWorkItems, AMemberNothingInItsGroupReadsIsItsWalksItemNotAPoolPass)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(2);
    GroupPatch patch(dsp);
    NodletGroup* group = patch.group;
    TestModule* end = patch.end;
    TestModule* read = NestedPatch::add(*group, 1);
    TestModule* unread = NestedPatch::add(*group, 1);
    NestedPatch::link(*group, *group, *read);
    NestedPatch::link(*group, *group, *unread);
    NestedPatch::link(*group, *read, *group);
    ASSERT_GE(pool->assignWorker(unread, 0), 0);
    BlockRunner runner(0);
    NestedPatch::publishRoot(runner, patch.root);
    static DSPWorkerThreadPool* woken;
    woken = pool;
    auto wakePasses = [](uint64_t stamp) { woken->wakeWorkers(stamp); };
    for (int block = 1; block <= 2000; ++block) {
        const uint64_t stamp = uint64_t(block) * 64;
        ASSERT_TRUE(runner.runBlock(stamp, wakePasses));
        end->evaluateForStamp(stamp);
        ASSERT_EQ(unread->blocks, block);
        ASSERT_EQ(read->blocks, block);
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(unread->getSampleOutputBuffer(0)[k], read->getSampleOutputBuffer(0)[k])
                << "sample " << k << " block " << block;
    }
    EXPECT_FALSE(runner.current()->needsWorkerPasses());
    const BlockSchedule* walk = NestedPatch::walkOf(*group);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->workerItemCount(), 1u);
    EXPECT_TRUE(NodletRunState::of(*unread).walkedItem.load());
    pool->removeFromWorker(0, unread);
}

// A group's walk emptied as its patch closes (or an edit empties it): a
// pass of the pool that another patch's block wakes leaves the group's
// worker-owned member, which it would otherwise run by itself, pulling the
// group's input pin beside the GUI thread that frees them.
TEST_F(GroupWorkItems, APassAnotherPatchWakesLeavesTheMembersOfAnEmptiedGroupWalk)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    GroupPatch patch(dsp);
    TestModule* member = NestedPatch::add(*patch.group, 1);
    NestedPatch::link(*patch.group, *patch.group, *member);
    NestedPatch::link(*patch.group, *member, *patch.group);
    ASSERT_EQ(pool->assignWorker(member, 0), 0);
    BlockRunner runner(0);
    NestedPatch::publishRoot(runner, patch.root);
    ASSERT_TRUE(runner.runBlock(64, nullptr));
    patch.end->evaluateForStamp(64);
    ASSERT_EQ(member->blocks, 1);
    clearGroupWalk(*patch.group);
    DSPWorkerThread* worker = pool->getWorker(0);
    for (uint64_t stamp = 1 << 20; stamp < (1 << 20) + 4 * 64; stamp += 64) {
        const uint64_t passes = worker->passCount();
        pool->wakeWorkers(stamp);
        for (int ms = 0; ms < 5000 && worker->passCount() == passes; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(worker->passCount(), passes);
    }
    EXPECT_EQ(member->blocks, 1) << "run by the pool's passes";
    EXPECT_EQ(patch.source->blocks, 1) << "pulled through the group's input pin";
    pool->removeFromWorker(0, member);
}

} // namespace
} // namespace tarvik
