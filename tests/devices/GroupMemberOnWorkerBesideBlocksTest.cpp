// Blocks on a driver's thread while a member of a group the patch plays is
// put on a DSP worker and taken off it again, the editor made to wait in
// the middle of every step until blocks ran beside it, as a descheduled GUI
// thread would: the chain no edit touches hears every block, and the group
// plays on, on the worker and off it. Also run under the thread sanitizer.
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/WorkerAssignment.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "support/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

// A module whose name is read in the middle of the step that puts it on a
// worker or takes it off one (the worker logs it there): inStep runs then,
// under the graph lock.
class NamedInItsStep : public TestModule {
public:
    const std::string& getName() const override
    {
        if (inStep)
            inStep();
        return TestModule::getName();
    }
    std::function<void()> inStep;
};

Link memberCable(Nodlet& from, Nodlet& to)
{
    Link link;
    link.producerUID = from.getUID();
    link.listenerUID = to.getUID();
    return link;
}

class GroupMemberOnWorkerBesideBlocksTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        host = std::make_unique<PatchHost>(48000, 64);
        ASSERT_TRUE(addUntouchedChain(*host, source, end));
        DSPWorkerThreadPool::instance()->createWorkers(1);
    }
    void TearDown() override
    {
        driver.reset();
        // The worker leaves the groups it listens to here: it is freed on its
        // own thread once the pool is gone.
        for (NodletGroup* group : groups)
            group->removeListener(DSPWorkerThreadPool::instance()->getWorker(0));
        releaseWorkers(host->root());
        host.reset();
        DeviceManager::destroy();
    }
    // A group of the patch's level from a source playing 7 into an end its
    // driver runs, holding (GetParam() groups deep) the member between the
    // innermost group's pins.
    void playGroupHolding(NamedInItsStep& member)
    {
        NodletInstance& instance = host->instance();
        NodletGroup* holder = &host->root();
        TestModule& sideSource = host->add(&(new TestModule())->pins(SignalSample, 0, 1));
        sideSource.outputLevel = Sample(7);
        sideEnd = &host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        for (int d = 0; d < GetParam(); ++d) {
            auto* group = new NodletGroup(holder);
            group->init(&instance, holder->getDSPInfo());
            holder->addNodlet(group);
            group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
            if (d == 0) {
                ASSERT_TRUE(host->link(sideSource, 0, *group, 0));
                ASSERT_TRUE(host->link(*group, 0, *sideEnd, 0));
            } else {
                ASSERT_TRUE(holder->linkNodlets(memberCable(*holder, *group), true));
                ASSERT_TRUE(holder->linkNodlets(memberCable(*group, *holder), true));
            }
            holder = group;
            groups.push_back(group);
        }
        member.pins(SignalSample, 1, 1);
        member.onProcess = [](TestModule& self) { self.samplePorts().out(0)[0] = self.samplePorts().in(0)[0]; };
        member.init(&instance, holder->getDSPInfo());
        holder->addNodlet(&member);
        ASSERT_TRUE(holder->linkNodlets(memberCable(*holder, member), true));
        ASSERT_TRUE(holder->linkNodlets(memberCable(member, *holder), true));
    }

    std::unique_ptr<PatchHost> host;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    TestModule* sideEnd = nullptr;
    std::unique_ptr<BlockDriver> driver;
    std::vector<NodletGroup*> groups;
};

// Put on the worker and taken off it 15 times each: every step waits
// (a quarter of a second at most) until two blocks ran beside it.
TEST_P(GroupMemberOnWorkerBesideBlocksTest, EveryStepPuttingAGroupsMemberOnAWorkerAndBackRunsBesideTheBlocks)
{
    LogCapture quiet;
    auto* member = new NamedInItsStep();
    ASSERT_NO_FATAL_FAILURE(playGroupHolding(*member));
    driver = std::make_unique<BlockDriver>(host->instance(), *source, *end);
    int steps = 0;
    member->inStep = [&] {
        ++steps;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        const int before = driver->ran.load();
        while (driver->ran.load() < before + 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(assignToWorker(&host->instance(), *member, 0), i % 2 == 0 ? 0 : -1) << "at step " << i;
    member->inStep = nullptr;
    EXPECT_FALSE(member->isWorkerOwned());
    EXPECT_GE(steps, 30);
    const int ran = driver->ran.load();
    while (driver->ran.load() < ran + 4)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    driver->stop();
    EXPECT_EQ(driver->missed.load(), 0) << "blocks of the untouched chain lost";
    EXPECT_EQ(sideEnd->samplePorts().in(0)[0], Sample(7)) << "the group plays on";
}

INSTANTIATE_TEST_SUITE_P(GroupsDeep, GroupMemberOnWorkerBesideBlocksTest, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
} // namespace tarvik::test
