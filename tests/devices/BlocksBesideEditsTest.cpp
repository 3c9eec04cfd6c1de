// Blocks on a driver's thread and a held edit on the GUI thread: a step of
// the edit that changes only modules no block reaches, or modules the
// patch's walk plays on its own, lets the blocks run beside it, however
// long the step takes, and so does one that changes a cable into an end its
// driver runs; a step that changes an end the clock ticks still shuts them
// out where its ticks do not leave it meanwhile.
#include "devices/block/BlockFrame.h"
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/NodletGroupListener.h"
#include "model/context/Clock.h"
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
#include <optional>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

using Driver = BlockDriver;

// A module whose cable changes take their time: the step that links or
// unlinks it holds the graph lock until `inStep` says the step has lasted
// long enough.
class SlowToLink : public TestModule {
public:
    explicit SlowToLink(int32_t type = SignalSample) { pins(type, 1, 1); }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        TestModule::connectionStateChanged(direction, channel, disconnected);
        if (inStep)
            inStep();
    }
    std::function<void()> inStep;
};

// Waits (10 s at most) until done() holds.
void waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

class BlocksBesideEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        host = std::make_unique<PatchHost>(48000, 64);
        ASSERT_TRUE(addUntouchedChain(*host, source, end));
    }
    void TearDown() override
    {
        driver.reset();
        host.reset();
        DeviceManager::destroy();
    }
    SlowToLink& slow(const std::function<void()>& inStep, int32_t type = SignalSample)
    {
        auto& module = host->add(new SlowToLink(type));
        module.inStep = inStep;
        return module;
    }
    static Link cable(Nodlet& from, Nodlet& to)
    {
        Link link;
        link.producerUID = from.getUID();
        link.producerOutput = 0;
        link.listenerUID = to.getUID();
        link.listenerInput = 0;
        return link;
    }

    // Blocks on their thread until one has played.
    void startDriver(TestModule* otherEnd = nullptr)
    {
        driver = std::make_unique<Driver>(host->instance(), *source, *end, otherEnd);
        waitFor([&] { return driver->ran.load() > 0; });
    }
    // A step's wait: until a block ran beside it (or one missed).
    void oneBlockBeside()
    {
        ++steps;
        const int before = driver->ran.load();
        waitFor([&] { return driver->ran.load() > before || driver->missed.load() > 0; });
    }

    std::unique_ptr<PatchHost> host;
    int steps = 0;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    std::unique_ptr<Driver> driver;
};

// A chain built, unlinked and removed inside one hold, away from what the
// patch plays: each step lasts until a block ran beside it.
TEST_F(BlocksBesideEditsTest, BlocksRunBesideStepsThatChangeModulesNoBlockReaches)
{
    LogCapture quiet;
    startDriver();
    NodletGroup& root = host->root();
    {
        GraphChangeHold hold(&host->instance());
        std::vector<Nodlet*> chain;
        std::vector<Link> links;
        for (int i = 0; i < 12; ++i) {
            chain.push_back(&slow([this] { oneBlockBeside(); }));
            if (i > 0) {
                links.push_back(cable(*chain[size_t(i) - 1], *chain[size_t(i)]));
                ASSERT_TRUE(root.linkNodlets(links.back(), true));
            }
        }
        for (const Link& link : links)
            ASSERT_TRUE(root.unlinkNodlets(link, true));
        for (Nodlet* m : chain)
            host->instance().freeRemoved(root.removeNodlet(m->getUID(), true, false));
    }
    waitFor([&] { return driver->ran.load() > 0; });
    driver->stop();
    EXPECT_EQ(steps, 44);  // each cable's two ends, made and taken away
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_GT(driver->ran.load(), steps);
}

// A group of modules linked inside it, made and removed inside one hold:
// each of its cables' steps lasts until a block ran beside it, and the
// group freed at the hold's end, its members and cables with it, leaves
// the blocks playing.
TEST_F(BlocksBesideEditsTest, AGroupMadeAndRemovedInAHoldIsBuiltAndTakenApartBesideTheBlocks)
{
    LogCapture quiet;
    startDriver();
    NodletInstance& instance = host->instance();
    NodletGroup& root = host->root();
    {
        GraphChangeHold hold(&instance);
        auto* group = new NodletGroup(&root);
        group->init(&instance, root.getDSPInfo());
        root.addNodlet(group);
        Nodlet* previous = nullptr;
        for (int i = 0; i < 6; ++i) {
            auto* member = new SlowToLink();
            member->inStep = [this] { oneBlockBeside(); };
            member->init(&instance, instance.getDSPInfo());
            group->addNodlet(member);
            if (previous) {
                ASSERT_TRUE(group->linkNodlets(cable(*previous, *member), true));
            }
            previous = member;
        }
        instance.freeRemoved(root.removeNodlet(group->getUID(), true, false));
    }
    waitFor([&] { return driver->ran.load() > steps + 10; });
    driver->stop();
    EXPECT_EQ(steps, 10);  // each cable's two ends
    EXPECT_EQ(driver->missed.load(), 0);
}

// Modules the patch plays, on a chain of their own into a second end:
// sideSource -> a -> b -> sideEnd, a and b counting their blocks in `runs`
// (their cables of the fixture's type). Each step that changes a or b waits
// for two blocks beside it and counts the blocks a or b ran meanwhile in
// runsInSteps.
class PlayedChainTest : public BlocksBesideEditsTest {
protected:
    virtual int32_t chainType() const { return SignalSample; }
    // The chain made, no block run yet.
    virtual void beforeBlocks() {}
    void SetUp() override
    {
        BlocksBesideEditsTest::SetUp();
        // Each passes its input's first sample on.
        auto passOn = [this](TestModule& self) {
            runs.fetch_add(1);
            if (chainType() == SignalSample)
                self.samplePorts().out(0)[0] = self.samplePorts().in(0)[0];
        };
        sideSource = &host->add(&(new TestModule())->pins(chainType(), 0, 1));
        sideSource->outputLevel = Sample(7);
        a = &slow(nullptr, chainType());
        b = &slow(nullptr, chainType());
        a->onProcess = passOn;
        b->onProcess = passOn;
        sideEnd = &host->add(&(new TestModule())->pins(chainType(), 1, 0).drivenEnd());
        ASSERT_TRUE(host->link(*sideSource, 0, *a, 0));
        ASSERT_TRUE(host->link(*a, 0, *b, 0));
        ASSERT_TRUE(host->link(*b, 0, *sideEnd, 0));
        ASSERT_NO_FATAL_FAILURE(beforeBlocks());
        startDriver(sideEnd);
        waitFor([&] { return runs.load() >= 4; });
        ASSERT_GE(runs.load(), 4);
        auto inStep = [this] {
            const int before = runs.load();
            oneBlockBeside();
            oneBlockBeside();
            runsInSteps += runs.load() - before;
        };
        a->inStep = inStep;
        b->inStep = inStep;
    }
    // A cable taken away and made again, and a removed, in one hold: each
    // step runs beside the blocks, which leave a and b as they stand.
    void editTheChainInAHold()
    {
        NodletGroup& root = host->root();
        {
            GraphChangeHold hold(&host->instance());
            ASSERT_TRUE(root.unlinkNodlets(cable(*a, *b), true));
            ASSERT_TRUE(root.linkNodlets(cable(*a, *b), true));
            host->instance().freeRemoved(root.removeNodlet(a->getUID(), true, false));
        }
        b->inStep = nullptr;
        waitFor([&] { return driver->ran.load() > steps + 10; });
        driver->stop();
        EXPECT_EQ(steps, 14);  // each end of a cable changed, two blocks each
        EXPECT_EQ(runsInSteps, 0);
        EXPECT_EQ(driver->missed.load(), 0);
    }
    // The cable from b into sideEnd taken away and made again outside a
    // hold, then, in a hold each, b removed with its cables and a new b
    // put back in its place (a delete and its undo): every step runs beside
    // the blocks, which leave sideEnd (and b, in a's steps) as they stand
    // and play the fixture's end. sideEnd hears the chain again at the end.
    void changeCablesIntoTheSideEnd()
    {
        NodletInstance& instance = host->instance();
        NodletGroup& root = host->root();
        a->inStep = nullptr;
        b->inStep = [this] {
            oneBlockBeside();
            oneBlockBeside();
        };
        ASSERT_TRUE(root.unlinkNodlets(cable(*b, *sideEnd), true));
        ASSERT_TRUE(root.linkNodlets(cable(*b, *sideEnd), true));
        {
            GraphChangeHold hold(&instance);
            instance.freeRemoved(root.removeNodlet(b->getUID(), true, false));
        }
        {
            GraphChangeHold hold(&instance);
            b = &slow([this] {
                oneBlockBeside();
                oneBlockBeside();
            }, chainType());
            b->onProcess = a->onProcess;
            ASSERT_TRUE(root.linkNodlets(cable(*a, *b), true));
            ASSERT_TRUE(root.linkNodlets(cable(*b, *sideEnd), true));
        }
        b->inStep = nullptr;
        const int ranBefore = driver->ran.load();
        waitFor([&] { return driver->ran.load() > ranBefore + 4; });
        driver->stop();
        // b's end of each cable: two outside the hold, two in the removal,
        // two in its undo; two blocks each.
        EXPECT_EQ(steps, 12);
        EXPECT_EQ(driver->missed.load(), 0);
        EXPECT_GE(driver->otherLeft.load(), 8);  // b's steps on its cable into sideEnd
        if (chainType() == SignalSample) {
            EXPECT_EQ(driver->otherHeard.load(), Sample(7));
        }
    }
    // The cable between a and b taken away and made again, outside a hold:
    // each step compiles the patch's walk anew beside the blocks.
    void relinkOutsideAHold()
    {
        NodletGroup& root = host->root();
        ASSERT_TRUE(root.unlinkNodlets(cable(*a, *b), true));
        ASSERT_TRUE(root.linkNodlets(cable(*a, *b), true));
        a->inStep = nullptr;
        b->inStep = nullptr;
        const int ranBefore = driver->ran.load();
        waitFor([&] { return driver->ran.load() > ranBefore + 4; });
        driver->stop();
        EXPECT_EQ(steps, 8);
        EXPECT_EQ(runsInSteps, 0);
        EXPECT_EQ(driver->missed.load(), 0);
    }
    std::atomic<int> runs{0};
    int runsInSteps = 0;
    TestModule* sideSource = nullptr;
    SlowToLink* a = nullptr;
    SlowToLink* b = nullptr;
    TestModule* sideEnd = nullptr;
};

// The steps of a held edit over them (a cable taken away and made again,
// one of them removed) run beside the blocks, which leave the changed
// modules and what reads them as they stand meanwhile.
TEST_F(PlayedChainTest, StepsOfAHeldEditOverModulesThePatchPlaysRunBesideTheBlocks)
{
    LogCapture quiet;
    editTheChainInAHold();
}

// Cables into an end its driver runs, the second end, change beside the
// blocks, in a hold or outside one: only that end misses the blocks the
// steps last, and the fixture's end hears every block.
TEST_F(PlayedChainTest, CablesIntoAnEndItsDriverRunsChangeBesideTheBlocks)
{
    LogCapture quiet;
    changeCablesIntoTheSideEnd();
}

// The same chain of MIDI modules: a fenced module's events reach no one
// while the step lasts, so its cables change beside the blocks too.
class PlayedMIDIChainTest : public PlayedChainTest {
protected:
    int32_t chainType() const override { return SignalMIDI; }
};

TEST_F(PlayedMIDIChainTest, StepsOfAHeldEditOverMIDIModulesThePatchPlaysRunBesideTheBlocks)
{
    LogCapture quiet;
    editTheChainInAHold();
}

TEST_F(PlayedMIDIChainTest, CablesIntoAMIDIEndItsDriverRunsChangeBesideTheBlocks)
{
    LogCapture quiet;
    changeCablesIntoTheSideEnd();
}

// A single cable between them taken away and made again, outside a hold:
// each step compiles the patch's walk anew beside the blocks, and the chain
// plays again once the cable is back.
TEST_F(PlayedChainTest, ASingleCableBetweenModulesThePatchPlaysChangesBesideTheBlocks)
{
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(relinkOutsideAHold());
    EXPECT_EQ(sideEnd->samplePorts().in(0)[0], Sample(7));
}

// The same chain of modules with spectral pins, their frames read through
// the cables: a fenced module keeps the frames of its block before, which
// nothing reads while the step lasts, in a hold and outside one (where a
// cable taken away is freed once no block begun before the step runs).
class PlayedSpectralChainTest : public PlayedChainTest {
protected:
    int32_t chainType() const override { return SignalMagnitude; }
};

TEST_F(PlayedSpectralChainTest, StepsOfAHeldEditOverSpectralModulesThePatchPlaysRunBesideTheBlocks)
{
    LogCapture quiet;
    editTheChainInAHold();
}

TEST_F(PlayedSpectralChainTest, ASingleCableBetweenSpectralModulesChangesBesideTheBlocks)
{
    LogCapture quiet;
    relinkOutsideAHold();
}

// The same chain inside a group of the patch's own level, with a third
// member read by nothing the patch plays: sideSource -> group (a -> b, b ->
// c) -> sideEnd.
class PlayedGroupChainTest : public PlayedChainTest {
protected:
    void SetUp() override
    {
        PlayedChainTest::SetUp();
        NodletInstance& instance = host->instance();
        NodletGroup& root = host->root();
        a->inStep = nullptr;
        b->inStep = nullptr;
        group = new NodletGroup(&root);
        group->init(&instance, root.getDSPInfo());
        root.addNodlet(group);
        const uint32_t samples = chainType() == SignalSample ? 1 : 0;
        const uint32_t magnitudes = chainType() == SignalMagnitude ? 1 : 0;
        group->setChannels(samples, samples, 0, 0, 0, 0, 0, 0, magnitudes, magnitudes);
        for (Nodlet* m : {static_cast<Nodlet*>(a), static_cast<Nodlet*>(b)})
            group->addNodlet(root.removeNodlet(m->getUID(), true, false));
        c = new SlowToLink(chainType());
        c->init(&instance, instance.getDSPInfo());
        group->addNodlet(c);
        ASSERT_TRUE(group->linkNodlets(cable(*group, *a), true));
        ASSERT_TRUE(group->linkNodlets(cable(*a, *b), true));
        ASSERT_TRUE(group->linkNodlets(cable(*b, *group), true));
        ASSERT_TRUE(group->linkNodlets(cable(*b, *c), true));
        ASSERT_TRUE(root.linkNodlets(cable(*sideSource, *group), true));
        ASSERT_TRUE(root.linkNodlets(cable(*group, *sideEnd), true));
        // a and b run inside the group; only the blocks from here on count
        // (the steps above shut some out).
        const int played = runs.load();
        waitFor([&] { return runs.load() >= played + 4; });
        ASSERT_GE(runs.load(), played + 4);
        driver->missed.store(0);
        for (SlowToLink* m : {a, b, c})
            m->inStep = [this] { twoBlocksBeside(); };
    }
    // Two blocks beside the step under way: none of them may run a or b.
    void twoBlocksBeside()
    {
        const int before = runs.load();
        oneBlockBeside();
        oneBlockBeside();
        runsInSteps += runs.load() - before;
    }
    // The blocks after the edit: the group plays again.
    void expectPlayedOn(int expectedSteps)
    {
        for (SlowToLink* m : {a, b, c})
            if (m)
                m->inStep = nullptr;
        const int after = runs.load();
        waitFor([&] { return runs.load() > after + 4; });
        driver->stop();
        EXPECT_EQ(steps, expectedSteps);
        EXPECT_EQ(runsInSteps, 0);
        EXPECT_EQ(driver->missed.load(), 0);
        if (chainType() == SignalSample) {
            EXPECT_EQ(sideEnd->samplePorts().in(0)[0], Sample(7));
        }
    }
    // A cable taken away and made again, and c removed, in one hold.
    void editInsideInAHold()
    {
        NodletInstance& instance = host->instance();
        {
            GraphChangeHold hold(&instance);
            ASSERT_TRUE(group->unlinkNodlets(cable(*a, *b), true));
            ASSERT_TRUE(group->linkNodlets(cable(*a, *b), true));
            instance.freeRemoved(group->removeNodlet(c->getUID(), true, false));
            c = nullptr;
        }
        // Each end of a cable that changed a pin's state, two blocks each (b's
        // output stays linked to the group's output when c goes).
        expectPlayedOn(10);
    }
    // Single cables inside the group taken away and made again from its own
    // window, outside a hold (between two members, and from the group's
    // input to a member).
    void relinkInside()
    {
        for (const Link& inside : {cable(*a, *b), cable(*group, *a)}) {
            ASSERT_TRUE(group->unlinkNodlets(inside, true));
            ASSERT_TRUE(group->linkNodlets(inside, true));
        }
        // Each member's end of a cable, two blocks each.
        expectPlayedOn(12);
    }
    // Single cables of the patch's own level into the group's input and out
    // of its output taken away and made again, outside a hold, through a
    // played module on each side (sideSource -> into -> group -> outOf ->
    // sideEnd).
    void relinkIntoAndOutOf()
    {
        NodletGroup& root = host->root();
        SlowToLink& into = slow(nullptr, chainType());
        SlowToLink& outOf = slow(nullptr, chainType());
        if (chainType() == SignalSample)
            into.onProcess = outOf.onProcess = [](TestModule& self) {
                self.samplePorts().out(0)[0] = self.samplePorts().in(0)[0];
            };
        for (SlowToLink* m : {a, b, c})
            m->inStep = nullptr;
        ASSERT_TRUE(root.unlinkNodlets(cable(*sideSource, *group), true));
        ASSERT_TRUE(root.unlinkNodlets(cable(*group, *sideEnd), true));
        for (const Link& made :
             {cable(*sideSource, into), cable(into, *group), cable(*group, outOf), cable(outOf, *sideEnd)})
            ASSERT_TRUE(root.linkNodlets(made, true));
        const int played = runs.load();
        waitFor([&] { return runs.load() >= played + 4; });
        ASSERT_GE(runs.load(), played + 4);
        driver->missed.store(0);
        into.inStep = outOf.inStep = [this] { twoBlocksBeside(); };
        for (const Link& outer : {cable(into, *group), cable(*group, outOf)}) {
            ASSERT_TRUE(root.unlinkNodlets(outer, true));
            ASSERT_TRUE(root.linkNodlets(outer, true));
        }
        into.inStep = outOf.inStep = nullptr;
        // The played module's end of each cable, two blocks each.
        expectPlayedOn(8);
    }
    NodletGroup* group = nullptr;
    SlowToLink* c = nullptr;
};

// A held edit inside the group (a cable taken away and made again, c
// removed) runs beside the blocks, which leave the group as it stands
// meanwhile; it plays again once the hold ends.
TEST_F(PlayedGroupChainTest, StepsOfAHeldEditInsideAGroupThePatchPlaysRunBesideTheBlocks)
{
    LogCapture quiet;
    editInsideInAHold();
}

// Each step of a single cable inside the group compiles the group's walk
// and the patch's anew beside the blocks, which leave the group as it
// stands meanwhile.
TEST_F(PlayedGroupChainTest, SingleCablesInsideAGroupThePatchPlaysChangeBesideTheBlocks)
{
    LogCapture quiet;
    relinkInside();
}

// The group's own pins built anew in a hold, switched off and without its
// cables as the group-properties edit leaves it, given a second input and
// output and its cables made again: the step that builds them fences the
// group alone (a and b run in none of its blocks), the rest of the patch
// plays every block, and the group plays again once the hold ends.
TEST_F(PlayedGroupChainTest, AGroupsOwnPinsBuiltAnewInAHoldLeaveTheBlocksPlaying)
{
    LogCapture quiet;
    struct InPinsStep : NodletGroupListener {
        std::function<void()> step;
        void groupChanged(const NodletGroupEvent& event) override
        {
            if (event.kind == NodletGroupEvent::PinsChanged && step)
                step();
        }
    } inPins;
    inPins.step = [this] { twoBlocksBeside(); };
    for (SlowToLink* m : {a, b, c})
        m->inStep = nullptr;
    NodletGroup& root = host->root();
    const std::vector<Link> inside{cable(*group, *a), cable(*b, *group)};
    const std::vector<Link> outside{cable(*sideSource, *group), cable(*group, *sideEnd)};
    {
        GraphChangeHold hold(&host->instance());
        group->setEnabled(false);
        for (const Link& l : inside)
            ASSERT_TRUE(group->unlinkNodlets(l, true));
        for (const Link& l : outside)
            ASSERT_TRUE(root.unlinkNodlets(l, true));
        group->addListener(&inPins);
        group->setChannels(2, 2, 0, 0, 0, 0, 0, 0, 0, 0, true, {sideEnd});
        inPins.step = nullptr;
        for (const Link& l : inside)
            ASSERT_TRUE(group->linkNodlets(l, true));
        for (const Link& l : outside)
            ASSERT_TRUE(root.linkNodlets(l, true));
        group->setEnabled(true);
    }
    EXPECT_EQ(group->getConnectors(Nodlet::Outputs).size(), 2u);
    expectPlayedOn(2);
}

// Each step of a cable into or out of the group fences the group and the
// module at the cable's other end and compiles the patch's walk anew
// beside the blocks.
TEST_F(PlayedGroupChainTest, SingleCablesIntoAndOutOfAGroupThePatchPlaysChangeBesideTheBlocks)
{
    LogCapture quiet;
    relinkIntoAndOutOf();
}

// The same group with magnitude pins, a chain of spectral modules: the
// group hands its frames on in buffers of its own, so the walk leaves it
// as it stands as a whole too, in a hold and outside one.
class PlayedSpectralGroupChainTest : public PlayedGroupChainTest {
protected:
    int32_t chainType() const override { return SignalMagnitude; }
};

TEST_F(PlayedSpectralGroupChainTest, StepsOfAHeldEditInsideASpectralGroupRunBesideTheBlocks)
{
    LogCapture quiet;
    editInsideInAHold();
}

TEST_F(PlayedSpectralGroupChainTest, SingleCablesInsideASpectralGroupChangeBesideTheBlocks)
{
    LogCapture quiet;
    relinkInside();
}

TEST_F(PlayedSpectralGroupChainTest, SingleCablesIntoAndOutOfASpectralGroupChangeBesideTheBlocks)
{
    LogCapture quiet;
    relinkIntoAndOutOf();
}

// Other patches opened beside the playing one, each played offline a few
// blocks, and closed again, time after time: the playing patch's blocks are
// heard throughout.
TEST_F(BlocksBesideEditsTest, PatchesOpenedAndClosedBesideAPlayingOneLeaveItsBlocksPlaying)
{
    LogCapture quiet;
    startDriver();
    for (int i = 0; i < 20; ++i) {
        std::vector<std::unique_ptr<PatchHost>> others;
        for (int k = 0; k < 3; ++k) {
            auto& other = *others.emplace_back(std::make_unique<PatchHost>(48000, 64));
            auto& from = other.add(&(new TestModule())->pins(SignalSample, 0, 1));
            auto& to = other.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
            ASSERT_TRUE(other.link(from, 0, to, 0));
            ASSERT_TRUE(other.renderOffline(4 * 64));
        }
        // Closed in another order than opened.
        std::swap(others[0], others[1 + i % 2]);
    }
    const int ranBefore = driver->ran.load();
    waitFor([&] { return driver->ran.load() > ranBefore + 4; });
    driver->stop();
    EXPECT_EQ(driver->missed.load(), 0);
    EXPECT_GT(driver->ran.load(), ranBefore + 4);
}

// An end that the clock ticks after the block, not its driver, and whose
// tick does not leave it for a step (as a MIDI port's does): nothing leaves
// it while a cable into it changes, so a step
// that links it, inside a hold or not, still shuts the blocks out until it
// ends.
class TickedEnd : public TestModule, public ClockListener {
public:
    TickedEnd() { pins(SignalSample, 1, 0).drivenEnd(); }
    void clockTick(uint64_t, int) override {}
};

TEST_F(BlocksBesideEditsTest, AStepThatChangesAnEndTheClockTicksShutsBlocksOut)
{
    LogCapture quiet;
    startDriver();
    auto blockShutOut = [&] {
        const int before = driver->missed.load();
        waitFor([&] { return driver->missed.load() > before; });
    };
    auto& ticked = host->add(new TickedEnd());
    auto& producer = slow(blockShutOut);
    for (bool held : {true, false}) {
        const int missedBefore = driver->missed.load();
        {
            std::optional<GraphChangeHold> hold;
            if (held)
                hold.emplace(&host->instance());
            ASSERT_TRUE(host->root().linkNodlets(cable(producer, ticked), true));
        }
        EXPECT_GE(driver->missed.load() - missedBefore, 1) << held;
        ASSERT_TRUE(host->root().unlinkNodlets(cable(producer, ticked), true));
    }
    producer.inStep = nullptr;
    driver->stop();
}

// The same chain with a and b on DSP workers of their own, b's item
// reading a's: the items leave a and b, and what reads them, as they stand
// while a step changes them, and play again once it is done.
class WorkedChainTest : public PlayedChainTest {
protected:
    void beforeBlocks() override
    {
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        pool->createWorkers(2);
        ASSERT_EQ(pool->assignWorker(a, 0), 0);
        ASSERT_EQ(pool->assignWorker(b, 1), 1);
    }
    void TearDown() override
    {
        driver.reset();
        releaseWorkers(host->root());
        PlayedChainTest::TearDown();
    }
};

TEST_F(WorkedChainTest, StepsOfAHeldEditOverModulesWorkerItemsRunRunBesideTheBlocks)
{
    LogCapture quiet;
    editTheChainInAHold();
}

// Each step outside a hold publishes a walk the next step may meet before
// a block has taken it over: both leave what is fenced, so neither waits,
// and the chain plays again once the cable is back.
TEST_F(WorkedChainTest, ASingleCableBetweenWorkerItemsChangesBesideTheBlocks)
{
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(relinkOutsideAHold());
    EXPECT_EQ(sideEnd->samplePorts().in(0)[0], Sample(7));
}

// In a patch with a DSP worker, a step over a module a worker item reads
// (sideSource -> producer -> worked, on the worker -> between -> second, on
// the worker too -> sideEnd, between a node either item's thread may run)
// runs beside the blocks, the items and the node leaving what reads the
// fenced module as they stand, and so does one beside a group whose member
// is on the worker (its walk's item); a step over that member, which the
// group cannot be fenced for, still shuts them out.
TEST_F(BlocksBesideEditsTest, AStepOverAGroupsMemberOnAWorkerShutsBlocksOut)
{
    LogCapture quiet;
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    TestModule& sideSource = host->add(&(new TestModule())->pins(SignalSample, 0, 1));
    auto& producer = slow(nullptr);
    auto& worked = slow(nullptr);
    auto& between = slow(nullptr);
    auto& second = slow(nullptr);
    TestModule& sideEnd = host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    ASSERT_TRUE(host->link(sideSource, 0, producer, 0));
    ASSERT_TRUE(host->link(producer, 0, worked, 0));
    ASSERT_TRUE(host->link(worked, 0, between, 0));
    ASSERT_TRUE(host->link(between, 0, second, 0));
    ASSERT_TRUE(host->link(second, 0, sideEnd, 0));
    ASSERT_EQ(pool->assignWorker(&worked, 0), 0);
    ASSERT_EQ(pool->assignWorker(&second, 0), 0);
    startDriver();
    waitFor([&] { return driver->ran.load() > 4; });
    producer.inStep = [&] { oneBlockBeside(); };
    between.inStep = [&] { oneBlockBeside(); };
    NodletGroup& root = host->root();
    ASSERT_TRUE(root.unlinkNodlets(cable(sideSource, producer), true));
    ASSERT_TRUE(root.unlinkNodlets(cable(worked, between), true));
    between.inStep = nullptr;
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(driver->missed.load(), 0) << "the steps over the modules the workers read";

    auto* group = new NodletGroup(&root);
    group->init(&host->instance(), root.getDSPInfo());
    root.addNodlet(group);
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* inner = new SlowToLink();
    inner->init(&host->instance(), root.getDSPInfo());
    group->addNodlet(inner);
    ASSERT_TRUE(group->linkNodlets(cable(*group, *inner), true));
    ASSERT_TRUE(group->linkNodlets(cable(*inner, *group), true));
    ASSERT_TRUE(host->link(producer, 0, *group, 0));
    ASSERT_TRUE(host->link(*group, 0, sideEnd, 0));
    ASSERT_EQ(pool->assignWorker(inner, 0), 0);
    // Once a block has taken over the walk with the group's worker item;
    // only the blocks from here on count (the steps above shut some out).
    const int ranBefore = driver->ran.load();
    waitFor([&] { return driver->ran.load() > ranBefore + 1; });
    driver->missed.store(0);
    ASSERT_TRUE(root.linkNodlets(cable(sideSource, producer), true));
    producer.inStep = nullptr;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(driver->missed.load(), 0) << "the step beside the group's worker item";

    int missedInSteps = 0;
    inner->inStep = [&] {
        const int before = driver->missed.load();
        waitFor([&] { return driver->missed.load() > before; });
        missedInSteps += driver->missed.load() - before;
    };
    ASSERT_TRUE(group->unlinkNodlets(cable(*group, *inner), true));
    inner->inStep = nullptr;
    driver->stop();
    EXPECT_GE(missedInSteps, 1) << "the step over the group's member on the worker";
    for (Nodlet* m : {static_cast<Nodlet*>(&worked), static_cast<Nodlet*>(&second), static_cast<Nodlet*>(inner)})
        pool->removeFromWorker(0, m);
    // The worker leaves the groups it listens to here: it is freed on its
    // own thread once the pool is gone.
    root.removeListener(pool->getWorker(0));
    group->removeListener(pool->getWorker(0));
    DSPWorkerThreadPool::destroy();
}

} // namespace
} // namespace tarvik::test
