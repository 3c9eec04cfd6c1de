#include "engine/walk/BlockSchedule.h"
#include "engine/walk/EntryKind.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/NodletStepClaim.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {
namespace {

// Every kind of entry in one patch, each module the smallest that is of it:
//   src -> item1 -> node -> item2 -> end <- ahead
//   end -> device, src -> deviceItem, end -> group (no output pin),
//   off (not listed) -> offReader, off -> deviceOff.
// Where two kinds would fit (a device reading what only the pull runs, a
// worker item its driver runs), the one EntryKind.h names wins.
TEST(EntryKind, EachEntryRunsAsTheKindItsPlaceGivesIt)
{
    LogCapture quiet;
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
    TestModule src, item1, node, item2, end, ahead, device, deviceItem, off, offReader, deviceOff;
    src.pins(SignalSample, 0, 1);
    for (TestModule* m : {&item1, &node, &item2, &offReader})
        m->pins(SignalSample, 1, 1);
    end.pins(SignalSample, 2, 1);
    ahead.pins(SignalSample, 0, 1);
    off.pins(SignalSample, 0, 1);
    for (TestModule* m : {&device, &deviceItem, &deviceOff})
        m->pins(SignalSample, 1, 0).drivenEnd();
    for (TestModule* m : {&src, &item1, &node, &item2, &end, &ahead, &device, &deviceItem, &off, &offReader, &deviceOff})
        m->init(&context, &dsp);
    NodletGroup group(nullptr);
    group.init(&context, &dsp);
    group.setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    connectSample(src, 0, item1, 0);
    connectSample(item1, 0, node, 0);
    connectSample(node, 0, item2, 0);
    connectSample(item2, 0, end, 0);
    connectSample(ahead, 0, end, 1);
    connectSample(end, 0, device, 0);
    connectSample(src, 0, deviceItem, 0);
    connectSample(end, 0, group, 0);
    connectSample(off, 0, offReader, 0);
    connectSample(off, 0, deviceOff, 0);
    markRunsAhead(ahead);
    for (TestModule* m : {&item1, &item2, &deviceItem})
        m->setThreaded(true);

    BlockSchedule schedule;
    schedule.build({&src, &item1, &node, &item2, &end, &ahead, &device, &deviceItem, &group, &offReader, &deviceOff});
    const struct {
        const char* name;
        Nodlet& module;
        EntryKind kind;
    } cases[] = {
        {"plain", end, EntryKind::Plain},
        {"read by a worker item", src, EntryKind::Early},
        {"a worker item", item1, EntryKind::Item},
        {"upstream of an item, reading one", node, EntryKind::Node},
        {"run by its driver", device, EntryKind::Gathered},
        {"a worker item run by its driver", deviceItem, EntryKind::Gathered},
        {"runs ahead", ahead, EntryKind::Ahead},
        {"a group without an output pin", group, EntryKind::Members},
        {"reads a module off the list", offReader, EntryKind::Pulled},
        {"a device reading a module off the list", deviceOff, EntryKind::Pulled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(schedule.entryKind(c.module), c.kind);
    }
    EXPECT_EQ(schedule.pullReason(offReader), PullReason::ProducerOffList);
    EXPECT_EQ(schedule.pullReason(deviceOff), PullReason::DeviceNotGathered);
    EXPECT_EQ(schedule.entryKind(off), std::nullopt);
    for (TestModule* m : {&item1, &item2, &deviceItem})
        m->setThreaded(false);
}

} // namespace
} // namespace tarvik::test
