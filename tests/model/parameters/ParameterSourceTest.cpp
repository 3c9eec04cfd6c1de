/*
 * Checks how parameter sources own their parameters and pass changes along links. An announcement
 * starts at one parameter, copies its position to the linked listeners, goes on through the
 * listeners' own links, and reports to owners and to the OSC reporter. Two shared journals record
 * who was told and in which order, and JournalScope brackets the tests that compare them. The OSC
 * reporter is set for the whole ParameterSource class, so tests that want none clear it first. The
 * last tests cover changes from a second thread, allocation, and walks nested inside other walks.
 */
#include "model/parameters/ParameterSource.h"

#include "support/AllocationGuard.h"
#include "support/ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarvik;
using namespace tarvik::test;

namespace {

using Journal = std::vector<std::string>;
using Reached = std::vector<Parameter*>;

TEST(ParameterSource, FormatValueShowsDecibelsForAmplitudeCurves)
{
    RecordingSource owner("UID_1");
    struct Case {
        int curve;
        double value;
        const char* unit;
        const char* text;
    };
    // Curves 4 and 5 print 20 * log10(value): 2.0 gives +6.021 dB, and zero or a negative value,
    // which has no logarithm, gives -oo dB. 1.00005 is about 0.0004 dB, which rounds to zero and
    // then carries no plus sign. Curve 0 prints six decimals and the unit.
    const Case cases[] = {
        {4, 1.0, "", "0.000 dB"},      {4, 2.0, "", "+6.021 dB"},   {4, 0.5, "", "-6.021 dB"},
        {4, 0.0, "", "-oo dB"},        {4, -1.0, "", "-oo dB"},     {5, 1.00005, "", "0.000 dB"},
        {0, 0.5, "x", "0.500000 x"},   {0, 0.5, "", "0.500000 "},
    };
    int id = 0;
    for (const Case& c : cases) {
        // Each case takes a fresh id because a source refuses a second parameter with an id it
        // already holds.
        Parameter* p = owner.addReal(id++, c.value, -10, 10, 0.01, c.curve, c.unit);
        std::string out;
        owner.formatValue(p, out);
        EXPECT_EQ(out, c.text) << c.value << " curve " << c.curve;
    }
}

TEST(ParameterSource, AnnouncingAnUnlinkedParameter)
{
    JournalScope scope;
    RecordingSource a("A");
    Parameter* p = a.addReal(0, 0.5);
    a.fireParameterUpdate(p, true);
    EXPECT_EQ(ownerJournal(), Journal{"A:0"});
    EXPECT_EQ(oscJournal(), Reached{p});

    ownerJournal().clear();
    oscJournal().clear();
    // The flag silences only the owner; the OSC side still hears of the change.
    a.fireParameterUpdate(p, false);
    EXPECT_TRUE(ownerJournal().empty());
    EXPECT_EQ(oscJournal(), Reached{p});

    // A null parameter is ignored: the counts below include nothing from this call.
    a.fireParameterUpdate(nullptr, true);
    ParameterSource::setOSCReporter(nullptr);
    a.fireParameterUpdate(p, true);  // no OSC client yet: owners are still told
    EXPECT_EQ(ownerJournal().size(), 1u);
    // The one entry is from the announcement with the flag off; clearing the reporter added none.
    EXPECT_EQ(oscJournal().size(), 1u);
}

// Three sources linked in a row, a to b to c. The sources are declared before the parameters
// because members are initialised in declaration order and the parameters are created through
// them. pc has the range 0 to 10, which shows that links carry positions and not raw values.
struct Chain {
    RecordingSource a{"A"}, b{"B"}, c{"C"};
    Parameter* pa = a.addReal(0, 0.3);
    Parameter* pb = b.addReal(1, 0.0);
    Parameter* pc = c.addReal(2, 0.0, 0.0, 10.0);
    Chain()
    {
        a.addLink(0, pb);
        b.addLink(1, pc);
    }
};

TEST(ParameterSource, ChainedListenersAreCopiedAndToldInOrder)
{
    for (bool tellOwner : {true, false}) {
        JournalScope scope;
        Chain chain;
        chain.a.fireParameterUpdate(chain.pa, tellOwner);
        EXPECT_DOUBLE_EQ(realOf(chain.pb), 0.3);
        // Position 0.3 on the range 0 to 10 is 3.0.
        EXPECT_DOUBLE_EQ(realOf(chain.pc), 3.0);
        // Switching the owner off affects the origin alone; the owners of the listeners are told
        // in both cases.
        const Journal expected = tellOwner ? Journal{"A:0", "B:1", "C:2"} : Journal{"B:1", "C:2"};
        EXPECT_EQ(ownerJournal(), expected);
        EXPECT_EQ(oscJournal(), (Reached{chain.pa, chain.pb, chain.pc}));
    }
}

TEST(ParameterSource, NoEchoTellsEveryOwnerButDoesNotSendTheOriginBack)
{
    JournalScope scope;
    Chain chain;
    chain.a.fireParameterUpdateNoEcho(chain.pa);
    EXPECT_EQ(ownerJournal(), (Journal{"A:0", "B:1", "C:2"}));
    // The origin is left out for OSC, so a client that sent the change does not get it back, while
    // the listeners it moved are still reported.
    EXPECT_EQ(oscJournal(), (Reached{chain.pb, chain.pc}));
}

TEST(ParameterSource, AListenerOfTwoProducersTakesTheLastAnnounced)
{
    JournalScope scope;
    RecordingSource a("A"), b("B"), c("C");
    Parameter* pa = a.addReal(0, 0.2);
    Parameter* pb = b.addReal(0, 0.9);
    Parameter* pc = c.addReal(0, 0.0);
    // Both producers drive the same listener. Nothing is mixed or ranked: each announcement
    // overwrites the value, so the first producer wins again once it announces again.
    a.addLink(0, pc);
    b.addLink(0, pc);
    a.fireParameterUpdate(pa, true);
    EXPECT_DOUBLE_EQ(realOf(pc), 0.2);
    b.fireParameterUpdate(pb, true);
    EXPECT_DOUBLE_EQ(realOf(pc), 0.9);
    a.fireParameterUpdate(pa, true);
    EXPECT_DOUBLE_EQ(realOf(pc), 0.2);
}

TEST(ParameterSource, BoolListenersUseTheirThreshold)
{
    struct Case {
        double position;
        bool trigger;
        bool expected;
    };
    // Over a link a plain bool turns on from 0.5 inclusive, a trigger only from 0.9999.
    // Parameter::setValue differs at the lower edge: there 0.5 leaves a plain bool off.
    const Case cases[] = {
        {0.5, false, true}, {0.49, false, false}, {0.99985, true, false}, {0.9999, true, true}, {1.0, true, true},
    };
    for (const Case& c : cases) {
        JournalScope scope;
        RecordingSource a("A"), b("B");
        Parameter* producer = a.addReal(0, c.position);
        // The gate starts at the opposite of the expected state, so a link that does nothing fails
        // the case.
        Parameter* gate = b.addBool(0, !c.expected);
        gate->setTrigger(c.trigger);
        a.addLink(0, gate);
        a.fireParameterUpdate(producer, true);
        EXPECT_EQ(boolOf(gate), c.expected) << c.position << " trigger " << c.trigger;
    }
}

TEST(ParameterSource, SteppingMovesListenersByTheirOwnSteps)
{
    struct Case {
        bool up;
        double start;
        double listener;
        double second;
    };
    // The listeners have a step of 0.1 and are moved by two steps: 0.5 becomes 0.7 or 0.3, and
    // 0.95 stops at the maximum 1.0. The second listener moves by its own two steps from 0.5 and
    // does not copy the first.
    const Case cases[] = {
        {true, 0.5, 0.7, 0.7},
        {true, 0.95, 1.0, 0.7},
        {true, 1.0, 1.0, 0.7},  // unchanged, but its own listeners still move
        {false, 0.5, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        JournalScope scope;
        RecordingSource a("A"), b("B"), d("D");
        Parameter* p = a.addReal(0, 0.5);
        Parameter* l = b.addReal(1, c.start, 0, 1, 0.1);
        Parameter* l2 = d.addReal(2, 0.5, 0, 1, 0.1);
        a.addLink(0, l);
        b.addLink(1, l2);
        if (c.up)
            a.fireParameterStepUp(p, 2);
        else
            a.fireParameterStepDown(p, 2);
        EXPECT_NEAR(realOf(l), c.listener, 1e-12) << c.start;
        EXPECT_NEAR(realOf(l2), c.second, 1e-12) << c.start;
        // The origin is not stepped and its owner is not told; the announcement only carries the
        // number of steps to the listeners.
        EXPECT_DOUBLE_EQ(realOf(p), 0.5);
        EXPECT_EQ(ownerJournal(), (Journal{"B:1", "D:2"}));
        EXPECT_EQ(oscJournal(), (Reached{l, l2}));
    }
}

TEST(ParameterSource, LinksMatchByOwnerAndId)
{
    RecordingSource a("A"), b("B");
    Parameter* pb = b.addReal(1, 0);
    Parameter* other = b.addReal(2, 0);
    a.addLink(0, pb);
    a.addLink(0, other);
    // The same link may be entered twice; both entries are kept until a removal takes them
    // together.
    a.addLink(0, pb);
    a.addLink(5, pb);  // no parameter 5 in A: a null producer

    std::vector<ParameterSource::LinkPair> links;
    a.getAllLinks(links);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[3].first, nullptr);
    EXPECT_EQ(links[1].second, other);  // equal keys keep insertion order

    // A stand-in with the same owner and id removes both entries of pb.
    Parameter standIn(&b, 1, "same", 0.0, 0.0, 1.0, 0.1, 1, true, "", 3, 0);
    a.removeLink(0, &standIn);
    links.clear();
    a.getLinks(0, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].second, other);
    // Removing a link under an id that has none changes nothing: the links to other and from id 5
    // remain.
    a.removeLink(7, pb);
    links.clear();
    a.getAllLinks(links);
    EXPECT_EQ(links.size(), 2u);
}

TEST(ParameterSource, StateAndRangeFollowersArePassedOn)
{
    RecordingSource a("A"), b("B"), c("C");
    Parameter* pa = a.addReal(0, 0);
    Parameter* pb = b.addReal(1, 0);
    Parameter* pc = c.addReal(2, 0);
    a.addStateFollower(0, pb);
    b.addStateFollower(1, pc);
    // The state travels through the follower's own followers: a sets pb, and b passes it on to pc.
    a.setParameterState(pa, false);
    EXPECT_FALSE(pa->getState());
    EXPECT_FALSE(pb->getState());
    EXPECT_FALSE(pc->getState());
    std::vector<Parameter*> followers;
    a.getStateFollowers(0, followers);
    EXPECT_EQ(followers, Reached{pb});
    a.removeStateFollower(0, pb);
    a.setParameterState(pa, true);
    // Once removed, the follower keeps the last state it was given.
    EXPECT_FALSE(pb->getState());

    a.addRangeFollower(0, pb);
    a.refreshParameterRange(pa);
    // A range follower is refreshed through its own owner, which here records the id it was asked
    // for.
    EXPECT_EQ(b.rangeRefreshes, std::vector<int>{1});
    a.removeRangeFollower(0, pb);
    a.refreshParameterRange(pa);
    EXPECT_EQ(b.rangeRefreshes.size(), 1u);
}

TEST(ParameterSource, OwnsItsParameters)
{
    // Static because the destructor of a local class cannot use an automatic variable of the
    // function; it is reset below so that a repeated run starts from zero.
    static int deleted = 0;
    struct Counted : Parameter {
        Counted(ParameterSource* o, int id) : Parameter(o, id, "c", false, 0, true) {}
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    Parameter* kept = nullptr;
    {
        RecordingSource owner("A");
        EXPECT_TRUE(owner.addParameter(new Counted(&owner, 1)));
        EXPECT_TRUE(owner.addParameter(new Counted(&owner, -2)));
        auto* duplicate = new Counted(&owner, 1);
        // A refused parameter still belongs to the caller, which has to delete it.
        EXPECT_FALSE(owner.addParameter(duplicate));
        delete duplicate;
        EXPECT_FALSE(owner.addParameter(nullptr));
        // Removal hands ownership back, so this object outlives the source and is deleted at the
        // end of the test.
        kept = owner.removeParameter(-2);
        EXPECT_EQ(owner.removeParameter(-2), nullptr);
        std::vector<Parameter*> all;
        owner.getParameters(all);
        EXPECT_EQ(all.size(), 1u);
        EXPECT_FALSE(owner.setParameterValue(9, "1"));
        EXPECT_TRUE(owner.setParameterValue(1, "1"));
        EXPECT_TRUE(boolOf(owner.getParameter(1)));
    }
    EXPECT_EQ(deleted, 2);  // the duplicate and parameter 1
    delete kept;
}

// One thread keeps announcing while this one adds and removes eight links for 300 rounds. A walk
// may find any number of the links, but the table it reads has to be consistent throughout.
TEST(ParameterSource, AWalkOnAnotherThreadMeetsWholeTables)
{
    RecordingSource a("A"), b("B");
    Parameter* producer = a.addReal(0, 0.25);
    std::vector<Parameter*> listeners;
    for (int i = 0; i < 8; ++i)
        listeners.push_back(b.addReal(i, 0));
    std::atomic<bool> done{false};
    std::thread walker([&] {
        while (!done.load()) {
            a.fireParameterUpdate(producer, false);
            ownerJournal().clear();
        }
    });
    for (int round = 0; round < 300; ++round) {
        for (Parameter* l : listeners)
            a.addLink(0, l);
        for (Parameter* l : listeners)
            a.removeLink(0, l);
    }
    done = true;
    // The walker has to end before the final count and before the sources it uses are destroyed.
    walker.join();
    std::vector<ParameterSource::LinkPair> links;
    a.getAllLinks(links);
    EXPECT_TRUE(links.empty());
}

// An owner that counts what it is told and may announce again from there,
// as modules do.
class CountingSource : public ParameterSource {
public:
    std::string getUID() const override { return "UID_counting"; }
    void parameterChanged(int id, Parameter*) override
    {
        ++told;
        lastTold = id;
        if (onChange)
            onChange(id);
    }
    int told = 0;
    int lastTold = -1;
    // A plain function pointer, so a handler cannot capture and reaches its objects through
    // statics.
    void (*onChange)(int) = nullptr;
};

TEST(ParameterSource, AnnouncementsAllocateNothing)
{
    ParameterSource::setOSCReporter(nullptr);
    CountingSource a, b, c;
    auto* pa = new Parameter(&a, 0, "a", 0.5, 0.0, 1.0, 0.01, 0, true, "", 3, Parameter::CurveLinear);
    auto* pb = new Parameter(&b, 1, "b", 0.0, 0.0, 1.0, 0.01, 0, true, "", 3, Parameter::CurveLinear);
    auto* pc = new Parameter(&c, 2, "c", 0.0, 0.0, 1.0, 0.01, 0, true, "", 3, Parameter::CurveLinear);
    a.addParameter(pa);
    b.addParameter(pb);
    c.addParameter(pc);
    a.addLink(0, pb);
    a.addLink(0, pc);
    // pc is reached twice in each walk, directly from a and again through b.
    b.addLink(1, pc);

    const uint64_t before = AllocationGuard::allocations();
    {
        AllocationGuard guard;
        for (int i = 0; i < 10; ++i) {
            a.fireParameterUpdate(pa, true);
            a.fireParameterUpdateNoEcho(pa);
            a.fireParameterStepUp(pa, 1);
            a.fireParameterStepDown(pa, 1);
        }
    }
    EXPECT_EQ(AllocationGuard::allocations(), before);
    // Ten rounds with two calls that tell the owner make 20.
    EXPECT_EQ(a.told, 20);  // stepping tells the listeners only
    // Ten rounds of four calls, each reaching pc twice, make 80.
    EXPECT_EQ(c.told, 80);
}

TEST(ParameterSource, WalksPastTheThreadStackAndNestedWalksKeepTheirOrder)
{
    ParameterSource::setOSCReporter(nullptr);
    CountingSource producer;
    Parameter* origin =
        new Parameter(&producer, 0, "p", 0.25, 0.0, 1.0, 0.01, 0, true, "", 3, Parameter::CurveLinear);
    producer.addParameter(origin);
    // More listeners than the thread's stack holds; the first one announces
    // again while the outer walk is told.
    const size_t count = ParameterWalk::kStackEntries + 100;
    // Held by pointer so that the sources stay where they are while the vector grows; each
    // parameter was given its owner's address.
    std::vector<std::unique_ptr<CountingSource>> listeners;
    static CountingSource* inner = nullptr;
    static Parameter* innerParameter = nullptr;
    CountingSource innerOwner;
    innerParameter = new Parameter(&innerOwner, 7, "i", 0.0, 0.0, 1.0, 0.01, 0, true, "", 3, Parameter::CurveLinear);
    innerOwner.addParameter(innerParameter);
    inner = &innerOwner;
    for (size_t i = 0; i < count; ++i) {
        listeners.push_back(std::make_unique<CountingSource>());
        auto* p = new Parameter(listeners.back().get(), static_cast<int>(i), "l", 0.0, 0.0, 1.0, 0.01, 0, true, "",
                                3, Parameter::CurveLinear);
        listeners.back()->addParameter(p);
        producer.addLink(0, p);
    }
    listeners.front()->onChange = [](int) { inner->fireParameterUpdate(innerParameter, true); };
    producer.fireParameterUpdate(origin, false);
    for (size_t i = 0; i < count; ++i) {
        // Told exactly once and with its own index as id: the nested walk neither dropped,
        // repeated nor overwrote entries of the outer one.
        ASSERT_EQ(listeners[i]->told, 1) << i;
        ASSERT_EQ(listeners[i]->lastTold, static_cast<int>(i));
        double value = 0;
        listeners[i]->getParameter(static_cast<int>(i))->getValue(value);
        ASSERT_DOUBLE_EQ(value, 0.25);
    }
    EXPECT_EQ(innerOwner.told, 1);
    EXPECT_EQ(producer.told, 0);
}

} // namespace
