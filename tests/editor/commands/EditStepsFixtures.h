// The fixtures of the edit tests whose blocks play on while a command edits
// the patch: the patch itself, the steps the editor takes under the graph
// lock, and blocks on a thread of their own beside an editor that sleeps
// inside its steps.
#pragma once
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PlayingPatch.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/groups/EditGroupCommand.h"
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
    // first end, which hears every block. A module of the type `kept` names
    // stays in the group beside them (one that follows a sync source makes
    // the group a source of the blocks' sync pass).
    void deleteInsideThePlayedGroup(int gains, int sleepEvery, int fewestSleeps, bool nested = false,
                                    const char* kept = nullptr)
    {
        NodletGroup* played = nullptr;
        TestModule* sideEnd = nullptr;
        ASSERT_NO_FATAL_FAILURE(playGainsInAGroup(gains, nested, played, sideEnd));
        std::vector<std::string> inside;
        played->getChildUIDs(inside);
        std::vector<GLObject*> members;
        for (const std::string& uid : inside)
            members.push_back(bodyOf(played->getNodlet(uid)));
        if (kept) {
            Nodlet* beside = make(kept, played, 0.0f, 900.0f);
            ASSERT_NE(beside, nullptr);
            ASSERT_TRUE(played->hasFlags(Nodlet::FlagSyncable)) << "the group joins the sync pass";
            inside.clear();
            played->getChildUIDs(inside);
            ASSERT_EQ(inside.size(), size_t(gains) + 1);
        }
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
        EXPECT_EQ(inside.size(), size_t(gains) + (kept ? 1 : 0));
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
    // The group the patch plays (or one inside it) given more pins and then
    // none out, each change undone, redone and undone again, the editor asleep
    // in every step: the group is rebuilt beside the blocks, switched off and
    // its cables taken away, and plays again once its cables are back. A
    // module of the type `kept` names stays in the group beside the Gains.
    void changeThePlayedGroupsPins(bool nested, const char* kept = nullptr)
    {
        NodletGroup* played = nullptr;
        TestModule* sideEnd = nullptr;
        ASSERT_NO_FATAL_FAILURE(playGainsInAGroup(20, nested, played, sideEnd));
        if (kept) {
            ASSERT_NE(make(kept, played, 0.0f, 900.0f), nullptr);
            ASSERT_TRUE(played->hasFlags(Nodlet::FlagSyncable)) << "the group joins the sync pass";
        }
        canvas->showGroup(played->getParentGroup());
        const auto sideHeard = [&] { return sideEnd->samplePorts().in(0)[sideEnd->dsp().bufferSize - 1]; };
        const Heard warm = patch->settled();
        ASSERT_EQ(warm.direct, warm.level);
        ASSERT_EQ(sideHeard(), Sample(0.5));
        const auto pins = [&](uint32_t in, uint32_t out) {
            return history->submit(new EditGroupCommand(played, instance.get(), answer([=](GroupSettings& s) {
                                       s.inputs[SignalSample] = in;
                                       s.outputs[SignalSample] = out;
                                   }))) &&
                   history->undo() && history->redo() && history->undo();
        };
        const bool edited = editWhileSleepy([&] { return pins(3, 2) && pins(1, 0); },
                                            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
        ASSERT_TRUE(edited);
        EXPECT_EQ(played->getConnectors(Nodlet::Outputs).size(), 1u);
        expectNoneSilent(20);
        const Heard after = patch->settled();
        EXPECT_EQ(after.direct, after.level);
        EXPECT_EQ(sideHeard(), Sample(0.5)) << "the group plays again";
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
    // The module put on worker 0 and taken off it again, 20 times each, and
    // put on it once more, the editor asleep in every step: true when every
    // step did so.
    bool onAWorkerAndBackWhileSleepy(Nodlet& moved)
    {
        return editWhileSleepy(
            [&] {
                bool assigned = true;
                for (int i = 0; i < 41; ++i)
                    assigned = assignToWorker(instance.get(), moved, 0) == (i % 2 == 0 ? 0 : -1) && assigned;
                return assigned && moved.isWorkerOwned();
            },
            [](const Heard& h) { return h.direct == h.level && h.chain == h.level; }, 1);
    }
    // Once the blocks have settled: the chain into the first end plays, and
    // a second end hears on its first input the block it hears on its
    // second, its last sample `last` (the source's level: any other value).
    void expectHeardAlike(TestModule& sideEnd, const char* where, Sample last = -1)
    {
        SCOPED_TRACE(where);
        const Heard h = patch->settled();
        EXPECT_EQ(h.chain, h.level) << "the chain through the worker plays";
        const Sample* in = sideEnd.samplePorts().in(0);
        const Sample* reference = sideEnd.samplePorts().in(1);
        EXPECT_EQ(in[sideEnd.dsp().bufferSize - 1], last < 0 ? h.level : last);
        EXPECT_TRUE(std::equal(in, in + sideEnd.dsp().bufferSize, reference)) << "not the same block";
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

} // namespace tarvik::test
