// Blocks on a driver's thread beside edits of the cables into and out of a
// DSP adapter, and of those inside its group: the steps fence the adapter
// (and the module at a cable's other end), or the group of the top level
// that holds it, and the rest of the patch plays every block, however long
// each step takes.
#include "devices/manager/DeviceManager.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tarvik::test {
namespace {

// A DSP adapter whose cable changes take their time: the step that links
// or unlinks it waits in the middle (SlowStep) while it holds the graph lock.
class SlowAdapter : public DSPAdapter {
public:
    using DSPAdapter::DSPAdapter;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        DSPAdapter::connectionStateChanged(direction, channel, disconnected);
        if (slow)
            SlowStep::wait(slow);
    }
    SlowStep* slow = nullptr;
};

// Passes its input on, sample by sample, counting its blocks; a step that
// changes its cables calls inStep while it holds the graph lock.
class PassOn : public TestModule {
public:
    PassOn()
    {
        pins(SignalSample, 1, 1);
        onProcess = [this](TestModule& self) {
            runs.fetch_add(1);
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k];
        };
    }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        TestModule::connectionStateChanged(direction, channel, disconnected);
        if (inStep)
            inStep();
    }
    std::atomic<int> runs{0};
    std::function<void()> inStep;
};

Link cable(Nodlet& from, Nodlet& to)
{
    return Link{from.getUID(), 0, to.getUID(), 0};
}

// A slow adapter in 1-sample mode of a group that passes its input on
// through inner; not yet in a patch.
SlowAdapter* passingAdapter(NodletInstance& instance, PassOn*& inner)
{
    auto* group = new NodletGroup(nullptr);
    group->init(&instance, instance.getDSPInfo());
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    inner = new PassOn();
    inner->init(&instance, instance.getDSPInfo());
    group->addNodlet(inner);
    EXPECT_TRUE(group->linkNodlets(cable(*group, *inner), true));
    EXPECT_TRUE(group->linkNodlets(cable(*inner, *group), true));
    std::string message;
    const std::unique_ptr<DSPInfo> settings =
        DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), false, 1.0, message);
    EXPECT_TRUE(settings) << message;
    return new SlowAdapter(&instance, group, settings.get(), false, 1.0);
}

// The adapter (1-sample mode, a group passing its input on) between two
// modules of its own (PlayedBeside), beside the source and the end that no
// edit touches.
class AdapterCablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        host = std::make_unique<PatchHost>(48000, 64);
        NodletInstance& instance = host->instance();
        adapter = &host->add(passingAdapter(instance, inner));
        patch = std::make_unique<PlayedBeside>(*host, *adapter);
        patch->into.outputLevel = Sample(0.25);
        driver = std::make_unique<BlockDriver>(instance, patch->source, patch->end);
        slow = std::make_unique<SlowStep>(SlowStep{*driver});
        adapter->slow = slow.get();
    }
    void TearDown() override
    {
        if (adapter)
            adapter->slow = nullptr;
        driver.reset();
        host.reset();
        DeviceManager::destroy();
    }

    std::unique_ptr<PatchHost> host;
    SlowAdapter* adapter = nullptr;
    PassOn* inner = nullptr;
    std::unique_ptr<PlayedBeside> patch;
    std::unique_ptr<BlockDriver> driver;
    std::unique_ptr<SlowStep> slow;
};

// Each cable taken away and made again outside a hold; then the module
// feeding the adapter deleted in a hold, and a new one linked in its place
// in another (the delete's undo): every block of the steps plays the source
// into the end, and the adapter plays again at the end.
TEST_F(AdapterCablesTest, CablesIntoAndOutOfADSPAdapterChangeBesideTheBlocks)
{
    LogCapture quiet;
    NodletInstance& instance = host->instance();
    NodletGroup& root = host->root();
    for (const Link& l : {cable(patch->into, *adapter), cable(*adapter, patch->outOf)}) {
        ASSERT_TRUE(root.unlinkNodlets(l, true));
        ASSERT_TRUE(root.linkNodlets(l, true));
    }
    EXPECT_EQ(slow->waits, 4);
    {
        GraphChangeHold hold(&instance);
        instance.freeRemoved(root.removeNodlet(patch->into.getUID(), true, false));
    }
    TestModule* into = nullptr;
    {
        GraphChangeHold hold(&instance);
        into = &host->add(&(new TestModule())->pins(SignalSample, 0, 1));
        into->outputLevel = Sample(0.5);
        ASSERT_TRUE(root.linkNodlets(cable(*into, *adapter), true));
    }
    EXPECT_EQ(slow->waits, 6);
    EXPECT_GE(slow->ran, slow->waits);
    EXPECT_EQ(slow->missed, 0) << "of " << slow->ran + slow->missed << " blocks";
    adapter->slow = nullptr;
    const int ran = driver->ran.load();
    while (driver->ran.load() < ran + 4 && driver->missed.load() == 0)
        std::this_thread::yield();
    driver->stop();
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_EQ(adapter->getSampleOutputBuffer(0)[63], Sample(0.5)) << "the adapter plays again";
}

// The cable inside the adapter's group taken away and made again from the
// group's own window, outside a hold and in one: each step waits until a
// block ran beside it, and the adapter runs none of its group meanwhile.
TEST_F(AdapterCablesTest, CablesInsideAnAdaptersGroupChangeWhileItsBlocksLeaveIt)
{
    LogCapture quiet;
    adapter->slow = nullptr;
    int runsInSteps = 0;
    inner->inStep = [&] {
        const int before = inner->runs.load();
        SlowStep::wait(slow.get());
        runsInSteps += inner->runs.load() - before;
    };
    NodletGroup* group = adapter->getGroup();
    for (bool held : {false, true}) {
        std::optional<GraphChangeHold> hold;
        if (held)
            hold.emplace(&host->instance());
        ASSERT_TRUE(group->unlinkNodlets(cable(*inner, *group), true));
        ASSERT_TRUE(group->linkNodlets(cable(*inner, *group), true));
    }
    inner->inStep = nullptr;
    EXPECT_EQ(slow->waits, 4);
    EXPECT_EQ(runsInSteps, 0) << "the adapter ran its group while a step changed it";
    EXPECT_EQ(slow->missed, 0) << "of " << slow->ran + slow->missed << " blocks";
    const int ran = driver->ran.load();
    while (driver->ran.load() < ran + 4 && driver->missed.load() == 0)
        std::this_thread::yield();
    driver->stop();
    EXPECT_EQ(adapter->getSampleOutputBuffer(0)[63], Sample(0.25)) << "the adapter plays again";
}

// The adapter of AdapterCablesTest inside a group of the top level, between
// two modules of the group; the group plays into the end's second input.
// The cables into and out of the adapter, and the one inside its group,
// each taken away and made again outside a hold and in one: every step
// fences the group, and every block plays the source into the end.
TEST(NestedAdapterCablesTest, CablesOfAnAdapterInsideAGroupChangeBesideTheBlocks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    {
        PatchHost host(48000, 64);
        NodletInstance& instance = host.instance();
        TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        NodletGroup& outer = host.add(new NodletGroup(nullptr));
        outer.setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        PassOn* inner = nullptr;
        SlowAdapter* adapter = passingAdapter(instance, inner);
        NodletGroup* group = adapter->getGroup();
        auto* into = new TestModule();
        into->pins(SignalSample, 0, 1).outputLevel = Sample(0.25);
        auto* outOf = new PassOn();
        for (Nodlet* m : {static_cast<Nodlet*>(into), static_cast<Nodlet*>(adapter), static_cast<Nodlet*>(outOf)}) {
            m->init(&instance, outer.getDSPInfo());
            outer.addNodlet(m);
        }
        const Link cables[] = {cable(*into, *adapter), cable(*adapter, *outOf)};
        for (const Link& l : cables)
            ASSERT_TRUE(outer.linkNodlets(l, true));
        ASSERT_TRUE(outer.linkNodlets(cable(*outOf, outer), true));
        ASSERT_TRUE(host.link(outer, 0, end, 1));
        BlockDriver driver(instance, source, end);
        SlowStep slow{driver};
        adapter->slow = &slow;
        for (bool held : {false, true}) {
            std::optional<GraphChangeHold> hold;
            if (held)
                hold.emplace(&instance);
            for (const Link& l : cables) {
                ASSERT_TRUE(outer.unlinkNodlets(l, true));
                ASSERT_TRUE(outer.linkNodlets(l, true));
            }
        }
        adapter->slow = nullptr;
        inner->inStep = [&] { SlowStep::wait(&slow); };
        for (bool held : {false, true}) {
            std::optional<GraphChangeHold> hold;
            if (held)
                hold.emplace(&instance);
            ASSERT_TRUE(group->unlinkNodlets(cable(*inner, *group), true));
            ASSERT_TRUE(group->linkNodlets(cable(*inner, *group), true));
        }
        inner->inStep = nullptr;
        EXPECT_EQ(slow.waits, 12);
        EXPECT_GE(slow.ran, slow.waits);
        EXPECT_EQ(slow.missed, 0) << "of " << slow.ran + slow.missed << " blocks";
        const int ran = driver.ran.load();
        while (driver.ran.load() < ran + 4 && driver.missed.load() == 0)
            std::this_thread::yield();
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
        EXPECT_EQ(outOf->runs.load() > 0 && adapter->getSampleOutputBuffer(0)[63] == Sample(0.25), true)
            << "the adapter plays again";
    }
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
