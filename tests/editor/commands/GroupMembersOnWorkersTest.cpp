// A member of a group the patch plays put on a DSP worker and taken off it
// again while the editor, made to sleep inside every step, is descheduled
// there: the rest of the patch plays every block, on every core and on one,
// and the group plays on and off the worker exactly as its twin does.
#include "editor/commands/EditStepsFixtures.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/WorkerAssignment.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

class GroupMembersOnWorkersTest : public SleepyEditsPlayOnTest {
protected:
    // A group of the patch's top level (holding, at `groupsDeep` 2, a group of
    // its own between its pins) from `from` into the input `in` of `to`,
    // with a Gain between the innermost group's pins: the Gain.
    Nodlet* gainInAGroup(Nodlet* from, TestModule* to, uint32_t in, int groupsDeep)
    {
        NodletGroup* outer = makeInner();
        outer->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(root->linkNodlets(link(from, 0, outer, 0), true));
        EXPECT_TRUE(root->linkNodlets(link(outer, 0, to, in), true));
        NodletGroup* holder = outer;
        groups.push_back(outer);
        for (int d = 1; d < groupsDeep; ++d) {
            auto* inner = new NodletGroup(holder);
            inner->init(instance.get(), root->getDSPInfo());
            holder->addNodlet(inner);
            inner->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
            EXPECT_TRUE(holder->linkNodlets(link(holder, 0, inner, 0), true));
            EXPECT_TRUE(holder->linkNodlets(link(inner, 0, holder, 0), true));
            holder = inner;
            groups.push_back(inner);
        }
        Nodlet* gain = make("com.tarvik.Gain", holder);
        EXPECT_TRUE(holder->linkNodlets(link(holder, 0, gain, 0), true));
        EXPECT_TRUE(holder->linkNodlets(link(gain, 0, holder, 0), true));
        return gain;
    }
    // The patch's source plays through a chain of one Gain into the first
    // end and straight into it; a second source plays through two groups
    // alike (groupsDeep) into a second end. The Gain of one group is put on
    // a worker and taken off again, 20 times each, the editor asleep in
    // every step; its twin's Gain was put on the worker from the start. The
    // first end hears every block, and the second end hears from the moved
    // Gain's group, on the worker and off it, exactly what it hears from the
    // twin.
    void putAMemberOnAWorkerAndBack(int groupsDeep)
    {
        ASSERT_NO_FATAL_FAILURE(buildPatch(1));
        TestModule* sideSource = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        sideSource->outputLevel = Sample(0.5);
        TestModule* sideEnd = add(new TestModule("com.tarvik.test.End"), 2, 0);
        sideEnd->drivenEnd();
        Nodlet* moved = gainInAGroup(sideSource, sideEnd, 0, groupsDeep);
        Nodlet* twin = gainInAGroup(sideSource, sideEnd, 1, groupsDeep);
        ASSERT_NO_FATAL_FAILURE(onWorkers({twin}));
        expectHeardAlike(*sideEnd, "before", Sample(0.5));
        EXPECT_TRUE(onAWorkerAndBackWhileSleepy(*moved));
        expectNoneSilent(40);
        expectHeardAlike(*sideEnd, "on the worker", Sample(0.5));
        ASSERT_EQ(assignToWorker(instance.get(), *moved, 0), -1);
        EXPECT_FALSE(moved->isWorkerOwned());
        expectHeardAlike(*sideEnd, "off it again", Sample(0.5));
        // The worker leaves the groups it listens to here: it is freed on its
        // own thread once the pool is gone.
        for (NodletGroup* group : groups)
            group->removeListener(DSPWorkerThreadPool::instance()->getWorker(0));
        offWorkers();
    }
    std::vector<NodletGroup*> groups;  // gainInAGroup's
};

TEST_P(GroupMembersOnWorkersTest, BlocksPlayOnWhileTheEditorSleepsInStepsPuttingAGroupsMemberOnAWorkerAndBack)
{
    LogCapture quiet;
    putAMemberOnAWorkerAndBack(1);
}

TEST_P(GroupMembersOnWorkersTest, BlocksPlayOnWhileTheEditorSleepsInStepsPuttingAMemberOfAGroupInAGroupOnAWorkerAndBack)
{
    LogCapture quiet;
    putAMemberOnAWorkerAndBack(2);
}

INSTANTIATE_TEST_SUITE_P(Cores, GroupMembersOnWorkersTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneCore" : "AllCores"); });

} // namespace
} // namespace tarvik::test
