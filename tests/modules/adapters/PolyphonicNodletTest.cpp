/*
 * Checks how a PolyphonicNodlet turns one group into a set of voices: voice 0 is the group it was
 * given, the others are clones that follow it. The fixture's block() feeds events to an adapter
 * and returns its sound. Renders are compared for exact equality, so two adapters under comparison
 * must start from the same stamp. Parameter and preset tests write through the adapter and read
 * the result in the voices; two tests also save a patch to XML, read it back and check it again.
 * The registry and the ParameterPool are shared between tests, so what one leaves there can reach
 * the next.
 */
#include "modules/adapters/PolyphonicNodlet.h"

#include "document/PolyphonyAdapters.h"
#include "document/xml/XMLSerializer.h"
#include "engine/walk/BlockRunner.h"
#include "engine/DSPAdapter.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/FactoryListener.h"
#include "model/registry/InstantiationException.h"
#include "modules/adapters/PolyphonyDialogRules.h"
#include "modules/adapters/VoiceTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Adds to VoiceFixture the cleaning of the shared pool and two readers: one for a parameter's
// value, one that looks for links touching a clone.
class Adapter : public VoiceFixture {
protected:
    void TearDown() override
    {
        // Runs after the test body has returned, when the adapters it held as locals are already
        // gone. Links left in the pool would otherwise be seen by a later test, since
        // cloneLinkListed is given the pool's whole list. existing() may give null, and then there
        // is nothing to unlink.
        if (ParameterPool* pool = ParameterPool::existing())
            for (const ParameterLink& l : pool->getLinks())
                pool->unlink(l.producer, l.listener, nullptr);
    }
    static double valueOf(Parameter* p)
    {
        // Stays the answer when p is null. The values these tests expect lie between 0 and 2, so a
        // missing parameter fails the comparison instead of matching by chance or crashing.
        double v = -1.0;
        if (p)
            p->getValue(v);
        return v;
    }
    // Whether any pool link or listed link ends at a voice other than the first.
    static bool cloneLinkListed(const PolyphonicNodlet& adapter, const std::vector<ParameterLink>& links)
    {
        // Starts at voice 1 because voice 0 is the caller's own group, whose links may rightly
        // stand in the pool. Both ends of a link are looked at, so a clone counts whether it
        // drives or follows.
        for (size_t d = 1; d < adapter.getVoiceCount(); ++d)
            for (const ParameterLink& link : links)
                if (link.listener->getOwner() == adapter.getVoice(d) ||
                    link.producer->getOwner() == adapter.getVoice(d))
                    return true;
        return false;
    }
};

// Polyphony N means N notes held at once; the voice beyond them is the spare that lets a new note
// start while a stolen one is still releasing. With 4 there are therefore 5 voices: the given
// group and 4 clones.
TEST_F(Adapter, PolyphonyNGivesNPlusOneVoicesThatFollowTheFirst)
{
    auto adapter = makeAdapter(4);
    NodletGroup* first = adapter->getVoice(0);
    ASSERT_EQ(adapter->getVoiceCount(), 5u);
    EXPECT_EQ(adapter->getPolyphony(), 4u);
    EXPECT_EQ(adapter->getTypeId(), PolyphonicNodlet::kTypeId);
    // The activity output stays inside.
    EXPECT_EQ(adapter->getNumOutputs(SignalSample), 1u);
    EXPECT_EQ(adapter->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(adapter->getNumInputs(SignalMIDI), 1u);
    EXPECT_EQ(adapter->getNumOutputs(SignalMIDI), 1u);
    EXPECT_TRUE(first->polyphonyMarked);
    EXPECT_EQ(first->polyphonyOwnerUID, adapter->uidRef());

    // Name, parameters and kept built-ins.
    EXPECT_EQ(adapter->getName(), "Synth");
    // The same object, not a copy: writing it through the adapter writes the first voice, and the
    // clones have to follow from there. Mode, in contrast, belongs to the adapter itself, while
    // the preset number is again the first voice's.
    EXPECT_EQ(adapter->getParameter(0), first->getParameter(0));
    EXPECT_EQ(adapter->getParameter(Nodlet::ParamMode)->getOwner(), adapter.get());
    EXPECT_EQ(adapter->getParameter(Nodlet::ParamPresetNumber), first->getParameter(Nodlet::ParamPresetNumber));

    adapter->getParameter(0)->setValue(0.25);
    for (size_t d = 1; d < 5; ++d) {
        // A clone needs an id of its own, because links and lookups name modules by their UID.
        EXPECT_NE(adapter->getVoice(d)->uidRef(), first->uidRef());
        EXPECT_DOUBLE_EQ(valueOf(adapter->getVoice(d)->getParameter(0)), 0.25) << d;
    }
    // The links that make the clones follow are neither pool links nor listed.
    EXPECT_FALSE(cloneLinkListed(*adapter, ParameterPool::instance()->getLinks()));
    std::vector<ParameterSource::LinkPair> listed;
    adapter->getAllLinks(listed);
    for (const auto& [producer, listener] : listed)
        for (size_t d = 0; d < 5; ++d)
            EXPECT_NE(listener->getOwner(), adapter->getVoice(d));

    // Cloning tells its progress (the GUI's "Creating voice %zu of %zu").
    std::vector<std::pair<size_t, size_t>> progress;
    // The given group becomes voice 0 without being cloned, so polyphony 3 reports 3 copies and
    // not 4, each counted once it is done. The constructor makes them, since init is not called
    // here.
    PolyphonicNodlet reported(&context, makeVoiceGroup(), 3,
                              [&](size_t done, size_t total) { progress.emplace_back(done, total); });
    EXPECT_EQ(progress, (std::vector<std::pair<size_t, size_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

// Voices run their members through compiled walks of their own; the same
// adapter with the walks taken away pulls them. Both play the same notes,
// stolen voices, releases and added voices included, sample for sample and
// event for event alike.
TEST_F(Adapter, VoicesWalkTheirMembersAsTheyWouldPullThem)
{
    LogCapture quiet;
    auto walked = makeAdapter(3);
    auto pulled = makeAdapter(3);
    // The walk hangs on the run state of the voice's output pin module. exchange(nullptr) takes
    // the pointer out and leaves the caller to delete it; for a voice without a walk that deletes
    // null, which does nothing. Without a walk the voice pulls its members.
    auto dropWalks = [](PolyphonicNodlet& adapter) {
        for (size_t d = 0; d < adapter.getVoiceCount(); ++d)
            delete NodletRunState::of(*adapter.getVoice(d)->getOutputPinModule()).groupWalk.exchange(nullptr);
    };
    dropWalks(*pulled);
    // Gives 0 both when the voice has no walk at all and when it has one that currently holds no
    // compiled order, as after clearGroupWalk.
    auto walkSize = [](PolyphonicNodlet& adapter, size_t d) {
        Nodlet* pin = adapter.getVoice(d)->getOutputPinModule();
        BlockRunner* walk = BlockRunner::from(NodletRunState::of(*pin).groupWalk.load());
        return walk && walk->current() ? walk->current()->order().size() : 0;
    };
    // Covers the cases where order matters. Notes 60, 64 and 67 fill the polyphony of 3, so 71,
    // one sample after 67, has to steal a voice. Empty blocks let releases run on, and 48 is still
    // held at the end, so the next round begins with a sounding voice.
    const std::vector<std::vector<MIDIEvent>> notes = {
        {on(60, 100, 3), on(64, 90, 17)}, {}, {on(67, 80, 40), on(71, 70, 41)}, {off(60, 5)},
        {on(72, 127, 0), off(64, 63)}, {}, {off(67, 1), off(71, 2), off(72, 3)}, {}, {on(48, 50, 9)}};
    auto play = [&](int rounds) {
        for (int r = 0; r < rounds; ++r)
            for (const auto& events : notes) {
                const uint64_t at = stamp;
                const std::vector<Sample> a = block(*walked, events);
                // Both adapters have to render the same block time, so the stamp is put back
                // before the second one runs.
                stamp = at;
                const std::vector<Sample> b = block(*pulled, events);
                ASSERT_EQ(a, b) << "stamp " << at;
                ASSERT_EQ(walked->getMIDIOutputEvents(0).size(), pulled->getMIDIOutputEvents(0).size());
                for (size_t k = 0; k < walked->getMIDIOutputEvents(0).size(); ++k) {
                    const MIDIEvent& x = walked->getMIDIOutputEvents(0)[k];
                    const MIDIEvent& y = pulled->getMIDIOutputEvents(0)[k];
                    ASSERT_EQ(std::make_tuple(x.status, x.data1, x.data2, x.offset),
                              std::make_tuple(y.status, y.data1, y.data2, y.offset));
                }
            }
    };
    play(2);
    EXPECT_EQ(walkSize(*walked, 0), 3u);   // the voice and both pins
    EXPECT_EQ(walkSize(*pulled, 0), 0u);
    ASSERT_TRUE(walked->setVoiceCount(5));
    ASSERT_TRUE(pulled->setVoiceCount(5));
    // The voices added by setVoiceCount come with walks of their own, so they must be dropped
    // again or the second adapter would pull in some voices and walk in others.
    dropWalks(*pulled);
    play(2);
    EXPECT_EQ(walkSize(*walked, 5), 3u);
    // An edit empties the walk of the voice it touched; the instance's next
    // pass over the patch's walks compiles every voice's again.
    for (size_t d = 0; d < walked->getVoiceCount(); ++d)
        clearGroupWalk(*walked->getVoice(d));
    // With its walks emptied the adapter must still sound like the pulled one. The size of 0
    // checked next also shows that playing does not compile a walk again; publishNestedWalks
    // brings it back.
    play(1);
    EXPECT_EQ(walkSize(*walked, 0), 0u);
    publishNestedWalks(*walked);
    play(1);
    for (size_t d = 0; d < walked->getVoiceCount(); ++d)
        EXPECT_EQ(walkSize(*walked, d), 3u) << "voice " << d;
}

// An end ticked after the block inside each voice (as a monitor of the
// voice's sound is), offered to the registry so that voices clone it.
class VoiceMonitor : public Nodlet {
public:
    static constexpr const char* kType = "com.tarvik.test.VoiceMonitor";
    // Two sample inputs and no output: nothing downstream can pull this module, so its inputs are
    // gathered by a walk or by its own tick.
    VoiceMonitor()
    {
        declare(kType, "Voice Monitor");
        setChannels(SignalSample, 2, 0);
    }
    // Empty on purpose of the test: what counts is the content of the input buffers, which the
    // test reads directly after gathering.
    void process() override {}
};

class MonitorFactory : public NodletFactory {
public:
    void list(std::vector<FactoryEntry>& out) override { out.push_back(entry()); }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        // Answers null for a foreign type id and makes nothing. The new module gets its context
        // here but is not initialised; whoever asked for it calls init.
        if (typeId != VoiceMonitor::kType)
            return nullptr;
        auto* monitor = new VoiceMonitor;
        monitor->setContext(context);
        return monitor;
    }
    void clear() override {}
    static FactoryEntry entry() { return FactoryEntry(VoiceMonitor::kType, "Voice Monitor", "Test\tVoice Monitor"); }
};

// A monitor in every voice reads the voice's sound and activity. An idle
// voice's walk does not run, so its monitor's tick runs the voice's ends
// walk: every monitor reads what the pull of the adapter without walks gives
// it, with as many voice runs, and none of them pulls.
TEST_F(Adapter, AMonitorInAnIdleVoiceReadsAsPulledAndPullsNothing)
{
    LogCapture quiet;
    // Static because the registry is handed its address and the entry is not taken out again, so
    // the factory has to outlive this test.
    static MonitorFactory factory;
    Factory::instance()->addEntry(&factory, MonitorFactory::entry());
    // Builds the same adapter twice, with and without walks. The walks that exist after init were
    // made before the monitors were marked as ticked after the block, so they are deleted first,
    // then ticksAfter is set in each voice, and only then are walks published again for the walked
    // one.
    auto make = [&](bool walked) {
        NodletGroup* group = makeVoiceGroup();
        Nodlet* voice = nullptr;
        std::vector<Nodlet*> members;
        group->getChildren(members);
        for (Nodlet* m : members)
            if (m->getTypeId() == NoteVoice::kType)
                voice = m;
        Nodlet* monitor = Factory::instance()->newInstance(&context, VoiceMonitor::kType, "");
        monitor->init(&context, &dsp);
        group->addNodlet(monitor);
        // Output 0 of the voice is its sound and output 1 its activity, so each monitor sees both.
        EXPECT_TRUE(group->linkNodlets(Link{voice->uidRef(), 0, monitor->uidRef(), 0}, true));
        EXPECT_TRUE(group->linkNodlets(Link{voice->uidRef(), 1, monitor->uidRef(), 1}, true));
        auto adapter = std::make_unique<PolyphonicNodlet>(&context, group, 3);
        adapter->init(&context, &dsp);
        adapter->setSampleInputPointer(0, input.data());
        std::vector<Nodlet*> monitors;
        for (size_t d = 0; d < adapter->getVoiceCount(); ++d) {
            NodletRunState& pin = NodletRunState::of(*adapter->getVoice(d)->getOutputPinModule());
            delete pin.groupWalk.exchange(nullptr);
            std::vector<Nodlet*> inside;
            adapter->getVoice(d)->getChildren(inside);
            for (Nodlet* m : inside)
                if (m->getTypeId() == VoiceMonitor::kType) {
                    NodletRunState::of(*m).ticksAfter = true;  // as the instance's post-clock list marks it
                    monitors.push_back(m);
                }
        }
        if (walked)
            publishNestedWalks(*adapter);
        return std::make_pair(std::move(adapter), monitors);
    };
    auto [walked, walkedMonitors] = make(true);
    auto [pulled, pulledMonitors] = make(false);
    ASSERT_EQ(walkedMonitors.size(), walked->getVoiceCount());
    ASSERT_EQ(pulledMonitors.size(), pulled->getVoiceCount());
    // Stands in for the clock: called after block() with the stamp that block had, it gathers each
    // monitor's inputs and appends both 64-sample buffers to seen. With another stamp the
    // gathering would belong to a different block.
    auto tick = [](const std::vector<Nodlet*>& monitors, uint64_t at, std::vector<Sample>& seen) {
        for (Nodlet* m : monitors) {
            m->gatherInputs(at, true);
            for (size_t i = 0; i < 2; ++i)
                seen.insert(seen.end(), m->getSampleInput(i), m->getSampleInput(i) + 64);
        }
    };
    const std::vector<std::vector<MIDIEvent>> notes = {{on(60, 100, 3)}, {}, {off(60, 5)}, {}, {}, {},
                                                       {on(64, 90, 17), on(67, 80, 20)}, {}, {off(64, 1)}, {}};
    int gatheredByWalks = 0;
    for (const auto& events : notes) {
        const uint64_t at = stamp;
        // The run counter is shared by all NoteVoices, so each adapter's share is a difference.
        // From 10 before, 13 after the walked adapter and its ticks and 16 after the pulled one,
        // the shares are 3 and 16 - 10 - 3 = 3. The ticks are counted in because they too may run
        // a voice.
        const uint64_t before = NoteVoice::processed().load();
        const std::vector<Sample> a = block(*walked, events);
        std::vector<Sample> seenWalked, seenPulled;
        tick(walkedMonitors, at, seenWalked);
        const uint64_t walkedRuns = NoteVoice::processed().load() - before;
        stamp = at;
        const std::vector<Sample> b = block(*pulled, events);
        tick(pulledMonitors, at, seenPulled);
        const uint64_t pulledRuns = NoteVoice::processed().load() - before - walkedRuns;
        ASSERT_EQ(a, b) << "stamp " << at;
        ASSERT_EQ(seenWalked, seenPulled) << "stamp " << at;
        EXPECT_EQ(walkedRuns, pulledRuns) << "stamp " << at;
        for (Nodlet* m : walkedMonitors)
            gatheredByWalks += NodletRunState::inputsGathered(*m, at);
    }
    // One per monitor and block: 10 blocks times 4 voices is 40. A smaller sum means that some
    // monitor's inputs were not marked as gathered for its block.
    EXPECT_EQ(gatheredByWalks, int(notes.size() * walkedMonitors.size()));
}

TEST_F(Adapter, NameAndUseFadesSplitBetweenTheAdapterAndItsFirstVoice)
{
    auto adapter = makeAdapter(2);
    NodletGroup* first = adapter->getVoice(0);
    adapter->rename("Lead");
    EXPECT_EQ(first->getName(), "Lead");
    EXPECT_EQ(adapter->getName(), "Lead");
    EXPECT_NE(adapter->getVoice(1)->getName(), "Lead");
    // A queued rename is queued for the first voice too.
    const size_t before = context.events.size();
    adapter->requestRename("Pad");
    EXPECT_EQ(context.events.size(), before + 2);

    // "Use fades" is the adapter's value, its state the first voice's.
    Parameter* fades = adapter->getParameter(Nodlet::ParamUseFades);
    ASSERT_TRUE(fades);
    EXPECT_EQ(fades->getOwner(), adapter.get());
    adapter->setParameterBool(fades, false);
    bool on = true;
    fades->getValue(on);
    EXPECT_FALSE(on);
    Parameter* voiceFades = first->getParameter(Nodlet::ParamUseFades);
    ASSERT_TRUE(voiceFades);
    // Read first and then flipped, so the check holds whichever state the parameter starts in. The
    // adapter is handed the voice's own parameter here, not the one it owns itself.
    const bool voiceState = voiceFades->getState();
    adapter->setParameterState(voiceFades, !voiceState);
    EXPECT_EQ(voiceFades->getState(), !voiceState);
}

// Both adapters stand for a group whose window is the way to its presets
// and exports: listing their parameters keeps "Open UI", and setting it
// asks the instance for the adapter's window.
TEST_F(Adapter, BothAdaptersKeepOpenUIAndAskForTheirWindow)
{
    auto poly = makeAdapter(2);
    std::string message;
    auto inner = DSPAdapter::makeInnerSettings(dsp, true, 2.0, message);
    ASSERT_TRUE(inner) << message;
    DSPAdapter adapted(&context, makeVoiceGroup(), inner.get(), true, 2.0);
    for (Nodlet* adapter : {static_cast<Nodlet*>(poly.get()), static_cast<Nodlet*>(&adapted)}) {
        SCOPED_TRACE(adapter->getTypeId());
        std::vector<Parameter*> listed;
        adapter->getVisibleParameters(listed);
        Parameter* open = adapter->getParameter(Nodlet::ParamOpenUI);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->getOwner(), adapter);
        EXPECT_NE(std::find(listed.begin(), listed.end(), open), listed.end());
        // Emptied so that the comparison below is an exact count: setting the parameter and firing
        // its update must together leave one ShowWindow event and no other.
        context.events.clear();
        adapter->setParameterBool(open, true);
        adapter->fireParameterUpdate(open, true);
        ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ShowWindow});
        EXPECT_EQ(std::string(context.events[0].uid), adapter->getUID());
    }
}

TEST_F(Adapter, PresetsAreTheFirstVoicesThroughEveryRead)
{
    auto adapter = makeAdapter(2);
    NodletGroup* first = adapter->getVoice(0);
    adapter->addPreset(false, true);
    adapter->addPreset(false, true);
    adapter->renamePreset(1, "Wide");
    // Reads through the base class, as code that knows only Nodlet does, so the calls must be
    // dispatched to the first voice's presets and not to a list kept by the adapter. The clones
    // hold no presets.
    Nodlet& asModule = *adapter;
    EXPECT_EQ(&asModule.getPresets(), &first->getPresets());
    std::vector<std::string> names;
    asModule.getPresetNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Wide");
    adapter->recallPreset(1);
    EXPECT_EQ(asModule.getCurrentPresetIndex(), first->getCurrentPresetIndex());
    EXPECT_TRUE(adapter->getVoice(1)->getPresets().empty());
}

// A group needs a MIDI input to be played and two sample outputs, of which the adapter keeps the
// second, the activity, inside. Each group here lacks one of these: the first has no MIDI input,
// the second a single output.
TEST_F(Adapter, GroupsItCannotRunAreRefusedAndStayTheCallers)
{
    auto* noMIDI = new NodletGroup(nullptr);
    noMIDI->init(&context, &dsp);
    noMIDI->setChannels(0, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* oneOut = new NodletGroup(nullptr);
    oneOut->init(&context, &dsp);
    oneOut->setChannels(0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    LogCapture log;
    for (NodletGroup* group : {noMIDI, oneOut}) {
        EXPECT_THROW(PolyphonicNodlet(&context, group, 2), InstantiationException);
        EXPECT_FALSE(group->polyphonyMarked);
        // The constructor threw, so the group was not taken over and is still the caller's to
        // delete. It must not be left marked as polyphonic either, or it would name an adapter
        // that does not exist.
        delete group;
    }
    EXPECT_TRUE(log.contains("Group to polyphonise is wrong!"));
    PolyphonyAdapters::Settings settings;
    auto* plain = new TestModule;
    // For a module that is not a group this way of making an adapter returns null instead of
    // throwing, and the module stays with the caller too.
    EXPECT_EQ(PolyphonyAdapters::installed()->create(&context, plain, settings), nullptr);
    delete plain;
}

TEST_F(Adapter, VoiceCountChangesCutOffAndKeepFollowing)
{
    auto adapter = makeAdapter(4);
    block(*adapter, {on(60), on(62)});
    // Copied as strings because shrinking destroys the last clone, and its id is needed afterwards
    // to show that the lookup no longer finds it. Free voices are handed out from the highest
    // index down, so 60 and 62 sound on voices 4 and 3, the two that are about to go.
    const std::string lastClone = adapter->getVoice(4)->uidRef();
    const std::string keptClone = adapter->getVoice(2)->uidRef();

    ASSERT_TRUE(adapter->setVoiceCount(2));
    EXPECT_EQ(adapter->getVoiceCount(), 3u);
    EXPECT_EQ(findNodletByUID(lastClone), nullptr);
    EXPECT_EQ(adapter->getVoice(2)->uidRef(), keptClone);
    EXPECT_EQ(statesOf(*adapter), std::vector<int32_t>(3, VoiceState::Idle));

    ASSERT_TRUE(adapter->setVoiceCount(4));
    EXPECT_EQ(adapter->getVoiceCount(), 5u);
    EXPECT_EQ(adapter->getVoiceStates().size(), 5u);
    adapter->getParameter(0)->setValue(0.75);
    for (size_t d = 1; d < 5; ++d)
        EXPECT_DOUBLE_EQ(valueOf(adapter->getVoice(d)->getParameter(0)), 0.75) << d;
    EXPECT_FALSE(cloneLinkListed(*adapter, ParameterPool::instance()->getLinks()));
    // The new voices play.
    std::vector<MIDIEvent> four;
    for (int n = 0; n < 4; ++n)
        four.push_back(on(60 + n));
    // Four notes at polyphony 4 need no stealing, so four voices are held and the fifth stays
    // spare. Counting the states leaves open which voice took which note.
    block(*adapter, four);
    const std::vector<int32_t> states = statesOf(*adapter);
    EXPECT_EQ(std::count(states.begin(), states.end(), VoiceState::Held), 4);

    NodletGroup* first = adapter->getVoice(0);
    // Hands the group back to the caller: its polyphony marks are cleared and the adapter is left
    // without voices, so that destroying the adapter next does not touch it. The caller then
    // deletes the group itself.
    NodletGroup* taken = adapter->takeFirstVoice();
    EXPECT_EQ(taken, first);
    EXPECT_FALSE(taken->polyphonyMarked);
    EXPECT_TRUE(taken->polyphonyOwnerUID.empty());
    EXPECT_EQ(adapter->getVoiceCount(), 0u);
    EXPECT_EQ(adapter->getPolyphony(), 0u);
    EXPECT_TRUE(adapter->getVoiceStates().empty());
    adapter.reset();
    delete taken;
}

// The registry tells its listeners (the palette's History) of the modules
// made; the voices an adapter clones, at first and when it grows, are copies
// of modules made already and are not told. Modules made beside them are.
TEST_F(Adapter, ClonedVoicesAreNotToldAsModulesMade)
{
    struct Counter : FactoryListener {
        std::map<std::string, int> made;
        void entriesAdded(const std::vector<FactoryEntry>&) override {}
        void entriesRemoved(const std::vector<FactoryEntry>&) override {}
        void nodletCreated(const std::string& typeId) override { ++made[typeId]; }
    } counter;
    Factory::instance()->addListener(&counter);
    // The single NoteVoice told is the one inside the group that was built first. Had the four
    // clones been told as well, the count would be 5.
    auto adapter = makeAdapter(4);
    EXPECT_EQ(counter.made[NoteVoice::kType], 1);
    ASSERT_TRUE(adapter->setVoiceCount(8));
    ASSERT_EQ(adapter->getVoiceCount(), 9u);
    EXPECT_EQ(counter.made[NoteVoice::kType], 1);
    // Shows that the listener is still being told after the cloning, so the unchanged count above
    // is not just silence.
    delete Factory::instance()->newInstance(&context, NoteVoice::kType, "");
    EXPECT_EQ(counter.made[NoteVoice::kType], 2);
    // The counter is a local, and the registry would otherwise keep a pointer to it after the
    // test.
    Factory::instance()->removeListener(&counter);
}

TEST_F(Adapter, LinksOfTheGroupSurviveAndInnerLinksReachTheClones)
{
    // An outside knob drives the group's "Level"; inside, a second voice
    // module follows the first one's "Level".
    TestModule knob;
    knob.init(&context, &dsp);
    Parameter* amount = knob.addReal("Amount", 0.5, 0.0, 1.0);
    NodletGroup* group = makeVoiceGroup();
    Nodlet* follower = Factory::instance()->newInstance(&context, NoteVoice::kType, "");
    follower->init(&context, &dsp);
    group->addNodlet(follower);
    ParameterPool* pool = ParameterPool::instance();
    // Linked before the adapter exists, so the adapter has to keep a link that already ends at the
    // group it takes over.
    ASSERT_TRUE(pool->link(amount, group->getParameter(0), nullptr, true));
    Parameter* innerLevel = group->getParameter(0);
    auto* exported = dynamic_cast<VirtualParameter*>(innerLevel);
    ASSERT_TRUE(exported);
    // What the group shows as its parameter is a VirtualParameter standing for one inside. The
    // link starts at that inner target, so 0.125 travels from the knob to the exported parameter,
    // to the first NoteVoice and on to the follower, and in each clone along the clone's own
    // copies.
    ASSERT_TRUE(pool->link(exported->getTarget(), follower->getParameter(0), nullptr, true));

    PolyphonicNodlet adapter(&context, group, 2);
    adapter.init(&context, &dsp);
    amount->setValue(0.125);
    knob.fireParameterUpdate(amount, true);
    for (size_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        NodletGroup* voice = adapter.getVoice(d);
        EXPECT_DOUBLE_EQ(valueOf(voice->getParameter(0)), 0.125);
        for (const auto& [uid, child] : voice->getChildMap())
            EXPECT_DOUBLE_EQ(valueOf(child->getParameter(0)), 0.125) << uid;
    }
}

TEST_F(Adapter, ASavedPolyphonicGroupReloadsAndRendersTheSame)
{
    NodletGroup root(nullptr);
    root.init(&context, &dsp);
    // Inside the voice a second NoteVoice follows the first one's "Level":
    // the reloaded clones are built before the patch's links and take the
    // link over when the load finishes.
    NodletGroup* group = makeVoiceGroup();
    Nodlet* follower = Factory::instance()->newInstance(&context, NoteVoice::kType, "");
    follower->init(&context, &dsp);
    group->addNodlet(follower);
    auto* exported = dynamic_cast<VirtualParameter*>(group->getParameter(0));
    ASSERT_TRUE(exported);
    ASSERT_TRUE(ParameterPool::instance()->link(exported->getTarget(), follower->getParameter(0), nullptr, true));
    auto* adapter = new PolyphonicNodlet(&context, group, 3);
    // Differs from the default protection, lowest, so a reload that ignored the setting would
    // show. It also decides the score below: 71 arrives while 60, 64 and 67 are held, 67 is
    // protected as the highest, and 60 gives way as the oldest.
    adapter->setNoteProtection(PolyphonicNodlet::ProtectHighest);
    adapter->setStealingPriority(PolyphonicNodlet::StealOldest);
    adapter->init(&context, &dsp);
    root.addNodlet(adapter);
    adapter->setParentGroup(&root);
    adapter->getParameter(0)->setValue(0.5);
    adapter->setCustomBodyColour(0.25f, 0.75f, 0.5f, 1.0f);

    root.prepareSave();
    XMLSerializer writer;
    std::ostringstream text;
    ASSERT_TRUE(writer.save(&root, text, &context, false));
    EXPECT_NE(text.str().find("<PolyphonyAdapter id=\"" + adapter->uidRef() + "\" displayName=\"Synth\" "
                              "processingMode=\"process\" retrigger=\"false\" noteProtection=\"highest\" "
                              "stealingPriority=\"oldest\" polyphony=\"3\">"),
              std::string::npos)
        << text.str();

    XMLSerializer reader;
    std::unique_ptr<NodletGroup> loaded = reader.loadText(text.str(), &context, nullptr);
    ASSERT_TRUE(loaded);
    loaded->finishLoad();
    PolyphonicNodlet* again = nullptr;
    for (const auto& [uid, child] : loaded->getChildMap())
        if (auto* p = dynamic_cast<PolyphonicNodlet*>(child))
            again = p;
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getVoiceCount(), 4u);
    EXPECT_EQ(again->getNoteProtection(), PolyphonicNodlet::ProtectHighest);
    EXPECT_EQ(again->getStealingPriority(), PolyphonicNodlet::StealOldest);
    EXPECT_EQ(again->getName(), "Synth");
    ASSERT_TRUE(again->hasCustomBodyColour());
    EXPECT_FLOAT_EQ(again->getCustomBodyColour()[1], 0.75f);
    // The colour was set on the adapter and must come back there, not on the group it wraps.
    EXPECT_FALSE(again->getVoice(0)->hasCustomBodyColour());
    EXPECT_EQ(again->getVoice(1)->getParentGroup(), loaded.get());
    EXPECT_DOUBLE_EQ(valueOf(again->getVoice(3)->getParameter(0)), 0.5);
    again->getParameter(0)->setValue(0.375);
    for (size_t d = 0; d < 4; ++d)
        for (const auto& [uid, child] : again->getVoice(d)->getChildMap())
            EXPECT_DOUBLE_EQ(valueOf(child->getParameter(0)), 0.375) << d << " " << uid;
    // Back to the level that was saved; left at 0.375 the reloaded adapter would render at another
    // level than the first one.
    again->getParameter(0)->setValue(0.5);
    again->setSampleInputPointer(0, input.data());

    // Five notes on four voices: one steal under the saved settings.
    const std::vector<std::vector<MIDIEvent>> score = {
        {on(60, 100, 0), on(64, 90, 7), on(67, 80, 20)}, {}, {on(71, 70, 3)}, {off(60, 1), off(64, 40)}, {}, {}};
    std::vector<Sample> first, second;
    for (PolyphonicNodlet* a : {adapter, again}) {
        stamp = 0;
        std::vector<Sample>& out = a == adapter ? first : second;
        for (const auto& events : score) {
            std::vector<Sample> got = block(*a, events);
            out.insert(out.end(), got.begin(), got.end());
        }
    }
    EXPECT_EQ(first, second);
    // Two silent renders would be equal as well, so one sample has to be nonzero.
    EXPECT_NE(first[100], Sample(0));
}

// A knob outside linked to a module inside the voice (a parameter the group
// does not export) moves that module in every voice, before and after the patch is saved and read again; a link
// inside the voice stays each voice's own.
TEST_F(Adapter, AnOutsideLinkIntoTheVoiceMovesEveryVoiceAndSurvivesAReload)
{
    LogCapture quiet;
    auto root = std::make_unique<NodletGroup>(nullptr);
    root->init(&context, &dsp);
    auto make = [&](NodletGroup& in, const char* type, const char* name) {
        Nodlet* m = Factory::instance()->newInstance(&context, type, "");
        m->init(&context, &dsp);
        in.addNodlet(m);
        m->rename(name);
        return m;
    };
    NodletGroup* group = makeVoiceGroup();
    Nodlet* innerKnob = make(*group, "com.tarvik.Gain", "Inner Knob");
    Nodlet* own = make(*group, "com.tarvik.Gain", "Own");
    Nodlet* target = make(*group, "com.tarvik.Gain", "Target");
    Nodlet* knob = make(*root, "com.tarvik.Gain", "Knob");
    ParameterPool* pool = ParameterPool::instance();
    // Both links are made before the adapter takes the group, but they differ: this one lies
    // inside the voice and is repeated in each clone between the clone's own modules, while the
    // next comes from outside and must reach Target in every voice.
    ASSERT_TRUE(pool->link(innerKnob->getParameter(0), own->getParameter(0), nullptr, true));
    ASSERT_TRUE(pool->link(knob->getParameter(0), target->getParameter(0), nullptr, true));
    auto* adapter = new PolyphonicNodlet(&context, group, 2);
    adapter->init(&context, &dsp);
    root->addNodlet(adapter);
    adapter->setParentGroup(root.get());

    auto childNamed = [](NodletGroup* voice, const std::string& name) -> Nodlet* {
        for (const auto& [uid, child] : voice->getChildMap())
            if (child->getName() == name)
                return child;
        return nullptr;
    };
    auto turn = [](Nodlet* m, double value) {
        m->setParameterDouble(m->getParameter(0), value);
        m->fireParameterUpdate(m->getParameter(0), true);
    };
    // Turns the outside knob and voice 0's Inner Knob. Target must show the level in each voice.
    // Own becomes 2.0 in voice 0 but stays at 1.0 in the clones, because each of them follows its
    // own Inner Knob, which nobody turned.
    auto check = [&](PolyphonicNodlet& a, Nodlet* outside, double level) {
        turn(outside, level);
        turn(childNamed(a.getVoice(0), "Inner Knob"), 2.0);
        EXPECT_DOUBLE_EQ(valueOf(childNamed(a.getVoice(0), "Target")->getParameter(0)), level);
        for (size_t d = 0; d < a.getVoiceCount(); ++d) {
            SCOPED_TRACE(d);
            NodletGroup* voice = a.getVoice(d);
            EXPECT_DOUBLE_EQ(valueOf(childNamed(voice, "Target")->getParameter(0)), level);
            EXPECT_DOUBLE_EQ(valueOf(childNamed(voice, "Own")->getParameter(0)), d == 0 ? 2.0 : 1.0);
        }
        // Put back so that the next check, on a grown or reloaded adapter, again finds 1.0 in the
        // clones.
        turn(childNamed(a.getVoice(0), "Inner Knob"), 1.0);
    };
    {
        SCOPED_TRACE("made");
        check(*adapter, knob, 0.25);
    }
    // Growing the adapter: the new voices follow too.
    ASSERT_TRUE(adapter->setVoiceCount(3));
    {
        SCOPED_TRACE("grown");
        check(*adapter, knob, 0.75);
    }

    root->prepareSave();
    XMLSerializer writer;
    std::ostringstream text;
    ASSERT_TRUE(writer.save(root.get(), text, &context, false));
    std::string saved = text.str();
    // The first patch is destroyed before the text is read, so knob, adapter and the inner
    // pointers must not be used from here on, and the link found afterwards can only come from the
    // saved text.
    root.reset();
    XMLSerializer reader;
    std::unique_ptr<NodletGroup> loaded = reader.loadText(saved, &context, nullptr);
    ASSERT_TRUE(loaded);
    loaded->finishLoad();
    PolyphonicNodlet* again = nullptr;
    Nodlet* knobAgain = nullptr;
    for (const auto& [uid, child] : loaded->getChildMap()) {
        if (auto* p = dynamic_cast<PolyphonicNodlet*>(child))
            again = p;
        else if (child->getName() == "Knob")
            knobAgain = child;
    }
    ASSERT_TRUE(again && knobAgain);
    // Polyphony 3 after the growth, plus the spare: the enlarged count was saved, not the 2 the
    // adapter was made with.
    ASSERT_EQ(again->getVoiceCount(), 4u);
    {
        SCOPED_TRACE("reloaded");
        check(*again, knobAgain, 0.5);
    }
}

TEST(PolyphonyDialog, ConfirmsOnlyAcceptedVoiceCountsAndRetriggersOnlyOne)
{
    using D = PolyphonyDialogRules;
    // Takes both edges of the accepted range, 1 and 128, and their neighbours 0 and 129, along
    // with a negative count.
    const std::pair<int64_t, int32_t> confirms[] = {{0, D::Cancel}, {1, D::Confirm}, {128, D::Confirm},
                                                    {129, D::Cancel}, {-3, D::Cancel}};
    for (const auto& [voices, result] : confirms)
        EXPECT_EQ(D::confirmResult(voices), result) << voices;
    EXPECT_TRUE(D::retriggerEnabled(1));
    EXPECT_FALSE(D::retriggerEnabled(2));
    // The lists are indexed by the adapter's constants, so the order of their texts has to match
    // the values of those constants.
    EXPECT_EQ(D::priorityChoices()[PolyphonicNodlet::StealClosest], "Closest to new");
    EXPECT_EQ(D::protectionChoices()[PolyphonicNodlet::ProtectHighest], "Highest");
}

} // namespace
} // namespace tarvik::test
