// Blocks on a thread of their own play every block of the untouched part of
// the patch while the editor, made to sleep inside its steps, pastes,
// deletes, groups and undoes modules the patch plays, on every core and on
// one.
#include "editor/commands/EditStepsFixtures.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PlayingPatch.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "editor/commands/modules/PasteSelectionCommand.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/block/BlockFrame.h"
#include "devices/manager/AudioDeviceRecord.h"
#include "devices/manager/DeviceManager.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/WorkerAssignment.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroupListener.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace {


// A paste of 2000 Gains that feed nothing the patch plays, its undo and
// redo, a group of them and its undo: every block hears the chain and the
// cable no edit touches.
TEST_P(SleepyEditsPlayOnTest, BlocksOnTheirOwnThreadPlayOnWhileTheEditorSleepsInItsSteps)
{
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(playWithGainsCopied(2000));
    const std::vector<std::string> before = children();
    const bool edited = editWhileSleepy(
        [&] {
            return history->submit(new PasteSelectionCommand(root, instance.get())) && history->undo() &&
                   history->redo() &&
                   history->submit(new GroupSelectionCommand(root, added(before), instance.get(),
                                                             NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                             answer([](GroupSettings& s) { s.name = "Pasted"; }))) &&
                   history->undo();
        },
        [](const Heard& h) { return h.direct == h.level && h.chain == h.level; });
    ASSERT_TRUE(edited);
    EXPECT_EQ(added(before).size(), 2000u);
    expectNoneSilent();
}

// 2000 Gains the patch plays, on a chain of their own from a second source
// into a second end: deleted, the delete undone and redone and undone
// again, grouped and the group undone. Each step changes modules a block
// runs, none of them on the way from the source to the first end, which
// hears every block.
TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsOverModulesThePatchPlays)
{
    LogCapture quiet;
    editPlayedGains();
}

// A spectral chain the patch plays from a second source into a second end:
// an analysis, 150 magnitude scalers and a resynthesis, the frequencies
// straight from the one to the other. Deleted, the delete undone, redone and
// undone again, grouped and the group undone, the editor asleep in every
// tenth step: the first end hears every block, and the chain plays again.
TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsOverSpectralModulesThePatchPlays)
{
    LogCapture quiet;
    buildPatch(0);
    auto [sideSource, sideEnd] = secondSourceAndEnd();
    std::vector<GLObject*> played;
    const auto place = [&](const char* type, int i) {
        Nodlet* m = make(type, root, float(i % 10 * 150), float(200 + i / 10 * 80));
        Body::create(canvas->scene.get(), m, {}, 100.0, 20.0);
        played.push_back(bodyOf(m));
        return m;
    };
    const auto cable = [&](Nodlet* from, int out, Nodlet* to, int in, bool shown) {
        const Link l = link(from, out, to, in);
        ASSERT_TRUE(root->linkNodlets(l, true));
        if (shown)
            new Cable(canvas->scene.get(), l);
    };
    Nodlet* analysis = place("com.tarvik.FFT", 0);
    ASSERT_NO_FATAL_FAILURE(cable(sideSource, 0, analysis, 0, false));
    Nodlet* magnitudes = analysis;
    int out = 1;
    for (int i = 1; i <= 150; ++i) {
        Nodlet* scaler = place("com.tarvik.MagnitudeScaler", i);
        ASSERT_NO_FATAL_FAILURE(cable(magnitudes, out, scaler, 0, true));
        magnitudes = scaler;
        out = 0;
    }
    Nodlet* resynthesis = place("com.tarvik.iFFT", 151);
    ASSERT_NO_FATAL_FAILURE(cable(analysis, 0, resynthesis, 0, true));
    ASSERT_NO_FATAL_FAILURE(cable(magnitudes, 0, resynthesis, 1, true));
    // A Gain no edit touches keeps its place with the second end.
    Nodlet* tail = make("com.tarvik.Gain", root, 0.0f, 1800.0f);
    ASSERT_NO_FATAL_FAILURE(cable(resynthesis, 0, tail, 0, false));
    ASSERT_NO_FATAL_FAILURE(cable(tail, 0, sideEnd, 0, false));
    ASSERT_GT(loudestAt(*sideEnd), Sample(0.1)) << "the spectral chain plays";

    const bool edited = editWhileSleepy([&] { return deleteAndGroupPlayed(played); },
                                        [](const Heard& h) { return h.direct == h.level && h.chain == h.level; },
                                        10);
    ASSERT_TRUE(edited);
    expectNoneSilent();
    EXPECT_GT(loudestAt(*sideEnd), Sample(0.1)) << "the spectral chain plays again";
}

// The same in a patch with two DSP worker threads, each running a Gain of
// a third chain: the steps over the played chain, which no worker reads,
// run beside the blocks and their worker items.
TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsOverModulesAPatchWithWorkersPlays)
{
    LogCapture quiet;
    TestModule* workedEnd = nullptr;
    editPlayedGains([&] {
        TestModule* workedSource = nullptr;
        std::tie(workedSource, workedEnd) = secondSourceAndEnd();
        Nodlet* previous = workedSource;
        std::vector<Nodlet*> gains;
        for (int i = 0; i < 2; previous = gains[size_t(i++)]) {
            gains.push_back(make("com.tarvik.Gain", root));
            ASSERT_TRUE(root->linkNodlets(link(previous, 0, gains.back(), 0), true));
        }
        ASSERT_TRUE(root->linkNodlets(link(previous, 0, workedEnd, 0), true));
        ASSERT_NO_FATAL_FAILURE(onWorkers(gains));
    });
    EXPECT_EQ(workedEnd->samplePorts().in(0)[0], Sample(0.5)) << "the workers' chain plays";
    offWorkers();
}

// The same with the played Gains in the workers' part: the Gain no edit
// touches after them runs on one worker, which reads them (walked before
// the items), and the chain from the source to the first end through a
// Gain on the other. The steps over the played Gains and the cable into
// the first worker's Gain leave those (and what reads them) as they stand;
// the other worker plays every block.
TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsOverModulesAPatchsWorkersRead)
{
    LogCapture quiet;
    editPlayedGains([&] { ASSERT_NO_FATAL_FAILURE(onWorkers({sideTail, static_cast<Body*>(chain[0])->module})); },
                    1);
    const Heard after = patch->settled();
    EXPECT_EQ(after.chain, after.level) << "the chain through the worker plays";
    offWorkers();
}

// A patch with a DSP worker running the Gain of the chain into the first
// end: one of two Gains from the source into a second end is put on the
// worker and taken off again, 20 times each, the editor asleep in every
// step; the other Gain was put on the worker from the start. Each step
// fences the moved Gain alone: the first end hears every block, and the
// second end hears from the moved Gain, on the worker and off it, exactly
// what it hears from the other.
TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsPuttingAModuleOnAWorkerAndBack)
{
    LogCapture quiet;
    buildPatch(1);
    TestModule* sideEnd = add(new TestModule("com.tarvik.test.End"), 2, 0);
    sideEnd->drivenEnd();
    Nodlet* moved = make("com.tarvik.Gain", root);
    Nodlet* placed = make("com.tarvik.Gain", root);
    for (const Link& l : {link(source, 0, moved, 0), link(moved, 0, sideEnd, 0), link(source, 0, placed, 0),
                          link(placed, 0, sideEnd, 1)})
        ASSERT_TRUE(root->linkNodlets(l, true));
    ASSERT_NO_FATAL_FAILURE(onWorkers({static_cast<Body*>(chain[0])->module}));
    ASSERT_EQ(assignToWorker(instance.get(), *placed, 0), 0);
    expectHeardAlike(*sideEnd, "before");
    ASSERT_TRUE(onAWorkerAndBackWhileSleepy(*moved));
    expectNoneSilent(40);
    expectHeardAlike(*sideEnd, "on the worker");
    ASSERT_EQ(assignToWorker(instance.get(), *moved, 0), -1);
    EXPECT_FALSE(moved->isWorkerOwned());
    expectHeardAlike(*sideEnd, "off it again");
    ASSERT_EQ(assignToWorker(instance.get(), *placed, 0), -1);
    offWorkers();
}

TEST_P(SleepyEditsPlayOnTest, BlocksPlayOnWhileTheEditorSleepsInStepsInsideAGroupThePatchPlays)
{
    LogCapture quiet;
    deleteInsideThePlayedGroup(2000, 50, 100);
}

// Asleep in every step of a small delete: none of them shuts the blocks
// out, in a group of the patch's level or in a group inside one.
TEST_P(SleepyEditsPlayOnTest, EveryStepOfADeleteInsideAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    deleteInsideThePlayedGroup(20, 1, 100);
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfADeleteInsideAGroupInAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    deleteInsideThePlayedGroup(20, 1, 100, true);
}

// The group inside holds a module that follows a sync source beside the
// Gains: it joins the blocks' sync pass, which leaves it as it stands.
TEST_P(SleepyEditsPlayOnTest, EveryStepOfADeleteInsideASyncedGroupInAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    deleteInsideThePlayedGroup(20, 1, 100, true, "com.tarvik.MIDISyncedDelay");
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfGroupingAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    groupThePlayedGroup(false);
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfGroupingAGroupInAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    groupThePlayedGroup(true);
}

// A group with magnitude pins the patch plays, between an analysis and a
// resynthesis of its level, 20 magnitude scalers inside it: deleted, the
// delete undone, redone and undone again, the editor asleep in every step.
// The group is left as it stands as a whole, its frames in its own
// buffers; the first end hears every block, and the group plays again.
TEST_P(SleepyEditsPlayOnTest, EveryStepOfADeleteInsideASpectralGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    buildPatch(0);
    auto [sideSource, sideEnd] = secondSourceAndEnd();
    Nodlet* analysis = make("com.tarvik.FFT", root, 0.0f, 300.0f);
    Nodlet* resynthesis = make("com.tarvik.iFFT", root, 0.0f, 600.0f);
    NodletGroup* played = makeInner();
    played->setChannels(0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    for (const Link& l : {link(sideSource, 0, analysis, 0), link(analysis, 1, played, 0),
                          link(analysis, 0, resynthesis, 0), link(played, 0, resynthesis, 1),
                          link(resynthesis, 0, sideEnd, 0)})
        ASSERT_TRUE(root->linkNodlets(l, true));
    canvas->showGroup(played);
    std::vector<GLObject*> members;
    ASSERT_NO_FATAL_FAILURE(chainBetweenPins(*played, "com.tarvik.MagnitudeScaler", 20, members));
    ASSERT_GT(loudestAt(*sideEnd), Sample(0.1)) << "the spectral group plays";
    const bool edited = editWhileSleepy(
        [&] {
            return history->submit(new CutSelectionCommand(played, members, instance.get(),
                                                           CutSelectionCommand::Delete, "Delete")) &&
                   history->undo() && history->redo() && history->undo();
        },
        [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
    ASSERT_TRUE(edited);
    expectNoneSilent(40);
    EXPECT_GT(loudestAt(*sideEnd), Sample(0.1)) << "the spectral group plays again";
}

// 20 Gains the patch plays, between a second source and a Gain that feeds
// a second end, deleted and the delete undone, the editor asleep in every
// step: the Gain they fed reads silence again at the delete's end, in a
// step of its own, beside the blocks too.
TEST_P(SleepyEditsPlayOnTest, TheListenersOfAHeldRemovalReadSilenceAgainBesideTheBlocks)
{
    LogCapture quiet;
    buildPatch(0);
    std::vector<GLObject*> played;
    ASSERT_NO_FATAL_FAILURE(playSideChain(20, played));
    const Heard warm = patch->settled();
    ASSERT_EQ(warm.direct, warm.level);
    const size_t kept = children().size();

    const bool edited = editWhileSleepy(
        [&] {
            return history->submit(new CutSelectionCommand(root, played, instance.get(), CutSelectionCommand::Delete,
                                                           "Delete")) &&
                   children().size() == kept - 20 && history->undo();
        },
        [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
    ASSERT_TRUE(edited);
    EXPECT_EQ(children().size(), kept);
    expectNoneSilent(40);
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfChangingThePinsOfAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    changeThePlayedGroupsPins(false);
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfChangingThePinsOfAGroupInAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    changeThePlayedGroupsPins(true);
}

TEST_P(SleepyEditsPlayOnTest, EveryStepOfChangingThePinsOfASyncedGroupInAGroupThePatchPlaysRunsBesideTheBlocks)
{
    LogCapture quiet;
    changeThePlayedGroupsPins(true, "com.tarvik.MIDISyncedDelay");
}

INSTANTIATE_TEST_SUITE_P(Cores, SleepyEditsPlayOnTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneCore" : "AllCores"); });


} // namespace
} // namespace tarvik::test
