/*
 * Exercises the pool that registers parameters, links a producer to a listener, and reports
 * changes to windows, OSC and the patch. A link is held twice, in the pool's list and in the
 * producer module's own table, and the tests compare both because they have to agree. Links do not
 * need registration, so the two kinds of entry are checked separately. Recording fakes keep
 * journals, which the tests clear after the setup so that a comparison covers one step alone. The
 * later tests take modules away by unregistering, by destruction and through groups, then check
 * that nothing of them is left.
 */
#include "model/parameters/ParameterPool.h"

#include "support/AllocationGuard.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/PoolTestSupport.h"
#include "model/groups/NodletGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

using namespace tarvik;
using namespace tarvik::test;

namespace {

using Texts = std::vector<std::string>;
using Links = std::vector<ParameterLink>;
using Pairs = std::vector<ParameterSource::LinkPair>;

class ParameterPoolTest : public ::testing::Test {
protected:
    // Other suites may leave a pool behind; each test starts from a new one.
    void SetUp() override { ParameterPool::destroy(); }
    // Runs before the fixture's members are destroyed, so the pool goes while the modules and
    // their parameters still exist.
    void TearDown() override { ParameterPool::destroy(); }
    ParameterPool& pool() { return *ParameterPool::instance(); }
    // Reads the links as the producer's own module stores them, independently of the pool's list.
    Pairs tableOf(Parameter* producer)
    {
        Pairs out;
        producer->getOwner()->getLinks(producer->getId(), out);
        return out;
    }

    RecordingMessenger messenger;
    PoolModule osc{"Osc"};
    PoolModule filter{"Filter"};
    PoolModule env{"Env"};
    // These parameters are created by calls on the modules above, so they have to stay declared
    // after them: members are initialised in declaration order.
    Parameter* gain = osc.add(0, "Gain");
    Parameter* cutoff = filter.add(0, "Cutoff");
    Parameter* attack = env.add(3, "Attack");
};

TEST_F(ParameterPoolTest, RefusesSelfLinksCyclesAndDuplicates)
{
    const std::string circular = "Circular link detected\nWill not link parameters";
    // A self link counts as a cycle of length one and gives the same message as a longer one.
    EXPECT_FALSE(pool().link(gain, gain, nullptr, false));
    EXPECT_TRUE(pool().link(gain, cutoff, nullptr, false));
    EXPECT_TRUE(pool().link(cutoff, attack, nullptr, false));
    EXPECT_FALSE(pool().link(attack, gain, nullptr, false));  // would close Gain>Cutoff>Attack
    EXPECT_TRUE(pool().link(gain, attack, nullptr, false));   // a second path is no cycle
    EXPECT_FALSE(pool().link(gain, cutoff, nullptr, false));
    // Six attempts gave three refusals, and each refusal gave one message, in the order of the
    // attempts.
    EXPECT_EQ(messenger.messages,
              (Texts{circular, circular, "Already linked\nOsc.Gain to Filter.Cutoff"}));

    // Quiet (the patch reader) drops the same links without a word.
    messenger.messages.clear();
    EXPECT_FALSE(pool().link(gain, cutoff, nullptr, true));
    EXPECT_FALSE(pool().link(attack, gain, nullptr, true));
    EXPECT_FALSE(pool().link(cutoff, cutoff, nullptr, true));
    LogCapture log;
    // A null end goes to the log and not to the user, even when the call is not quiet.
    EXPECT_FALSE(pool().link(nullptr, cutoff, nullptr, false));
    EXPECT_TRUE(log.contains("ParameterPool::link: a parameter or its owner is missing"));
    EXPECT_TRUE(messenger.messages.empty());

    EXPECT_EQ(pool().getLinks(), (Links{{gain, cutoff}, {cutoff, attack}, {gain, attack}}));
    EXPECT_EQ(tableOf(gain), (Pairs{{gain, cutoff}, {gain, attack}}));
    EXPECT_TRUE(pool().wouldCreateCycle(attack, attack));
    // The listener comes first here, the reverse of link(): attack feeding gain would close the
    // loop, while gain feeding attack, asked next, would not.
    EXPECT_TRUE(pool().wouldCreateCycle(gain, attack));
    EXPECT_FALSE(pool().wouldCreateCycle(attack, gain));
}

TEST_F(ParameterPoolTest, LinkedValuesTravelUntilUnlinked)
{
    ASSERT_TRUE(pool().link(gain, cutoff, nullptr, false));
    ASSERT_TRUE(pool().link(cutoff, attack, nullptr, false));
    osc.setParameterDouble(gain, 0.8);
    // The value has to cross two links, gain to cutoff and cutoff to attack, to arrive below.
    osc.fireParameterUpdate(gain, true);
    double value = 0;
    attack->getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.8);

    pool().unlink(gain, cutoff, nullptr);
    // Gain reached attack by way of cutoff, and such a path is not a link that can be removed.
    pool().unlink(gain, attack, nullptr);  // never linked: nothing changes
    EXPECT_EQ(pool().getLinks(), (Links{{cutoff, attack}}));
    EXPECT_TRUE(tableOf(gain).empty());
    osc.setParameterDouble(gain, 0.1);
    osc.fireParameterUpdate(gain, true);
    cutoff->getValue(value);
    // Unlinking leaves the listener with the last value it received, 0.8, and the later 0.1 does
    // not reach it.
    EXPECT_DOUBLE_EQ(value, 0.8);
}

// A link the user makes or removes changes the patch file: the listener's
// patch (else the producer's) is marked modified. Quiet links, the rebuilds
// of loading and undoing, and refusals mark nothing.
TEST_F(ParameterPoolTest, UserLinksAndUnlinksMarkThePatchModified)
{
    FakeNodletContext patch;
    filter.setContext(&patch);
    // Counts the Modified events and empties the record, so each check covers just the step before
    // it.
    auto marks = [&] {
        const std::vector<unsigned> kinds = patch.kinds();
        patch.events.clear();
        return std::count(kinds.begin(), kinds.end(), unsigned(InstanceEvent::Modified));
    };
    EXPECT_TRUE(pool().link(gain, cutoff, nullptr, false));
    EXPECT_EQ(marks(), 1);
    EXPECT_FALSE(pool().link(gain, cutoff, nullptr, false));  // already linked
    EXPECT_EQ(marks(), 0);
    pool().unlink(gain, cutoff, nullptr);
    EXPECT_EQ(marks(), 1);
    pool().unlink(gain, cutoff, nullptr);  // no longer linked
    EXPECT_EQ(marks(), 0);
    // Restores the link without marking the patch, so there is something to unlink in the
    // producer's case below.
    EXPECT_TRUE(pool().link(gain, cutoff, nullptr, true));
    EXPECT_EQ(marks(), 0);
    // A listener in no patch: the producer's is marked.
    filter.setContext(nullptr);
    osc.setContext(&patch);
    pool().unlink(gain, cutoff, nullptr);
    EXPECT_EQ(marks(), 1);
    // The patch is local to this test while the module belongs to the fixture, so the pointer is
    // cleared before the patch goes out of scope.
    osc.setContext(nullptr);
}

TEST_F(ParameterPoolTest, WindowsGetEveryLinkButTheirOwnActions)
{
    ASSERT_TRUE(pool().link(gain, cutoff, nullptr, false));
    ASSERT_TRUE(pool().link(cutoff, attack, nullptr, false));
    ASSERT_TRUE(pool().link(gain, attack, nullptr, false));

    FakePoolWindow first;
    FakePoolWindow second;
    EXPECT_EQ(pool().addListener(&first), 1);
    // A window that registers late is first told the existing links, in the order they were made.
    EXPECT_EQ(first.journal, (Texts{"link Gain>Cutoff", "link Cutoff>Attack", "link Gain>Attack"}));
    EXPECT_EQ(pool().addListener(&second), 2);
    first.journal.clear();
    second.journal.clear();

    Parameter* decay = env.add(4, "Decay");
    // The window passed in is the one acting, so it is left out of the notification while the
    // other is told.
    EXPECT_TRUE(pool().link(gain, decay, &first, false));
    EXPECT_TRUE(first.journal.empty());
    EXPECT_EQ(second.journal, Texts{"link Gain>Decay"});
    pool().unlink(gain, decay, &second);
    EXPECT_EQ(first.journal, Texts{"unlink Gain>Decay"});
    // Unchanged since the link was made: the second window did the unlinking itself.
    EXPECT_EQ(second.journal, Texts{"link Gain>Decay"});

    pool().removeListener(&first);
    // Removing a window that is already gone has no effect.
    pool().removeListener(&first);
    EXPECT_TRUE(pool().link(cutoff, decay, nullptr, false));
    EXPECT_EQ(first.journal, Texts{"unlink Gain>Decay"});
    EXPECT_EQ(second.journal.back(), "link Cutoff>Decay");
    EXPECT_EQ(pool().addListener(&first), 3);  // numbers are never reused
}

TEST_F(ParameterPoolTest, RegisteringOffersVisibleParametersOnceAndReachesOSC)
{
    RecordingOSC oscSide;
    FakePoolWindow window;
    pool().addListener(&window);
    PoolModule m("Lfo");
    m.add(1, "Rate");
    // Added after Rate but with the lower id, to show below that parameters are offered in id
    // order.
    m.add(0, "Depth");
    m.add(2, "Hidden", false);
    EXPECT_FALSE(pool().hasParametersOf(&m));

    pool().registerSource(&m);
    const std::string uid = m.getUID();
    // Each visible parameter is offered twice, as S and as T. The last digit is 0 when it came
    // with its module and 1 when it was registered by itself, as with Late below.
    EXPECT_EQ(window.journal, (Texts{"add S Lfo [Depth] 0", "add T Lfo [Depth] 0",
                                     "add S Lfo [Rate] 0", "add T Lfo [Rate] 0"}));
    const Texts oscOnce{"add Depth", "add Rate", "method " + uid + " monitor",
                        "method " + uid + " name_set"};
    EXPECT_EQ(oscSide.journal, oscOnce);
    EXPECT_TRUE(pool().hasParametersOf(&m));
    EXPECT_FALSE(pool().isRegistered(m.getParameter(2)));

    // Again: the windows hear nothing new, the OSC side is told again.
    pool().registerSource(&m);
    EXPECT_EQ(window.journal.size(), 4u);
    // Two parameters and two methods make 4 entries a round, so 8 after the second.
    EXPECT_EQ(oscSide.journal.size(), 8u);

    window.journal.clear();
    oscSide.journal.clear();
    Parameter* late = m.add(5, "Late");
    pool().registerParameter(late);
    pool().registerParameter(late);
    EXPECT_EQ(window.journal, (Texts{"add S Lfo [Late] 1", "add T Lfo [Late] 1"}));
    // Registering a single parameter again is not repeated to OSC, unlike registering a whole
    // module again.
    EXPECT_EQ(oscSide.journal, Texts{"add Late"});

    PoolModule empty("Empty");
    pool().registerSource(&empty);
    // Registering a module without parameters leaves no trace that this query could find.
    EXPECT_FALSE(pool().hasParametersOf(&empty));
}

TEST_F(ParameterPoolTest, RegisteredParametersAreOrderedByOwnerUIDBytesThenId)
{
    // As bytes '1' sorts before '9', so UID_10 comes before UID_9, where a numeric comparison
    // would put it after.
    osc.setUID("UID_9");
    filter.setUID("UID_10");
    Parameter* extra = osc.add(-1, "Extra");
    pool().registerSource(&osc);
    pool().registerSource(&filter);
    std::vector<Parameter*> order;
    pool().getRegisteredParameters(order);
    // Cutoff comes first although its module was registered last, and within the other module id
    // -1 comes before id 0.
    EXPECT_EQ(order, (std::vector<Parameter*>{cutoff, extra, gain}));
}

// A large patch registers every module's parameters as it enters and takes
// them out as it leaves: the registry's own cost a parameter stays flat, with
// no heap block of its own for each (blocks scattered over a heap that grows
// with the patch, which made twice the modules take more than twice as long).
TEST_F(ParameterPoolTest, RegisteringAndUnregisteringModulesAllocatesNothingPerParameter)
{
    constexpr int kModules = 400;
    constexpr int kParameters = 16;
    std::vector<std::unique_ptr<PoolModule>> modules;
    for (int i = 0; i < kModules; ++i) {
        modules.push_back(std::make_unique<PoolModule>("M" + std::to_string(i)));
        for (int id = 0; id < kParameters; ++id)
            modules.back()->add(id, "P" + std::to_string(id));
    }
    // Makes sure the pool exists before the counting starts, so its creation is not charged to the
    // registrations.
    pool();
    for (bool registering : {true, false}) {
        const uint64_t before = AllocationGuard::allocations();
        {
            // The guard's scope holds just the loop over the modules, and the total is read after
            // it has closed.
            AllocationGuard counted;
            for (auto& m : modules) {
                if (registering)
                    pool().registerSource(m.get());
                else
                    pool().unregisterSource(m.get());
            }
        }
        const uint64_t made = AllocationGuard::allocations() - before;
        // The bound is 400 * 16 = 6400, so a single heap block for each parameter would already
        // fail it. Some allocation, such as for growing storage, is allowed.
        EXPECT_LT(made, uint64_t(kModules) * kParameters) << (registering ? "registering" : "unregistering");
    }
    std::vector<Parameter*> left;
    pool().getRegisteredParameters(left);
    EXPECT_TRUE(left.empty());
    // Asking by pointer is valid here because the modules, and so their parameters, are still
    // alive.
    EXPECT_FALSE(pool().isRegistered(modules[0]->getParameter(0)));
}

TEST_F(ParameterPoolTest, UnregisteringAModuleDropsItsLinksAtBothEnds)
{
    // The whole chain is registered, with the middle module as listener of one link and producer
    // of the other.
    for (PoolModule* m : {&osc, &filter, &env})
        pool().registerSource(m);
    ASSERT_TRUE(pool().link(gain, cutoff, nullptr, false));
    ASSERT_TRUE(pool().link(cutoff, attack, nullptr, false));
    FakePoolWindow window;
    pool().addListener(&window);
    window.journal.clear();
    // Created after the registrations, so its journal starts with the removal.
    RecordingOSC oscSide;

    pool().unregisterSource(&filter);
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(tableOf(gain).empty());
    EXPECT_TRUE(tableOf(cutoff).empty());
    EXPECT_FALSE(pool().isRegistered(cutoff));
    EXPECT_TRUE(pool().isRegistered(gain));
    // One entry for the module stands for its links too: no separate unlink entries follow.
    EXPECT_EQ(window.journal, Texts{"removeSource Filter"});
    const std::string uid = filter.getUID();
    EXPECT_EQ(oscSide.journal, (Texts{"unmethod " + uid + " monitor", "unmethod " + uid + " name_set",
                                      "removeModule Filter"}));

    // Nothing left to remove: windows and OSC hear nothing of the modules.
    window.journal.clear();
    pool().unregisterSource(&filter);
    pool().unregisterSource(nullptr);
    EXPECT_TRUE(window.journal.empty());

    // A module that goes away takes its links with it, so the producer's
    // table never keeps a dangling listener.
    auto lfo = std::make_unique<PoolModule>("Lfo");
    Parameter* rate = lfo->add(0, "Rate");
    pool().registerSource(lfo.get());
    ASSERT_TRUE(pool().link(gain, rate, nullptr, false));
    // Destroying the module is the step under test: no unregister call comes before it.
    lfo.reset();
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(tableOf(gain).empty());
}

// A module that never offered its parameters (one inside a polyphonic
// voice) can still be linked to; when it goes, the windows drop that link's
// row, so no row keeps its deleted parameter (a rename rewrites every row).
TEST_F(ParameterPoolTest, AnUnregisteredModuleGoingTakesItsRowsFromTheWindows)
{
    pool().registerSource(&osc);
    FakePoolWindow window;
    pool().addListener(&window);
    auto inVoice = std::make_unique<PoolModule>("Voice Filter");
    Parameter* voiceCutoff = inVoice->add(0, "Voice Cutoff");
    // The link is accepted although the listener was never registered.
    ASSERT_TRUE(pool().link(gain, voiceCutoff, nullptr, true));
    window.journal.clear();
    inVoice.reset();
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(tableOf(gain).empty());
    // With no registered module to drop as a whole, the window is told of the single link instead.
    EXPECT_EQ(window.journal, Texts{"unlink Gain>Voice Cutoff"});
}

TEST_F(ParameterPoolTest, UnregisteringTakesTheSourcesOwnEntriesAndNoOthers)
{
    for (PoolModule* m : {&osc, &filter, &env})
        pool().registerSource(m);
    Parameter* q = filter.add(5, "Q");
    pool().registerParameter(q);
    // A parameter the module gave up after it was registered.
    std::unique_ptr<Parameter> old(filter.removeParameter(0));
    // A link made, unmade and made the other way round.
    ASSERT_TRUE(pool().link(gain, attack, nullptr, false));
    pool().unlink(gain, attack, nullptr);
    ASSERT_TRUE(pool().link(attack, gain, nullptr, false));

    pool().unregisterSource(&filter);
    // The module no longer lists this parameter, so its entry has to be found some other way than
    // by walking the module's current parameters.
    EXPECT_FALSE(pool().isRegistered(old.get()));
    EXPECT_FALSE(pool().isRegistered(q));
    EXPECT_TRUE(pool().isRegistered(gain));
    EXPECT_TRUE(pool().isRegistered(attack));
    // Neither end belongs to the unregistered module, so the link stays, and a trace of its
    // earlier opposite must not take it along.
    EXPECT_EQ(pool().getLinks(), (Links{{attack, gain}}));

    // Here the module owns the listener end, and the link goes all the same.
    pool().unregisterSource(&osc);
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(tableOf(attack).empty());
    std::vector<Parameter*> left;
    pool().getRegisteredParameters(left);
    // One parameter remains out of the three modules, the one whose module was not unregistered.
    EXPECT_EQ(left, std::vector<Parameter*>{attack});
}

TEST_F(ParameterPoolTest, UnlinkingOneParameterAndFindingLinksOfAReplacedOne)
{
    for (PoolModule* m : {&osc, &filter, &env})
        pool().registerSource(m);
    // Attack is the listener of one link and the producer of another, and the third link passes it
    // by.
    ASSERT_TRUE(pool().link(gain, cutoff, nullptr, false));
    ASSERT_TRUE(pool().link(gain, attack, nullptr, false));
    ASSERT_TRUE(pool().link(attack, cutoff, nullptr, false));
    FakePoolWindow window;
    pool().addListener(&window);
    window.journal.clear();
    RecordingOSC oscSide;

    pool().unlinkParameter(attack);
    // Both of attack's links are gone, whichever end it was, and the one between its neighbours
    // stays.
    EXPECT_EQ(pool().getLinks(), (Links{{gain, cutoff}}));
    EXPECT_EQ(tableOf(gain), (Pairs{{gain, cutoff}}));
    EXPECT_FALSE(pool().isRegistered(attack));
    EXPECT_EQ(window.journal, Texts{"removeParameter Attack 1"});
    EXPECT_EQ(oscSide.journal, Texts{"remove Attack"});

    // A new object under the same module and id finds the old object's links.
    std::unique_ptr<Parameter> old(filter.removeParameter(0));
    Parameter* fresh = filter.add(0, "Cutoff");
    Links found;
    pool().findLink(fresh, found);
    // The search goes by module and id, but the link found still carries the old object, so
    // callers must not expect the pointer they passed in.
    EXPECT_EQ(found, (Links{{gain, old.get()}}));
    found.clear();
    pool().getLinksOf(&filter, found);
    EXPECT_EQ(found, (Links{{gain, old.get()}}));
    // The pool can still unlink by the old pointer, which is valid because the unique_ptr above
    // keeps the object alive.
    pool().unlinkParameter(old.get());
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(tableOf(gain).empty());
}

TEST_F(ParameterPoolTest, GroupWalksReachNestedModulesButNotTheTopGroup)
{
    FakeGroups groups;
    PoolModule main("Main");
    PoolModule voice("Voice");
    PoolModule out("Out");
    Parameter* top = main.add(0, "Top");
    Parameter* exported = voice.add(0, "Export");
    Parameter* level = out.add(0, "Level");
    groups.put(main, out);
    groups.put(main, voice);
    // Puts the module two levels down, so the walk has to go into the nested group to find its
    // parameter.
    groups.put(voice, osc);
    // A child UID that no module answers to: the walk has to pass over it and still reach the
    // others.
    main.children.push_back("UID_gone");

    // False leaves out the parameters of the group the walk starts from, and true, used at the
    // end, includes them.
    pool().registerGroup(groups.handle(main), false);
    for (Parameter* p : {level, exported, gain})
        EXPECT_TRUE(pool().isRegistered(p)) << p->getName();
    EXPECT_FALSE(pool().isRegistered(top));
    ASSERT_TRUE(pool().link(gain, level, nullptr, false));

    // Registers the top group's own parameter by itself, to show that the next walk leaves it in
    // place.
    pool().registerSource(&main);
    pool().unregisterGroup(groups.handle(main), false);
    for (Parameter* p : {level, exported, gain})
        EXPECT_FALSE(pool().isRegistered(p)) << p->getName();
    EXPECT_TRUE(pool().isRegistered(top));
    EXPECT_TRUE(pool().getLinks().empty());
    pool().unregisterGroup(groups.handle(main), true);
    EXPECT_FALSE(pool().isRegistered(top));
}

TEST_F(ParameterPoolTest, RealGroupsJoinThePoolAndNameTheirParameters)
{
    auto main = std::make_unique<NodletGroup>(nullptr);
    main->setInstanceName("Main");
    auto* voice = new NodletGroup(main.get());
    voice->setInstanceName("Voice");
    // The group takes over the module created with new, so destroying the outermost group later
    // takes the nested ones with it.
    main->addNodlet(voice);
    auto* inner = new PoolModule("Osc_0");
    Parameter* innerGain = inner->add(0, "Gain");
    voice->addNodlet(inner);

    pool().registerGroup(main.get(), true);
    EXPECT_TRUE(pool().isRegistered(innerGain));
    // The inner group has registered parameters although the test gave it none, while the
    // outermost one has none.
    EXPECT_TRUE(pool().hasParametersOf(voice));
    EXPECT_FALSE(pool().hasParametersOf(main.get()));
    // The instance names of the enclosing groups are joined with dots from the outside in, with
    // the parameter in brackets.
    EXPECT_EQ(fullName(innerGain), "Main.Voice.Osc_0 [Gain]");
    ASSERT_TRUE(pool().link(gain, innerGain, nullptr, false));

    main.reset();  // the modules leave the pool as they are destroyed
    EXPECT_TRUE(pool().getLinks().empty());
    // The producer lives on in the fixture, so its table has to have let go of the destroyed
    // listener.
    EXPECT_TRUE(tableOf(gain).empty());
    std::vector<Parameter*> left;
    pool().getRegisteredParameters(left);
    EXPECT_TRUE(left.empty());
}

TEST_F(ParameterPoolTest, CallersOnSeveralThreadsNeedNoLockOfTheirOwn)
{
    constexpr int kLinks = 100;
    // Each thread gets modules of its own, so the pool is the one object both work on.
    struct Side {
        PoolModule producer{"P"};
        PoolModule listener{"L"};
    };
    Side sides[2];
    for (Side& s : sides)
        for (int i = 0; i < kLinks; ++i) {
            s.producer.add(i, "p");
            s.listener.add(i, "l");
        }
    // Makes the instance exist before the threads start, so the test covers calls on the pool and
    // not its creation.
    pool();
    auto work = [&](Side& s) {
        for (int i = 0; i < kLinks; ++i) {
            pool().registerParameter(s.listener.getParameter(i));
            pool().link(s.producer.getParameter(i), s.listener.getParameter(i), nullptr, false);
        }
    };
    std::thread a(work, std::ref(sides[0]));
    std::thread b(work, std::ref(sides[1]));
    // Both threads have to finish before the results are read and before the modules they use go
    // out of scope.
    a.join();
    b.join();
    // Two threads with 100 links each: an insertion lost between them would leave fewer than 200.
    EXPECT_EQ(pool().getLinks().size(), 2u * kLinks);
    std::vector<Parameter*> registered;
    pool().getRegisteredParameters(registered);
    // Just the listeners were registered, so the total is 200 and not 400, although the producers
    // are linked too.
    EXPECT_EQ(registered.size(), 2u * kLinks);
}

} // namespace
