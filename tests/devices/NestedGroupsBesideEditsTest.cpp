// Blocks on a driver's thread beside the steps of an edit inside a group
// that a group of the patch's top level holds: where the walk can leave the
// outer group as a whole the blocks play on, however long each step takes;
// where something besides the walks runs a member, they are shut out.
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "model/context/Clock.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvik::test {
namespace {

// A module the clock ticks whose tick does not leave it for a step.
class TickedMember : public TestModule, public ClockListener {
public:
    TickedMember() { pins(SignalSample, 1, 1); }
    void clockTick(uint64_t, int) override {}
};

Link firstPins(Nodlet& from, Nodlet& to)
{
    return Link{from.getUID(), 0, to.getUID(), 0};
}

// The inner group holds, beside a module whose cable steps take their
// time, one that follows a sync source (the group joins the blocks' sync
// pass, which leaves it as it stands), or one the clock ticks. Each step of
// a cable inside it, in a hold and outside one, waits until a block ran or
// was given up.
TEST(NestedGroupsBesideEditsTest, AStepInsideAGroupInAGroupShutsBlocksOutOnlyForAMemberTheClockTicks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    struct Case {
        const char* what;
        bool ticked;
    };
    for (const Case& c : {Case{"a follower of a sync source", false}, Case{"a module the clock ticks", true}}) {
        SCOPED_TRACE(c.what);
        PatchHost host(48000, 64);
        auto& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        auto& sideSource = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& sideEnd = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        ASSERT_TRUE(host.link(source, 0, end, 0));
        NodletGroup& outer = host.addGroup();
        NodletGroup& inner = host.addGroup(&outer);
        auto* member = new SteppedModule();
        member->pins(SignalSample, 1, 1);
        TestModule* kept = c.ticked ? new TickedMember()
                                    : &(new TestModule())->pins(SignalSample, 1, 1).flags(Nodlet::FlagSyncable);
        for (Nodlet* m : {static_cast<Nodlet*>(member), static_cast<Nodlet*>(kept)}) {
            m->init(&host.instance(), host.root().getDSPInfo());
            inner.addNodlet(m);
        }
        ASSERT_EQ(inner.hasFlags(Nodlet::FlagSyncable), !c.ticked);
        ASSERT_TRUE(outer.linkNodlets(firstPins(outer, inner), true));
        ASSERT_TRUE(outer.linkNodlets(firstPins(inner, outer), true));
        ASSERT_TRUE(inner.linkNodlets(firstPins(inner, *member), true));
        ASSERT_TRUE(host.link(sideSource, 0, outer, 0));
        ASSERT_TRUE(host.link(outer, 0, sideEnd, 0));

        BlockDriver driver(host.instance(), source, end);
        SlowStep slow{driver};
        member->inStep = [&] { SlowStep::wait(&slow); };
        for (const bool held : {true, false}) {
            SCOPED_TRACE(held ? "in a hold" : "outside a hold");
            slow.clear();
            {
                std::optional<GraphChangeHold> hold;
                if (held)
                    hold.emplace(&host.instance());
                ASSERT_TRUE(inner.linkNodlets(firstPins(*member, inner), true));
            }
            EXPECT_GE(slow.waits, 1);
            EXPECT_EQ(slow.missed > 0, c.ticked) << slow.missed << " of " << slow.ran + slow.missed << " blocks";
            member->inStep = nullptr;
            ASSERT_TRUE(inner.unlinkNodlets(firstPins(*member, inner), true));
            member->inStep = [&] { SlowStep::wait(&slow); };
        }
        member->inStep = nullptr;
        driver.stop();
    }
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
