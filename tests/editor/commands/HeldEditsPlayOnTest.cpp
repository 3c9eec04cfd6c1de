// The edits that hold the engine's recompiling (deleting, grouping and
// pasting a selection, and their undos) leave the patch playing: every
// block run while such a command runs, and while a message it raises waits,
// hears the patch as it was before the command, and the blocks after it the
// patch as it is now; a block that meets one of the edit's steps under the
// graph lock waits for that one step only.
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

struct HeldEdit;
void PrintTo(const HeldEdit& edit, std::ostream* out);

struct HeldEdit {
    const char* name;
    // The command over the chain (its bodies on the scene).
    std::function<wxCommand*(CommandFixture& f, const std::vector<GLObject*>& chain)> make;
    bool chainAfterDo;  // the chain still feeds the end after Do (a group keeps no outer cable)
};

void PrintTo(const HeldEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

std::vector<HeldEdit> heldEdits()
{
    return {
        {"Delete",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             return new CutSelectionCommand(f.root, chain, f.instance.get(), CutSelectionCommand::Delete, "Delete");
         },
         false},
        {"GroupSelection",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             return new GroupSelectionCommand(f.root, chain, f.instance.get(), NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                              answer([](GroupSettings& s) { s.name = "Grouped"; }));
         },
         false},
        {"Paste",
         [](CommandFixture& f, const std::vector<GLObject*>& chain) -> wxCommand* {
             std::vector<Nodlet*> modules;
             std::vector<Link> links;
             SelectionSnapshot::collect(chain, modules, links);
             f.clipboard->setText(SelectionSnapshot::write(modules, links));
             f.canvas->pasteCount = 1;
             return new PasteSelectionCommand(f.root, f.instance.get());
         },
         true},
    };
}

class PlayingEditFixture : public PlayingCommandFixture {
protected:
    // A source, a chain of Gains from it into the end's first input, and a
    // cable from the source straight into the end's second input.
    void buildPatch(int gains)
    {
        source = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        end = add(new TestModule("com.tarvik.test.End"), 2, 0);
        end->drivenEnd();
        Nodlet* previous = source;
        for (int i = 0; i < gains; ++i) {
            Nodlet* gain = make("com.tarvik.Gain", root, float(i % 10 * 150), float(i / 10 * 80));
            Body::create(canvas->scene.get(), gain, {}, 100.0, 20.0);
            chain.push_back(bodyOf(gain));
            const Link cable = link(previous, 0, gain, 0);
            ASSERT_TRUE(root->linkNodlets(cable, true));
            if (previous != source)
                new Cable(canvas->scene.get(), cable);
            previous = gain;
        }
        ASSERT_TRUE(root->linkNodlets(link(previous, 0, end, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(source, 0, end, 1), true));
        patch = std::make_unique<PlayingPatch>(*instance, *source, *end);
    }
    TestModule* add(TestModule* module, uint32_t inputs, uint32_t outputs)
    {
        module->pins(SignalSample, inputs, outputs);
        module->init(instance.get(), root->getDSPInfo());
        root->addNodlet(module);
        return module;
    }
    // The blocks of one step, and one after it: all run; during the step
    // the end hears the patch as it was, after it as it is.
    void expectPlaysOn(const std::function<bool()>& step, bool chainBefore, bool chainAfter, const char* what)
    {
        SCOPED_TRACE(what);
        BlockOnEveryChange during(*patch);
        root->addListener(&during);
        ASSERT_TRUE(step());
        root->removeListener(&during);
        EXPECT_FALSE(during.heard.empty());
        for (const Heard& h : during.heard) {
            ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
            EXPECT_EQ(h.direct, h.level);
            EXPECT_EQ(h.chain, chainBefore ? h.level : Sample(0)) << "at level " << h.level;
        }
        const Heard after = patch->settled();
        ASSERT_EQ(after.result, BlockFrame::Ran);
        EXPECT_EQ(after.direct, after.level);
        EXPECT_EQ(after.chain, chainAfter ? after.level : Sample(0));
    }

    TestModule* source = nullptr;
    TestModule* end = nullptr;
    std::vector<GLObject*> chain;
    std::unique_ptr<PlayingPatch> patch;
};

class HeldEditsPlayOnTest : public PlayingEditFixture, public ::testing::WithParamInterface<HeldEdit> {};

TEST_P(HeldEditsPlayOnTest, BlocksHearThePatchAsItWasUntilTheCommandEnds)
{
    LogCapture quiet;
    buildPatch(40);
    const Heard before = patch->settled();
    ASSERT_EQ(before.result, BlockFrame::Ran);
    ASSERT_EQ(before.chain, before.level);
    wxCommand* command = GetParam().make(*this, chain);
    const bool kept = GetParam().chainAfterDo;
    expectPlaysOn([&] { return history->submit(command); }, true, kept, "do");
    expectPlaysOn([&] { return history->undo(); }, kept, true, "undo");
    expectPlaysOn([&] { return history->redo(); }, true, kept, "redo");
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldEditsPlayOnTest, ::testing::ValuesIn(heldEdits()),
                         [](const auto& info) { return std::string(info.param.name); });

class EditStepsPlayOnTest : public PlayingEditFixture {
protected:
    std::unique_ptr<NodletInstance> makeInstance() override
    {
        return makeEditedInstance<SteppedInstance>(document, folder, 64);
    }
    StepLock& steps() { return static_cast<SteppedInstance&>(*instance).steps; }
    // The patch playing, and a chain of Gains on the clipboard, made in a
    // group of its own.
    void playWithGainsCopied(int count)
    {
        buildPatch(1);
        NodletGroup* scratch = makeInner();
        std::vector<Nodlet*> gains;
        std::vector<Link> links;
        for (int i = 0; i < count; ++i) {
            gains.push_back(make("com.tarvik.Gain", scratch, float(i % 10 * 150), float(i / 10 * 80)));
            if (i > 0) {
                links.push_back(link(gains[size_t(i) - 1], 0, gains[size_t(i)], 0));
                ASSERT_TRUE(scratch->linkNodlets(links.back(), true));
            }
        }
        clipboard->setText(SelectionSnapshot::write(gains, links));
        delete root->removeNodlet(scratch->uidRef(), true, false);
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.chain, warm.level);
        ASSERT_EQ(warm.direct, warm.level);
    }
    // The selection of every module of the root that `before` did not name.
    std::vector<GLObject*> added(const std::vector<std::string>& before)
    {
        std::vector<GLObject*> bodies;
        for (const std::string& uid : children())
            if (std::find(before.begin(), before.end(), uid) == before.end())
                if (Body* body = bodyOf(root->getNodlet(uid)))
                    bodies.push_back(body);
        return bodies;
    }
};

// The soak's edits, each of many steps under the lock, on a patch whose
// direct cable from the source to the end no edit touches: the block before
// every step runs and hears it.
TEST_F(EditStepsPlayOnTest, EveryBlockBetweenTheStepsOfAnEditHearsTheUntouchedCable)
{
    LogCapture quiet;
    ASSERT_NO_FATAL_FAILURE(playWithGainsCopied(60));
    std::vector<Heard> heard;
    steps().beforeStep = [&] { heard.push_back(patch->block()); };
    const std::vector<std::string> before = children();
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    const Step edits[] = {
        {"paste", [&] { return history->submit(new PasteSelectionCommand(root, instance.get())); }},
        {"undo the paste", [&] { return history->undo(); }},
        {"redo the paste", [&] { return history->redo(); }},
        {"group the paste",
         [&] {
             return history->submit(new GroupSelectionCommand(root, added(before), instance.get(),
                                                              NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                              answer([](GroupSettings& s) { s.name = "Pasted"; })));
         }},
        {"undo the group", [&] { return history->undo(); }},
    };
    for (const Step& edit : edits) {
        SCOPED_TRACE(edit.name);
        heard.clear();
        ASSERT_TRUE(edit.run());
        EXPECT_GT(heard.size(), 50u);
        for (const Heard& h : heard) {
            ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
            ASSERT_EQ(h.direct, h.level);
        }
    }
    steps().beforeStep = nullptr;
    EXPECT_EQ(added(before).size(), 60u);
}

// Blocks on a thread of their own (at real-time priority where the system
// allows it) while the editing thread is descheduled in the middle of its
// steps, made to sleep there (4 ms in every 50th step, or in as many as
// the test asks). On one core too, where a block that spun for the lock
// would keep its holder out.
class SleepyEditsPlayOnTest : public EditStepsPlayOnTest, public ::testing::WithParamInterface<bool> {
protected:
    // Runs the edits (true when all succeeded) beside the blocks; the
    // blocks that did not run, or did not hear what heardAll asks, are
    // kept in `silent`.
    bool editWhileSleepy(const std::function<bool()>& edits, const std::function<bool(const Heard&)>& heardAll,
                         int sleepEvery = 50)
    {
        const SleepyRun run = playBesideSleepyEdits(*patch, steps(), GetParam(), edits, heardAll, sleepEvery);
        sleeps += run.sleeps;
        ran += run.ran;
        silent.insert(silent.end(), run.silent.begin(), run.silent.end());
        return run.edited;
    }
    // A chain of its own from a second source into a second end: `gains`
    // Gains on the canvas (in `played`), then one more that no edit
    // touches, which keeps its place with the second source and end.
    void playSideChain(int gains, std::vector<GLObject*>& played)
    {
        Nodlet* sideSource = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        TestModule* sideEnd = add(new TestModule("com.tarvik.test.End"), 1, 0);
        sideEnd->drivenEnd();
        Nodlet* previous = sideSource;
        for (int i = 0; i <= gains; ++i) {
            Nodlet* gain = make("com.tarvik.Gain", root, float(i % 10 * 150), float(200 + i / 10 * 80));
            const Link cable = link(previous, 0, gain, 0);
            ASSERT_TRUE(root->linkNodlets(cable, true));
            if (i < gains) {
                Body::create(canvas->scene.get(), gain, {}, 100.0, 20.0);
                played.push_back(bodyOf(gain));
                if (previous != sideSource)
                    new Cable(canvas->scene.get(), cable);
            }
            previous = gain;
        }
        sideTail = previous;
        ASSERT_TRUE(root->linkNodlets(link(previous, 0, sideEnd, 0), true));
    }
    // Each module on a DSP worker of its own, the pool's first ones.
    void onWorkers(const std::vector<Nodlet*>& modules)
    {
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        pool->createWorkers(int(modules.size()));
        worked = modules;
        for (int i = 0; i < int(modules.size()); ++i)
            ASSERT_EQ(pool->assignWorker(modules[size_t(i)], i), i);
    }
    // The workers leave the group they listen to here: they are freed on
    // their own threads once the pool is gone.
    void offWorkers()
    {
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        for (int i = 0; i < int(worked.size()); ++i) {
            pool->removeFromWorker(i, worked[size_t(i)]);
            root->removeListener(pool->getWorker(i));
        }
        DSPWorkerThreadPool::destroy();
    }
    // A second source, playing 0.5, and a second end, for a chain of their
    // own.
    std::pair<TestModule*, TestModule*> secondSourceAndEnd()
    {
        TestModule* sideSource = add(new TestModule("com.tarvik.test.Source"), 0, 1);
        sideSource->outputLevel = Sample(0.5);
        TestModule* sideEnd = add(new TestModule("com.tarvik.test.End"), 1, 0);
        sideEnd->drivenEnd();
        return {sideSource, sideEnd};
    }
    // 2000 Gains the patch plays on a chain of their own (playSideChain),
    // beside what `more` adds, deleted and grouped (deleteAndGroupPlayed).
    void editPlayedGains(const std::function<void()>& more = nullptr, int chainGains = 0)
    {
        buildPatch(chainGains);
        std::vector<GLObject*> played;
        ASSERT_NO_FATAL_FAILURE(playSideChain(2000, played));
        if (more) {
            ASSERT_NO_FATAL_FAILURE(more());
        }
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.direct, warm.level);
        ASSERT_EQ(warm.chain, warm.level);
        const size_t kept = children().size();
        ASSERT_TRUE(editWhileSleepy([&] { return deleteAndGroupPlayed(played); },
                                    [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }));
        EXPECT_EQ(children().size(), kept);
        expectNoneSilent();
        const Heard after = patch->settled();
        EXPECT_EQ(after.direct, after.level);
    }
    // The played modules deleted, the delete undone, redone and undone
    // again, then grouped and the group undone.
    bool deleteAndGroupPlayed(const std::vector<GLObject*>& played)
    {
        if (!history->submit(
                new CutSelectionCommand(root, played, instance.get(), CutSelectionCommand::Delete, "Delete")) ||
            !history->undo() || !history->redo() || !history->undo())
            return false;
        std::vector<GLObject*> back;
        for (const std::string& uid : children())
            if (Body* body = bodyOf(root->getNodlet(uid));
                body && std::find(chain.begin(), chain.end(), body) == chain.end())
                back.push_back(body);
        return back.size() == played.size() &&
               history->submit(new GroupSelectionCommand(root, back, instance.get(),
                                                         NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                         answer([](GroupSettings& s) { s.name = "Played"; }))) &&
               history->undo();
    }
    // A chain of its own from a second source through a group of the
    // patch's own level (or a group inside that one, `played`) into a second
    // end, which hears the second source's 0.5: `gains` Gains between the
    // group's pins, shown on the canvas.
    void playGainsInAGroup(int gains, bool nested, NodletGroup*& played, TestModule*& sideEnd)
    {
        buildPatch(0);
        TestModule* sideSource = nullptr;
        std::tie(sideSource, sideEnd) = secondSourceAndEnd();
        played = makeInner();
        played->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(root->linkNodlets(link(sideSource, 0, played, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(played, 0, sideEnd, 0), true));
        if (nested) {
            // The Gains in a group of their own inside it, between its pins.
            auto* inner = new NodletGroup(played);
            inner->init(instance.get(), root->getDSPInfo());
            played->addNodlet(inner);
            inner->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
            ASSERT_TRUE(played->linkNodlets(link(played, 0, inner, 0), true));
            ASSERT_TRUE(played->linkNodlets(link(inner, 0, played, 0), true));
            played = inner;
        }
        canvas->showGroup(played);
        std::vector<GLObject*> bodies;
        ASSERT_NO_FATAL_FAILURE(chainBetweenPins(*played, "com.tarvik.Gain", gains, bodies));
    }
    // `count` modules of the type on the group's canvas, in a chain from
    // its input pin to its output pin; their bodies in `bodies`.
    void chainBetweenPins(NodletGroup& group, const char* type, int count, std::vector<GLObject*>& bodies)
    {
        Nodlet* previous = &group;
        for (int i = 0; i < count; ++i) {
            Nodlet* m = make(type, &group, float(i % 10 * 150), float(i / 10 * 80));
            const Link cable = link(previous, 0, m, 0);
            ASSERT_TRUE(group.linkNodlets(cable, true));
            Body::create(canvas->scene.get(), m, {}, 100.0, 20.0);
            bodies.push_back(bodyOf(m));
            if (previous != &group)
                new Cable(canvas->scene.get(), cable);
            previous = m;
        }
        ASSERT_TRUE(group.linkNodlets(link(previous, 0, &group, 0), true));
    }
    // Gains the patch plays inside a group of the patch's own level (or in a
    // group inside that one), on a chain of their own from a second source
    // through the group into a second end: deleted inside the opened group, the delete undone, redone and
    // undone again, the editor asleep in every `sleepEvery`th step. Each step
    // changes what the group plays (its members, their cables, those from and
    // to the group's own pins), nothing on the way from the source to the
    // first end, which hears every block.
    void deleteInsideThePlayedGroup(int gains, int sleepEvery, int fewestSleeps, bool nested = false)
    {
        NodletGroup* played = nullptr;
        TestModule* sideEnd = nullptr;
        ASSERT_NO_FATAL_FAILURE(playGainsInAGroup(gains, nested, played, sideEnd));
        std::vector<std::string> inside;
        played->getChildUIDs(inside);
        std::vector<GLObject*> members;
        for (const std::string& uid : inside)
            members.push_back(bodyOf(played->getNodlet(uid)));
        const auto sideHeard = [&] { return sideEnd->samplePorts().in(0)[sideEnd->dsp().bufferSize - 1]; };
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.direct, warm.level);
        ASSERT_EQ(warm.chain, warm.level);
        ASSERT_EQ(sideHeard(), Sample(0.5));

        const bool edited = editWhileSleepy(
            [&] {
                return history->submit(new CutSelectionCommand(played, members, instance.get(),
                                                               CutSelectionCommand::Delete, "Delete")) &&
                       history->undo() && history->redo() && history->undo();
            },
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, sleepEvery);
        ASSERT_TRUE(edited);
        inside.clear();
        played->getChildUIDs(inside);
        EXPECT_EQ(inside.size(), size_t(gains));
        expectNoneSilent(fewestSleeps);
        const Heard after = patch->settled();
        EXPECT_EQ(after.direct, after.level);
        EXPECT_EQ(sideHeard(), Sample(0.5)) << "the group plays again";
    }
    // The group the patch plays (playGainsInAGroup) grouped in the group
    // that holds it, the group undone, redone and undone again, the editor
    // asleep in every step: each copy of it is built and shaped beside the
    // blocks before it joins its new group.
    void groupThePlayedGroup(bool nested)
    {
        NodletGroup* played = nullptr;
        TestModule* sideEnd = nullptr;
        ASSERT_NO_FATAL_FAILURE(playGainsInAGroup(20, nested, played, sideEnd));
        NodletGroup* holder = played->getParentGroup();
        canvas->showGroup(holder);
        Body::create(canvas->scene.get(), played, {}, 100.0, 20.0);
        const std::vector<GLObject*> selected{bodyOf(played)};
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.chain, warm.level);
        const bool edited = editWhileSleepy(
            [&] {
                return history->submit(new GroupSelectionCommand(holder, selected, instance.get(),
                                                                 NodletRect{20.0f, 30.0f, 0.0f, 0.0f},
                                                                 answer([](GroupSettings& s) { s.name = "Outer"; }))) &&
                       history->undo() && history->redo() && history->undo();
            },
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
        ASSERT_TRUE(edited);
        expectNoneSilent(40);
        patch->settled();
        EXPECT_EQ(sideEnd->samplePorts().in(0)[sideEnd->dsp().bufferSize - 1], Sample(0.5))
            << "the group plays again";
    }
    // The loudest sample of 64 blocks at an end.
    Sample loudestAt(TestModule& end)
    {
        Sample loudest = 0;
        for (int i = 0; i < 64; ++i, patch->block())
            for (uint32_t k = 0; k < end.dsp().bufferSize; ++k)
                loudest = std::max(loudest, std::abs(end.samplePorts().in(0)[k]));
        return loudest;
    }
    void expectNoneSilent(int fewestSleeps = 100) const
    {
        EXPECT_GT(sleeps, fewestSleeps);
        EXPECT_GT(ran, 100);
        EXPECT_TRUE(silent.empty()) << silent.size() << " of " << ran << " blocks silent, the first at level "
                                    << silent.front().level
                                    << (silent.front().result == BlockFrame::Ran ? "" : " (not run)");
    }
    int sleeps = 0;
    int ran = 0;
    std::vector<Heard> silent;
    Nodlet* sideTail = nullptr;   // playSideChain's Gain no edit touches
    std::vector<Nodlet*> worked;  // onWorkers
};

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

INSTANTIATE_TEST_SUITE_P(Cores, SleepyEditsPlayOnTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneCore" : "AllCores"); });

// Listeners whose producers a held edit removed read silence again at its
// end one at a time: a block waits for one listener's inputs at most.
TEST_F(EditStepsPlayOnTest, TheEndOfAHeldRemovalSilencesItsListenersOneAStep)
{
    LogCapture quiet;
    buildPatch(1);
    // Gains from the source, each into a Gain of its own that feeds the end:
    // the blocks point the second's input at the first's output.
    std::vector<Nodlet*> listeners;
    std::vector<GLObject*> producers;
    for (int i = 0; i < 12; ++i) {
        Nodlet* producer = make("com.tarvik.Gain", root, 100.0f, 200.0f + 80.0f * float(i));
        Body::create(canvas->scene.get(), producer, {}, 100.0, 200.0 + 80.0 * i);
        producers.push_back(bodyOf(producer));
        Nodlet* listener = make("com.tarvik.Gain", root, 300.0f, 200.0f + 80.0f * float(i));
        listeners.push_back(listener);
        ASSERT_TRUE(root->linkNodlets(link(source, 0, producer, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(producer, 0, listener, 0), true));
        ASSERT_TRUE(root->linkNodlets(link(listener, 0, end, 0), true));
    }
    patch->settled();
    auto silenced = [&] {
        size_t n = 0;
        for (Nodlet* l : listeners)
            n += l->getSampleInput(0)[0] == Sample(0) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(silenced(), 0u);
    std::vector<size_t> counts;
    steps().beforeStep = [&] {
        const Heard h = patch->block();
        EXPECT_EQ(h.result, BlockFrame::Ran);
        EXPECT_EQ(h.direct, h.level);
        counts.push_back(silenced());
    };
    ASSERT_TRUE(history->submit(
        new CutSelectionCommand(root, producers, instance.get(), CutSelectionCommand::Delete, "Delete")));
    steps().beforeStep = nullptr;
    counts.push_back(silenced());
    EXPECT_EQ(counts.back(), listeners.size());
    for (size_t i = 1; i < counts.size(); ++i)
        ASSERT_LE(counts[i], counts[i - 1] + 1) << "step " << i << " of " << counts.size();
}

// A message shown while the paste builds its modules (here: a second audio
// device refused) waits with every block running the patch as it was; the
// paste changes nothing the end hears.
class BlockOnEveryMessage : public UserMessenger {
public:
    explicit BlockOnEveryMessage(PlayingPatch& patch) : patch_(patch), former_(UserMessenger::installed())
    {
        UserMessenger::install(this);
    }
    ~BlockOnEveryMessage() override { UserMessenger::install(former_); }
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        messages.push_back(text);
        for (int i = 0; i < 3; ++i)
            heard.push_back(patch_.block());
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { messages.push_back(message); }
    std::vector<std::string> messages;
    std::vector<Heard> heard;

private:
    PlayingPatch& patch_;
    UserMessenger* former_;
};

class RefusedPastePlaysOnTest : public PlayingEditFixture {
protected:
    void SetUp() override
    {
        PlayingEditFixture::SetUp();
        // One output-only card, as the enumeration lists it.
        auto card = std::make_unique<AudioDeviceRecord>();
        card->kind = AudioDeviceRecord::OutputOnly;
        card->uniqueName = "Speakers";
        card->displayName = "Speakers(out)";
        card->maxOutputs = 2;
        card->numSampleRates = 1;
        card->sampleRates[0] = 44100;
        card->available = card->valid = card->listed = true;
        std::vector<std::unique_ptr<AudioDeviceRecord>> cards;
        cards.push_back(std::move(card));
        DeviceManager::instance()->setAudioDevices(std::move(cards));
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.audioDevices = AudioDeviceFactory::source();
        Factory::setSetup(setup);
        Factory::instance();
    }
    void TearDown() override
    {
        PlayingEditFixture::TearDown();
        Factory::destroy();
        Factory::setSetup(FactorySetup::standard());
        Factory::instance();
    }
};

TEST_F(RefusedPastePlaysOnTest, NoBlockIsSilentWhileTheRefusalWaits)
{
    LogCapture quiet;
    buildPatch(4);
    Nodlet* device = make("AudioOutput_0", root, 600.0f, 0.0f);
    ASSERT_NE(device, nullptr);
    // Last, as Select All takes it: the Gains are built before it is refused.
    std::vector<Nodlet*> modules;
    std::vector<Link> links;
    SelectionSnapshot::collect(chain, modules, links);
    modules.push_back(device);
    clipboard->setText(SelectionSnapshot::write(modules, links));
    const std::string before = patchText();
    const Heard warm = patch->settled();
    ASSERT_EQ(warm.chain, warm.level);

    BlockOnEveryMessage messages(*patch);
    history->submit(new PasteSelectionCommand(root, instance.get()));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.front().find("Only one audio device on the patchbay at the same time"),
              std::string::npos)
        << messages.messages.front();
    ASSERT_FALSE(messages.heard.empty());
    for (const Heard& h : messages.heard) {
        ASSERT_EQ(h.result, BlockFrame::Ran) << "a silent block at level " << h.level;
        EXPECT_EQ(h.chain, h.level);
        EXPECT_EQ(h.direct, h.level);
    }
    const Heard after = patch->settled();
    ASSERT_EQ(after.result, BlockFrame::Ran);
    EXPECT_EQ(after.chain, after.level);
    EXPECT_EQ(after.direct, after.level);
    EXPECT_NE(patchText(), before) << "the Gains are pasted";
}

} // namespace
} // namespace tarvik::test
