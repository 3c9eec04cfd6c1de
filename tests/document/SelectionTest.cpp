/*
 * Checks that modules and cables written as a selection text can be built again, as a paste, an
 * undo or a replacement. The fixture's copy writes the text and buildSelection reads it into a
 * target group. A module whose UID is still in use gets a new one, which translate reports, while
 * a free UID is taken as saved. Cables, parameter links and OSC routes must then follow the UIDs
 * the copies ended up with. One test counts comparisons to keep the cost of writing parameter
 * links low.
 */
#include "document/LoadTestSupport.h"
#include "model/parameters/ParameterPool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik::test {
namespace {

class SelectionTest : public ::testing::Test {
protected:
    DocumentContext c;
    std::unique_ptr<NodletGroup> root = c.makeRoot();

    std::string copy(const std::vector<Nodlet*>& modules, const std::vector<Link>& cables)
    {
        XMLSerializer s;
        std::ostringstream out;
        s.saveSelection(modules, cables, out);
        return out.str();
    }
    std::vector<std::string> childUIDs(NodletGroup& group)
    {
        std::vector<std::string> uids;
        group.getChildUIDs(uids);
        return uids;
    }
    // Looks at the two modules and not at the channels, which is enough here because the cables in
    // these tests join channel 0 to channel 0.
    static bool linked(const NodletGroup& group, const std::string& from, const std::string& to)
    {
        const auto& links = group.getLinks();
        return std::any_of(links.begin(), links.end(),
                           [&](const Link& l) { return l.producerUID == from && l.listenerUID == to; });
    }
};

TEST_F(SelectionTest, PasteIntoTheSameGroupMakesConnectedCopies)
{
    // Gives the group a pin of its own, so that a cable can run from the group to a module inside
    // it.
    root->setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* a = c.add<PresetModule>(*root);
    auto* b = c.add<PresetModule>(*root);
    auto* outside = c.add<PresetModule>(*root);
    const Link ab{a->uidRef(), 0, b->uidRef(), 0};
    const Link pinToA{root->uidRef(), 0, a->uidRef(), 0};
    ASSERT_TRUE(root->linkNodlets(ab, true));
    ASSERT_TRUE(root->linkNodlets(pinToA, true));
    ParameterPool* pool = ParameterPool::instance();
    // The producer is left out of the selection, so the copy of the listener must end up linked to
    // the original producer and not to a copy of it.
    ASSERT_TRUE(pool->link(outside->getParameter(0), a->getParameter(0), nullptr, true));
    const std::string text = copy({a, b}, {ab, pinToA});
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NodletSelection parentGroup=\"" +
                             root->uidRef() + "\">\n\t<Nodlet id=\"",
                         0),
              0u);
    // The closing tag is 18 characters long, and nothing follows it, not even a line break.
    EXPECT_EQ(text.substr(text.size() - 18), "</NodletSelection>");

    const auto before = childUIDs(*root);
    XMLSerializer paste;
    std::vector<Nodlet*> windows;
    ASSERT_TRUE(paste.buildSelection(text, root.get(), &c.context, &windows, false, nullptr, false));
    auto after = childUIDs(*root);
    // Three modules and two pasted ones; the third, which was not selected, is not copied.
    ASSERT_EQ(after.size(), 5u);
    std::vector<std::string> added;
    for (const std::string& uid : after)
        if (std::find(before.begin(), before.end(), uid) == before.end())
            added.push_back(uid);
    ASSERT_EQ(added.size(), 2u);
    // Maps a UID found in the text to the one its copy received.
    const std::string a2 = paste.translate(a->uidRef());
    const std::string b2 = paste.translate(b->uidRef());
    EXPECT_NE(a2, a->uidRef());
    EXPECT_TRUE(linked(*root, a2, b2));
    // Pasted into the group it came from, the pin cable keeps the group's own UID as producer and
    // only its listener is translated.
    EXPECT_TRUE(linked(*root, root->uidRef(), a2));
    std::vector<ParameterLink> links;
    pool->getLinksOf(root->getNodlet(a2), links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].producer, outside->getParameter(0));
}

// A copy of a chain of modules, each one's parameter linking the next's:
// every link met twice (in its producer's table and among its listener's
// links) is written once, and telling a link met again costs no reading of
// all the links written before: twice the links, about twice the
// comparisons (n log n), where a search of the written list made four times.
TEST_F(SelectionTest, ParameterLinksAreWrittenOnceAndToldAgainWithoutASearchOfAllWritten)
{
    ParameterPool* pool = ParameterPool::instance();
    // Makes n chained modules, copies them, checks the links written, clears everything away and
    // returns the comparisons the copy took.
    auto copyChain = [&](int n) {
        std::vector<Nodlet*> chain;
        for (int i = 0; i < n; ++i)
            chain.push_back(c.add<PresetModule>(*root));
        for (int i = 1; i < n; ++i)
            EXPECT_TRUE(pool->link(chain[size_t(i) - 1]->getParameter(0), chain[size_t(i)]->getParameter(0), nullptr,
                                   true));
        // The counter runs on from one copy to the next, so only the difference belongs to this
        // one.
        const uint64_t start = WrittenParameterLinks::comparisons();
        const std::string text = copy(chain, {});
        const uint64_t compared = WrittenParameterLinks::comparisons() - start;
        size_t written = 0;
        for (size_t at = text.find("<ParameterLink "); at != std::string::npos; at = text.find("<ParameterLink ", at + 1))
            ++written;
        // A chain of n modules has n - 1 links, 199 for 200 modules; a link written from both of
        // its ends would give twice that.
        EXPECT_EQ(written, size_t(n) - 1) << n;
        // Links go before the modules they join, and the pool must be empty afterwards, or the
        // longer run would count what the shorter one left.
        for (Nodlet* module : chain)
            pool->unlinkParameter(module->getParameter(0));
        EXPECT_TRUE(pool->getLinks().empty());
        for (Nodlet* module : chain)
            delete root->removeNodlet(module->uidRef(), true, true);
        return compared;
    };
    const uint64_t few = copyChain(200);
    const uint64_t many = copyChain(400);
    EXPECT_GT(few, 0u);
    // Doubling the links costs a little over twice as much at n log n and four times as much with
    // a search of the list; a factor of three tells the two apart.
    EXPECT_LT(many, 3 * few) << few << ", " << many;
}

TEST_F(SelectionTest, PasteElsewhereDropsCablesToTheFormerParentsPins)
{
    root->setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* a = c.add<PresetModule>(*root);
    const Link pinToA{root->uidRef(), 0, a->uidRef(), 0};
    ASSERT_TRUE(root->linkNodlets(pinToA, true));
    const std::string text = copy({a}, {pinToA});
    auto* other = new NodletGroup(root.get());
    other->init(&c.context, &c.dsp);
    // The new parent has the same pins as the old one, so the cable would fit by channel number.
    // It must still be dropped, because it belonged to the pin of another group.
    other->setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    root->addNodlet(other);
    XMLSerializer paste;
    ASSERT_TRUE(paste.buildSelection(text, other, &c.context, nullptr, false, nullptr, false));
    EXPECT_EQ(other->getChildMap().size(), 1u);
    EXPECT_TRUE(other->getLinks().empty());
}

// Routing a group routes the modules inside it, so a copy of the group
// carries their routes: each copy is routed as its original is.
TEST_F(SelectionTest, ACopiedGroupCarriesTheOSCRoutesOfTheModulesInsideIt)
{
    TableOSC osc;
    osc.servers[1] = {"Desk", "127.0.0.1", 9000};
    auto* group = new NodletGroup(root.get());
    group->init(&c.context, &c.dsp);
    root->addNodlet(group);
    auto* nested = new NodletGroup(group);
    nested->init(&c.context, &c.dsp);
    group->addNodlet(nested);
    Nodlet* inner = c.add<PresetModule>(*group);
    Nodlet* unrouted = c.add<PresetModule>(*group);
    Nodlet* deep = c.add<PresetModule>(*nested);
    Nodlet* outside = c.add<PresetModule>(*root);
    // Two modules are left out on purpose: unrouted shows that a copy gets no route its original
    // lacks, and outside, routed but not selected, must not appear in the text.
    const std::vector<Nodlet*> routed{group, nested, inner, deep};
    for (Nodlet* m : routed)
        osc.routes[m->uidRef()] = 1;
    osc.routes[outside->uidRef()] = 1;
    const std::string text = copy({group}, {});
    EXPECT_EQ(text.find("nodletID=\"" + outside->uidRef()), std::string::npos);

    XMLSerializer paste;
    ASSERT_TRUE(paste.buildSelection(text, root.get(), &c.context, nullptr, false, nullptr, false));
    for (Nodlet* m : routed) {
        const std::string copied = paste.translate(m->uidRef());
        ASSERT_NE(copied, m->uidRef());
        ASSERT_NE(findNodletByUID(copied), nullptr);
        EXPECT_EQ(osc.routes.count(copied), 1u) << m->getName();
    }
    EXPECT_EQ(osc.routes.count(paste.translate(unrouted->uidRef())), 0u);
    // Four routed modules and their four copies, plus the route of the module outside: nine.
    EXPECT_EQ(osc.routes.size(), 2 * routed.size() + 1);
}

TEST_F(SelectionTest, UndoOfADeleteRestoresTheSavedUIDs)
{
    Nodlet* a = c.make(*root, "com.tarvik.Gain");
    Nodlet* b = c.make(*root, "com.tarvik.Gain");
    const std::string uidA = a->uidRef();
    const std::string uidB = b->uidRef();
    const Link ab{uidA, 0, uidB, 0};
    ASSERT_TRUE(root->linkNodlets(ab, true));
    a->addPreset(false, false);
    const std::string text = copy({a, b}, {ab});
    // Removing both modules frees their UIDs, which lets the rebuild take the saved ones; with the
    // originals still present, it would hand out new ones as a paste does.
    delete root->removeNodlet(uidA, true, true);
    delete root->removeNodlet(uidB, true, true);

    XMLSerializer undo;
    ASSERT_TRUE(undo.buildSelection(text, root.get(), &c.context, nullptr, false, nullptr, false));
    EXPECT_TRUE(undo.uidReplacements.empty());
    ASSERT_TRUE(root->getNodlet(uidA) && root->getNodlet(uidB));
    EXPECT_TRUE(linked(*root, uidA, uidB));
    EXPECT_EQ(root->getNodlet(uidA)->getPresets().size(), 1u);
}

TEST_F(SelectionTest, FirstOnlyBuildsExactlyOneObject)
{
    auto* a = c.add<PresetModule>(*root);
    auto* b = c.add<PresetModule>(*root);
    b->setInstanceName("Second");
    const Link ab{a->uidRef(), 0, b->uidRef(), 0};
    const std::string text = copy({a, b}, {ab});
    auto target = c.makeRoot();
    XMLSerializer replace;
    Nodlet* built = nullptr;
    // The text holds two modules, and the last argument asks for the first alone. The built
    // pointer must then be the one child of the target.
    ASSERT_TRUE(replace.buildSelection(text, target.get(), &c.context, nullptr, false, &built, true));
    ASSERT_EQ(target->getChildMap().size(), 1u);
    EXPECT_EQ(built, target->getChildMap().begin()->second);
    EXPECT_EQ(built->getName(), a->getName());

    XMLSerializer nothing;
    EXPECT_FALSE(nothing.buildSelection("", target.get(), &c.context, nullptr, false, nullptr, false));
    // Empty text is an error, but a well-formed document with another root is not reported as one.
    EXPECT_TRUE(nothing.buildSelection("<Other/>", target.get(), &c.context, nullptr, false, nullptr, false));
}

TEST_F(SelectionTest, CablesOnlySelectionLinksModulesOfTheTarget)
{
    auto* a = c.add<PresetModule>(*root);
    auto* b = c.add<PresetModule>(*root);
    const Link ab{a->uidRef(), 0, b->uidRef(), 0};
    const std::string text = copy({}, {ab});
    // With no modules in the selection the root element carries no parentGroup attribute.
    EXPECT_NE(text.find("<NodletSelection>\n\t<Link "), std::string::npos);
    XMLSerializer paste;
    ASSERT_TRUE(paste.buildSelection(text, root.get(), &c.context, nullptr, false, nullptr, false));
    // Nothing was built, so no UID was replaced and the cable joins the modules already in the
    // group.
    EXPECT_TRUE(linked(*root, a->uidRef(), b->uidRef()));
}

} // namespace
} // namespace tarvik::test
