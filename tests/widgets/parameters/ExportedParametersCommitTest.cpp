/*
 * Checks how an edited list of export entries is written back to a group. The fixture builds a
 * group with one module inside and one outside; a test makes exports and links, calls reload to
 * copy the exports into entries, edits those entries and then commits them. What counts afterwards
 * is the group's exports, the links in the shared ParameterPool and the number of Modified events
 * posted since reload.
 */
#include "model/context/InstanceEvent.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "support/GroupTestSupport.h"
#include "widgets/parameters/ExportedParametersCommit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tarvik::test::exported_parameters_commit_test {

using Commit = ExportedParametersCommit;

class ExportCommitTest : public GroupFixture {
protected:
    void SetUp() override
    {
        group = makeGroup(root.get());
        group->setInstanceName("Synth");
        osc = add<Scaler>(*group, 1.0, 1, 1);
        osc->setInstanceName("Osc");
        // With a second parameter on osc the flag of exportName decides the name; follower keeps a
        // single one and so covers the other case.
        osc->addParameter(new Parameter(osc, 1, "Pitch", 0.25, 0.0, 1.0, 0.01, 1, true, "", 2, 0));
        follower = add<Scaler>(*root, 1.0, 1, 1);
    }
    void TearDown() override
    {
        // The pool is shared by the tests, and linkNames and the getLinks checks read all of it,
        // so links left here would show up in the next test.
        if (ParameterPool* pool = ParameterPool::existing())
            for (const ParameterLink& l : pool->getLinks())
                pool->unlink(l.producer, l.listener, nullptr);
        // The entries are owned by the fixture through raw pointers; a test that drops one from
        // the list has to delete it itself.
        for (ExportEntry* entry : entries)
            delete entry;
    }
    VirtualParameter* exportOf(int id, Parameter* target, const std::string& name)
    {
        auto* vp = new VirtualParameter(group, id, target, name, 1);
        // An export has to be known to the pool as well as to the group, since the tests link it
        // through the pool.
        ParameterPool::instance()->registerParameter(vp);
        group->addExportedParameter(vp);
        return vp;
    }
    // Null both when the id is free and when the parameter with that id is not an export.
    VirtualParameter* exported(int id) const { return dynamic_cast<VirtualParameter*>(group->getParameter(id)); }
    void reload()
    {
        // The old entries are freed before the vector is overwritten. Call this after the set-up
        // and before editing: it discards edits and moves the mark from which events are counted.
        for (ExportEntry* entry : entries)
            delete entry;
        entries = Commit::currentEntries(*group);
        eventsBefore = context.kinds().size();
    }
    // Events of kind 1 posted since reload.
    size_t modifiedEvents() const
    {
        // Counting starts at the mark set by reload, so events from the set-up are left out. The
        // list of kinds must not have become shorter since then.
        auto kinds = context.kinds();
        return static_cast<size_t>(std::count(kinds.begin() + static_cast<long>(eventsBefore), kinds.end(),
                                              unsigned(InstanceEvent::Modified)));
    }
    // The links as (owner name, id) pairs of both ends.
    static std::vector<std::pair<std::string, std::string>> linkNames()
    {
        auto end = [](Parameter* p) { return p->getOwnerModule()->getName() + ":" + std::to_string(p->getId()); };
        std::vector<std::pair<std::string, std::string>> out;
        for (const ParameterLink& l : ParameterPool::instance()->getLinks())
            out.emplace_back(end(l.producer), end(l.listener));
        // Sorted so that the comparison does not depend on the order in which the pool keeps its
        // links.
        std::sort(out.begin(), out.end());
        return out;
    }

    NodletGroup* group = nullptr;
    Scaler* osc = nullptr;
    Scaler* follower = nullptr;
    std::vector<ExportEntry*> entries;
    size_t eventsBefore = 0;
};

TEST_F(ExportCommitTest, NewIdsAndNames)
{
    struct IdCase {
        std::vector<int32_t> ids;
        int32_t next;
    };
    for (const IdCase& c : {IdCase{{}, 0}, IdCase{{0, 3}, 4}, IdCase{{-2}, 1}, IdCase{{2, 0}, 3}}) {
        std::vector<std::unique_ptr<ExportEntry>> owned;
        std::vector<ExportEntry*> list;
        for (int32_t id : c.ids) {
            owned.push_back(std::make_unique<ExportEntry>());
            owned.back()->id = id;
            list.push_back(owned.back().get());
        }
        // The next id is one above the highest, whatever the order, and gaps are not filled: {0,
        // 3} gives 4. An empty list gives 0, while a list with only negative ids gives 1.
        EXPECT_EQ(Commit::nextId(list), c.next) << c.ids.size();
    }
    // A module with one numbered parameter lends its name whatever the rule.
    EXPECT_EQ(Commit::exportName(*follower->getParameter(0), false), "Scaler");
    EXPECT_EQ(Commit::exportName(*osc->getParameter(1), false), "Pitch");
    EXPECT_EQ(Commit::exportName(*osc->getParameter(1), true), "Osc");
}

TEST_F(ExportCommitTest, SwappedIdsRenumberTheExportsAndMakeTheirLinksAgain)
{
    exportOf(0, osc->getParameter(0), "Amount");
    exportOf(1, osc->getParameter(1), "Pitch");
    ParameterPool* pool = ParameterPool::instance();
    ASSERT_TRUE(pool->link(exported(0), follower->getParameter(0), nullptr, true));
    // This link has both ends on exports of the group, so the swap renumbers its two ends at once.
    ASSERT_TRUE(pool->link(exported(0), exported(1), nullptr, true));
    group->addPreset(false, true);
    reload();
    std::swap(entries[0], entries[1]);
    // Entries and ids are both swapped, so Amount 0, Pitch 1 becomes Pitch 0, Amount 1: the list
    // stays in id order while each source gets the other's id.
    std::swap(entries[0]->id, entries[1]->id);

    EXPECT_TRUE(Commit::commit(*group, entries, 1, false, nullptr));
    ASSERT_NE(exported(0), nullptr);
    ASSERT_NE(exported(1), nullptr);
    EXPECT_EQ(exported(0)->getTarget(), osc->getParameter(1));
    EXPECT_EQ(exported(0)->getName(), "Pitch");
    EXPECT_EQ(exported(1)->getTarget(), osc->getParameter(0));
    EXPECT_TRUE(group->getReplacedExports().empty());
    // The outgoing link and the one inside the group follow Amount to id 1.
    EXPECT_EQ(linkNames(), (std::vector<std::pair<std::string, std::string>>{{"Synth:1", "Scaler:0"},
                                                                           {"Synth:1", "Synth:0"}}));
    // One event covers the whole commit, although two exports and two links changed.
    EXPECT_EQ(modifiedEvents(), 1u);
    // The renewed export still forwards to its target.
    group->setParameterDouble(exported(1), 0.75);
    double value = 0.0;
    osc->getParameter(0)->getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.75);
}

TEST_F(ExportCommitTest, RemovedAddedRenamedAndColumnsInOnePass)
{
    VirtualParameter* amount = exportOf(0, osc->getParameter(0), "Amount");
    exportOf(3, osc->getParameter(1), "Pitch");
    // The link hangs on the export that is about to be removed and has to disappear with it.
    ASSERT_TRUE(ParameterPool::instance()->link(exported(3), follower->getParameter(0), nullptr, true));
    // Starts at 0 so that the 2 passed to commit is a real change.
    group->setParameterInt(group->getParameter(Nodlet::ParamNumColumns), 0);
    reload();
    // Pitch goes, the follower's level comes in as id 4, Amount is renamed
    // and shown as a knob; two columns.
    delete entries[1];
    entries.pop_back();
    // The id is worked out after the removal: only id 0 is left in the list, so nextId gives 1 and
    // the export is looked up as 1 below.
    entries.push_back(new ExportEntry{follower->getParameter(0), group, Commit::nextId(entries), "Level", 1});
    entries[0]->name = "Drive";
    entries[0]->guiKind = 14;

    EXPECT_TRUE(Commit::commit(*group, entries, 2, false, nullptr));
    EXPECT_EQ(exported(0), amount);  // kept, not made again
    EXPECT_EQ(amount->getName(), "Drive");
    EXPECT_EQ(amount->getGUIKind(), 14);
    EXPECT_EQ(group->getParameter(3), nullptr);
    ASSERT_NE(exported(1), nullptr);
    EXPECT_EQ(exported(1)->getTarget(), follower->getParameter(0));
    EXPECT_TRUE(ParameterPool::instance()->isRegistered(exported(1)));
    EXPECT_TRUE(ParameterPool::instance()->getLinks().empty());
    int columns = 0;
    group->getParameter(Nodlet::ParamNumColumns)->getValue(columns);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(modifiedEvents(), 1u);
}

TEST_F(ExportCommitTest, TakingAnExportOutAndBackKeepsItAndChangesNothing)
{
    VirtualParameter* amount = exportOf(0, osc->getParameter(0), "Amount");
    // Matches the column count given to commit below, so that the columns are no change either.
    group->setParameterInt(group->getParameter(Nodlet::ParamNumColumns), 1);
    reload();
    // Removed and added again: same source, id 0 again.
    delete entries[0];
    entries.clear();
    entries.push_back(new ExportEntry{osc->getParameter(0), group, Commit::nextId(entries), "Amount", 1});
    // Commit compares the result and not the editing steps: the emptied list gives id 0 again,
    // with the same source and name, so it reports no change and the export object survives.
    EXPECT_FALSE(Commit::commit(*group, entries, 1, false, nullptr));
    EXPECT_EQ(exported(0), amount);
    EXPECT_EQ(modifiedEvents(), 0u);
}

} // namespace tarvik::test::exported_parameters_commit_test
