/*
 * Exercises a NodletGroup through its link, child and listener calls, with GroupFixture supplying
 * the root group, the context and helpers such as pins and add. A Link names its two ends by UID
 * and channel index, and the group's own UID stands for its input or output pin module. The link
 * tests compare records that must agree: the group's link list, the listener's input connections
 * and the counts on the connectors. Later tests cover listeners, lookups, syncable counts and
 * destruction. Setting context.graph.refuse makes the graph lock fail until it is cleared.
 */
#include "model/groups/NodletGroup.h"

#include "support/GroupTestSupport.h"
#include "support/LogCapture.h"
#include "model/sync/SyncSourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

class RecordingListener : public NodletGroupListener {
public:
    explicit RecordingListener(NodletGroup* group = nullptr) : group(group) {}
    void groupChanged(const NodletGroupEvent& event) override
    {
        kinds.push_back(event.kind);
        modules.push_back(event.module);
        // Read inside the callback, because the tests need the state a listener sees at that
        // moment. A listener built without a group records 0.
        linksAtEvent.push_back(group ? group->getLinks().size() : 0);
    }
    NodletGroup* group;
    std::vector<int32_t> kinds;
    std::vector<Nodlet*> modules;
    std::vector<size_t> linksAtEvent;
};

std::vector<std::string> texts(const LogCapture& log)
{
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        out.push_back(line.text);
    return out;
}

using GroupLinks = GroupFixture;

// The link made first is the state the refusals must preserve. The number that ends a channel
// message depends on the kind of link: 4 between two children, 3 when the group's input is the
// producer, and 2 when the group's output is the listener, as a later test shows.
TEST_F(GroupLinks, RefusalsLogTheirLinesAndChangeNothing)
{
    pins(*root, 1, 1);
    auto* a = add<Scaler>(*root, 1.0, 1, 1, 0, 1);  // outputs: sample 0, MIDI 1
    auto* b = add<Scaler>(*root, 1.0, 1, 1);
    NodletGroup* other = makeGroup(root.get());
    auto* stranger = add<Scaler>(*other, 1.0, 1, 1);
    ASSERT_TRUE(root->linkNodlets(link(*a, 0, *b, 0), true));

    struct Case {
        const char* what;
        Link link;
        std::vector<std::string> lines;
    };
    const std::string bUID = b->getUID();
    // The src and dst lines give the index asked for and then the highest valid one. a has two
    // outputs, so asking for 2 logs "2vs 1"; b has one input, so a valid 0 logs "0vs 0".
    const std::vector<Case> cases = {
        {"duplicate", link(*a, 0, *b, 0), {"linkNodlets - link already exist"}},
        {"producer output past the end",
         link(*a, 2, *b, 0),
         {"linkNodlets - invalid channel index 4", "src: " + a->getUID() + " dst: " + bUID,
          "src: 2vs 1", "dst: 0vs 0"}},
        {"group input past the end",
         Link{root->getUID(), 1, bUID, 0},
         {"linkNodlets - invalid channel index 3", "src: " + root->getUID() + " dst: " + bUID,
          "src: 1vs 0", "dst: 0vs 0"}},
        {"MIDI into sample",
         link(*a, 1, *b, 0),
         {"linkNodlets - non-matching channel types 4", "src: 1 dst: 0"}},
        {"from another group into the output",
         Link{stranger->getUID(), 0, root->getUID(), 0},
         {"attempted to link something outside of this to this?!"}},
        {"no producer child", Link{"UID_none", 0, bUID, 0}, {"linkNodlets - no callee"}},
        {"no listener child", Link{a->getUID(), 0, "UID_none", 0}, {}},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so the comparison sees the lines of this refusal alone. A
        // missing listener child must log nothing at all.
        LogCapture log;
        EXPECT_FALSE(root->linkNodlets(c.link, true)) << c.what;
        EXPECT_EQ(texts(log), c.lines) << c.what;
        EXPECT_EQ(root->getLinks().size(), 1u) << c.what;
        EXPECT_EQ(b->getInputConnections().size(), 1u) << c.what;
        EXPECT_EQ(b->getConnectors(Nodlet::Inputs)[0].connections, 1) << c.what;
    }
}

TEST_F(GroupLinks, AModuleWithoutGroupMayFeedTheOutput)
{
    // loose belongs to no group, unlike the stranger in the refusal cases: a producer from another
    // group is refused, one without a parent is accepted. It is unlinked while still alive, since
    // root outlives this local.
    pins(*root, 0, 1);
    Scaler loose(1.0, 0, 1);
    loose.init(&context, &dsp);
    Link l{loose.getUID(), 0, root->getUID(), 0};
    EXPECT_TRUE(root->linkNodlets(l, true));
    EXPECT_TRUE(root->unlinkNodlets(l, true));
    EXPECT_TRUE(root->getOutputPin()->getInputConnections().empty());
}

TEST_F(GroupLinks, GroupToGroupJoinsThePinModulesAndKeepsTheGroupUID)
{
    pins(*root, 2, 2);
    // Both ends carry root's UID, so the position decides the meaning: as producer it is output 1
    // of the input pin module, as listener it is input 0 of the output pin module.
    Link through{root->getUID(), 1, root->getUID(), 0};
    ASSERT_TRUE(root->linkNodlets(through, true));
    ASSERT_EQ(root->getLinks().size(), 1u);
    // The list keeps the link as it was asked for, while the connection points to the pin module.
    // Unlinking has to make the same translation to find the connection again.
    EXPECT_EQ(root->getLinks()[0], through);
    const auto& connections = root->getOutputPin()->getInputConnections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0]->producer, root->getInputPin());
    EXPECT_EQ(connections[0]->producerOutput->index, 1);
    EXPECT_EQ(root->getInputPin()->getConnectors(Nodlet::Outputs)[1].connections, 1);

    EXPECT_TRUE(root->unlinkNodlets(through, true));
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_TRUE(root->getOutputPin()->getInputConnections().empty());
    EXPECT_EQ(root->getInputPin()->getConnectors(Nodlet::Outputs)[1].connections, 0);
}

TEST_F(GroupLinks, AGroupWithoutPinsRefusesLinksToItsUID)
{
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    LogCapture log;
    EXPECT_FALSE(root->linkNodlets(Link{a->getUID(), 0, root->getUID(), 0}, true));
    EXPECT_TRUE(log.contains("linkNodlets - invalid channel index 2"));
    EXPECT_FALSE(root->linkNodlets(Link{root->getUID(), 0, a->getUID(), 0}, true));
    EXPECT_TRUE(root->getLinks().empty());
}

TEST_F(GroupLinks, AFailedGraphLockRefusesLinkAndUnlink)
{
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    auto* b = add<Scaler>(*root, 1.0, 1, 1);
    const Link l = link(*a, 0, *b, 0);

    // The second argument of linkNodlets and unlinkNodlets asks for the graph lock. With true they
    // must now fail before touching the link list, the connections or the counts.
    context.graph.refuse = true;
    {
        LogCapture log;
        EXPECT_FALSE(root->linkNodlets(l, true));
        EXPECT_TRUE(log.contains("linkNodlets mutex lock failed 4"));
    }
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_TRUE(b->getInputConnections().empty());
    EXPECT_EQ(a->getConnectors(Nodlet::Outputs)[0].connections, 0);
    // Without the lock asked for, the link is made.
    EXPECT_TRUE(root->linkNodlets(l, false));

    {
        LogCapture log;
        EXPECT_FALSE(root->unlinkNodlets(l, true));
        EXPECT_TRUE(log.contains("unlinkNodlets mutex lock failed 4"));
    }
    EXPECT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(b->getInputConnections().size(), 1u);
    EXPECT_EQ(b->getConnectors(Nodlet::Inputs)[0].connections, 1);

    // Removing the producer must not leave the listener's connection to it.
    EXPECT_EQ(root->removeNodlet(a->getUID(), true, true), nullptr);
    // The removal is refused as a whole: null comes back, so the caller owns nothing, and a is
    // still a child.
    EXPECT_EQ(root->getNodlet(a->getUID()), a);

    context.graph.refuse = false;
    EXPECT_TRUE(root->unlinkNodlets(l, true));
    EXPECT_TRUE(b->getInputConnections().empty());
}

TEST_F(GroupLinks, ASinkIsAlwaysUnlinkedUnderTheLock)
{
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    // The sink has no outputs, and that is the special case: unlinking its input needs the graph
    // lock even when the caller passes false.
    auto* sink = add<Scaler>(*root, 1.0, 1, 0);
    const Link l = link(*a, 0, *sink, 0);
    ASSERT_TRUE(root->linkNodlets(l, false));
    context.graph.refuse = true;
    EXPECT_FALSE(root->unlinkNodlets(l, false));
    EXPECT_EQ(sink->getInputConnections().size(), 1u);
    context.graph.refuse = false;
}

TEST_F(GroupLinks, UnlinkOfAVanishedModule)
{
    pins(*root, 1, 0);
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    auto* b = add<Scaler>(*root, 1.0, 1, 1);
    const Link between = link(*a, 0, *b, 0);
    const Link fromPin{root->getUID(), 0, b->getUID(), 0};
    ASSERT_TRUE(root->linkNodlets(between, true));
    ASSERT_TRUE(root->linkNodlets(fromPin, true));
    std::string bUID = b->getUID();
    // Both stored links now name a listener the group can't find. The link between children is
    // refused and stays in the list, whereas the link from the group's input pin is accepted and
    // leaves it.
    b->setUID("UID_elsewhere");  // b no longer answers to its old UID
    EXPECT_FALSE(root->unlinkNodlets(between, true));
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_TRUE(root->unlinkNodlets(fromPin, true));
    EXPECT_EQ(root->getLinks(), std::vector<Link>{between});
    b->setUID(bUID);
}

TEST_F(GroupLinks, RemovingAChildUnlinksEverythingBeforeTellingListeners)
{
    pins(*root, 1, 1);
    RecordingListener listener(root.get());
    root->addListener(&listener);
    // Registering the same listener twice counts once; otherwise kinds would hold six entries
    // below and not three.
    root->addListener(&listener);
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    auto* b = add<Scaler>(*root, 1.0, 1, 1);
    // Three links touch b: from the group input, to a, and to the group output. The fourth runs
    // from the group input to a. Removing b must take the three and keep the fourth, so a's input
    // drops from two connections to one.
    ASSERT_TRUE(root->linkNodlets(Link{root->getUID(), 0, b->getUID(), 0}, true));
    ASSERT_TRUE(root->linkNodlets(link(*b, 0, *a, 0), true));
    ASSERT_TRUE(root->linkNodlets(Link{b->getUID(), 0, root->getUID(), 0}, true));
    ASSERT_TRUE(root->linkNodlets(Link{root->getUID(), 0, a->getUID(), 0}, true));

    Nodlet* removed = root->removeNodlet(b->getUID(), true, true);
    ASSERT_EQ(removed, b);
    EXPECT_EQ(b->getParentGroup(), nullptr);
    EXPECT_EQ(root->getNodlet(b->getUID()), nullptr);
    EXPECT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(a->getInputConnections().size(), 1u);
    EXPECT_TRUE(b->getInputConnections().empty());
    EXPECT_TRUE(root->getOutputPin()->getInputConnections().empty());
    // Kind 0 is an added child, kind 1 a removed one. One link was left at the last event, so the
    // other three were gone before the listener heard of the removal.
    EXPECT_EQ(listener.kinds, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(listener.modules.back(), b);
    EXPECT_EQ(listener.linksAtEvent.back(), 1u);
    delete removed;

    EXPECT_EQ(root->removeNodlet("UID_none", true, true), nullptr);
    root.reset();  // the group goes first: the listener on the stack lets go of nothing
}

// A listener and a group may go in either order; the one left must not reach
// the other (the sanitizer builds catch a stale call or erase).
TEST_F(GroupLinks, ListenerAndGroupMayGoInEitherOrder)
{
    NodletGroup* sub = makeGroup(root.get());
    {
        auto early = std::make_unique<RecordingListener>();
        RecordingListener stays;
        sub->addListener(early.get());
        sub->addListener(&stays);
        root->addListener(early.get());
        early.reset();  // a worker pool ended before its patch
        auto* a = add<Scaler>(*sub, 1.0, 1, 1);
        EXPECT_EQ(stays.kinds, std::vector<int32_t>{0});
        delete sub->removeNodlet(a->getUID(), true, true);
        EXPECT_EQ(stays.kinds, (std::vector<int32_t>{0, 1}));

        // A listener that leaves while it is told is not told again.
        struct Leaver : NodletGroupListener {
            NodletGroup* group = nullptr;
            int told = 0;
            void groupChanged(const NodletGroupEvent&) override
            {
                ++told;
                // Leaves the list from inside the notification, so the group must cope with its
                // listeners changing while it tells them.
                group->removeListener(this);
            }
        } leaver;
        leaver.group = sub;
        sub->addListener(&leaver);
        add<Scaler>(*sub, 1.0, 1, 1);
        add<Scaler>(*sub, 1.0, 1, 1);
        EXPECT_EQ(leaver.told, 1);

        // The group goes while its listener lives on; children leaving on the
        // way are still told.
        delete root->removeNodlet(sub->getUID(), true, true);
        // Three removals in all: the one made by hand above, and the two Scalers still in sub when
        // it was deleted.
        EXPECT_EQ(std::count(stays.kinds.begin(), stays.kinds.end(), 1), 3);
    }
    RecordingListener late;
    // late is still registered when root is destroyed, and its own destructor runs after that.
    root->addListener(&late);
    root.reset();
}

TEST_F(GroupLinks, ChildLookups)
{
    auto* a = add<Scaler>(*root, 1.0, 1, 1);
    NodletGroup* sub = makeGroup(root.get());
    auto* deep = add<Scaler>(*sub, 1.0, 1, 1);
    deep->setInstanceName("Deep Filter");
    sub->setInstanceName("Sub");

    // getNodlet looks at direct children, while hasNodlet goes down into subgroups. findByName
    // descends too and accepts part of a name: "Filter" finds "Deep Filter" two levels below root.
    EXPECT_EQ(root->getNodlet(a->getUID()), a);
    EXPECT_EQ(root->getNodlet(deep->getUID()), nullptr);
    EXPECT_TRUE(root->hasNodlet(deep->getUID()));
    EXPECT_FALSE(sub->hasNodlet(a->getUID()));
    EXPECT_TRUE(root->findByName("Filter"));
    EXPECT_TRUE(root->findByName(""));
    EXPECT_FALSE(sub->findByName("Scaler"));

    std::vector<std::string> uids{"kept"};
    // The UIDs are appended, in sorted order, behind what the vector already holds; deep is a
    // grandchild and is left out.
    root->getChildUIDs(uids);
    std::vector<std::string> expected{"kept", a->getUID(), sub->getUID()};
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(uids, expected);
}

TEST_F(GroupLinks, SetAsCurrentAsksForTheGroupOrTheRoot)
{
    NodletGroup* sub = makeGroup(root.get());
    context.events.clear();
    Parameter* p = sub->getParameter(NodletGroup::ParamSetAsCurrent);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isSaveable());
    EXPECT_NE(sub->getParameter(NodletGroup::ParamReadOnly), nullptr);
    sub->setParameterBool(p, true);
    // Setting the value alone posts nothing here, so the reaction is called by hand. The two calls
    // give exactly two events, 14 for true and 15 for false.
    sub->parameterChanged(NodletGroup::ParamSetAsCurrent, p);
    sub->setParameterBool(p, false);
    sub->parameterChanged(NodletGroup::ParamSetAsCurrent, p);
    ASSERT_EQ(context.kinds(), (std::vector<unsigned>{14, 15}));
    // The instance finds the group to show by the event's UID.
    EXPECT_EQ(std::string(context.events[0].uid), sub->getUID());
}

// Syncable children

class SyncFollower : public Scaler {
public:
    SyncFollower() : Scaler(1.0, 1, 1) { changeCapabilities().addFlags(FlagSyncable); }
};

TEST_F(GroupLinks, SyncableCountsClimbAndFallThroughParents)
{
    // A group turns syncable with its first syncable child, which in turn makes its parent
    // syncable, up to the root. The way back needs the count: with two followers in inner,
    // removing one leaves the flag, and removing the second clears it in inner, middle and root.
    NodletGroup* middle = makeGroup(root.get());
    NodletGroup* inner = makeGroup(middle);
    std::vector<SyncSource*> sources;

    auto* first = add<SyncFollower>(*inner);
    auto* second = add<SyncFollower>(*inner);
    EXPECT_EQ(inner->getSyncableChildCount(), 2);
    for (NodletGroup* g : {inner, middle, root.get()})
        EXPECT_TRUE(g->hasFlags(Nodlet::FlagSyncable));
    context.syncSources.getSources(sources);
    // The root has no parent and stays off the list.
    EXPECT_EQ(sources, (std::vector<SyncSource*>{inner, middle}));

    delete inner->removeNodlet(first->getUID(), true, true);
    EXPECT_TRUE(inner->hasFlags(Nodlet::FlagSyncable));
    delete inner->removeNodlet(second->getUID(), true, true);
    for (NodletGroup* g : {inner, middle, root.get()})
        EXPECT_FALSE(g->hasFlags(Nodlet::FlagSyncable));
    sources.clear();
    context.syncSources.getSources(sources);
    EXPECT_TRUE(sources.empty());
}

TEST_F(GroupLinks, DestroyingASyncableSubgroupLowersTheParent)
{
    NodletGroup* inner = makeGroup(root.get());
    add<SyncFollower>(*inner);
    ASSERT_TRUE(root->hasFlags(Nodlet::FlagSyncable));
    delete root->removeNodlet(inner->getUID(), true, true);
    EXPECT_FALSE(root->hasFlags(Nodlet::FlagSyncable));
    EXPECT_EQ(root->getSyncableChildCount(), 0);
}

TEST_F(GroupLinks, DestructionTearsDownChildrenAndLinks)
{
    {
        LogCapture log;
        auto* empty = new NodletGroup(nullptr);
        empty->init(&context, &dsp);
        empty->setInstanceName("Empty");
        delete empty;
        EXPECT_EQ(texts(log), (std::vector<std::string>{"Group *Empty* dtor in",
                                                        "Group *Empty* dtor out"}));
    }
    NodletGroup* sub = makeGroup(root.get());
    pins(*sub, 1, 1);
    auto* a = add<Scaler>(*sub, 1.0, 1, 1);
    auto* sink = add<Scaler>(*sub, 1.0, 1, 0);
    ASSERT_TRUE(sub->linkNodlets(Link{sub->getUID(), 0, a->getUID(), 0}, true));
    ASSERT_TRUE(sub->linkNodlets(link(*a, 0, *sink, 0), true));
    ASSERT_TRUE(sub->linkNodlets(Link{a->getUID(), 0, sub->getUID(), 0}, true));
    // Copied before the deletion, since a may not be touched afterwards. The lookup then shows
    // that the child went with its group.
    const std::string aUID = a->getUID();
    delete root->removeNodlet(sub->getUID(), true, true);
    EXPECT_EQ(findNodletByUID(aUID), nullptr);
}

} // namespace
