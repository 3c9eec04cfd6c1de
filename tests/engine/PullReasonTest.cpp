#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "engine/walk/PullReason.h"
#include "model/context/DSPInfo.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Each reason the walk leaves a module's reads to the pull, on the smallest
// patch that shows it: `off` reads nothing and is left off the lists that
// are built by hand, `a` reads it, `b` reads `a`, `item` reads `b`.
TEST(PullReason, EachFallbackOfTheWalkNamesItsReason)
{
    DSPInfo dsp{44100, 16, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
    struct Case {
        const char* name;
        bool listOff;      // `off` is in the list
        bool device;       // `b` is a device (its driver runs it) reading `off`, not `a`
        bool threaded;     // `item` is worker-owned
        bool listItem;     // `item` is in the list
        PullReason a, b, item;
    };
    const Case cases[] = {
        {"all listed", true, false, false, true, PullReason::None, PullReason::None, PullReason::None},
        {"a hand-built list", false, false, false, true, PullReason::ProducerOffList, PullReason::None,
         PullReason::None},
        {"a device reading a module off the list", false, true, false, false, PullReason::ProducerOffList,
         PullReason::DeviceNotGathered, PullReason::None},
        {"upstream of a worker item", false, false, true, true, PullReason::ProducerOffList,
         PullReason::PulledUpstream, PullReason::ItemReadsPulled},
        {"a worker-owned module no walk hands out", true, false, true, false, PullReason::None, PullReason::None,
         PullReason::WorkerPasses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModule off, a, b, item;
        off.pins(SignalSample, 0, 1);
        a.pins(SignalSample, 1, 1);
        b.pins(SignalSample, 1, c.device ? 0 : 1).drivenEnd(c.device);
        item.pins(SignalSample, 1, 1);
        for (TestModule* m : {&off, &a, &b, &item})
            m->init(&context, &dsp);
        connectSample(off, 0, a, 0);
        connectSample(c.device ? off : a, 0, b, 0);
        if (!c.device)
            connectSample(b, 0, item, 0);
        item.setThreaded(c.threaded);
        std::vector<Nodlet*> list{&a, &b};
        if (c.listOff)
            list.insert(list.begin(), &off);
        if (c.listItem)
            list.push_back(&item);
        BlockSchedule schedule;
        schedule.build(list);
        EXPECT_EQ(schedule.pullReason(a), c.a);
        EXPECT_EQ(schedule.pullReason(b), c.b);
        EXPECT_EQ(schedule.pullReason(item), c.item);
        item.setThreaded(false);
    }
}

} // namespace
} // namespace tarvik::test
