/*
 * Submits commands to the history and checks do, undo and redo for two edits: merging a loaded
 * layout into the shown group, and switching which group the canvas shows. The merge tests follow
 * modules by UID as they pass between the layout's group and the patch, and compare links, canvas
 * bodies, cables and OSC routes at each stage. The switching tests look at the shown group, the
 * parent button's state and the sync manager's list of sources, which changes with the group on
 * view.
 */
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "osc/client/OSCClient.h"

#include <algorithm>

namespace tarvik::test {
namespace {

class MergeGroupCommandTest : public CommandFixture {
protected:
    // A loaded layout: two linked modules.
    std::unique_ptr<NodletGroup> layout(std::vector<std::string>& uids)
    {
        // Built without a parent, so the modules start outside the patch; the caller gets the
        // group and, in `uids`, the keys to find its members wherever they move.
        auto group = std::make_unique<NodletGroup>(nullptr);
        group->init(instance.get(), root->getDSPInfo());
        Nodlet* a = make("com.tarvik.Gain", group.get(), 10.0f, 10.0f);
        Nodlet* b = make("com.tarvik.Gain", group.get(), 200.0f, 10.0f);
        EXPECT_TRUE(group->linkNodlets(link(a, 0, b, 0), true));
        group->getChildUIDs(uids);
        return group;
    }
};

TEST_F(MergeGroupCommandTest, InsertIntoAnInnerGroupUndoAndRedoKeepUIDs)
{
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    canvas->showGroup(inner);
    Nodlet* earlier = make("com.tarvik.Gain", inner, -100.0f, 0.0f);
    Body::create(canvas->scene.get(), earlier, {}, 100.0, 20.0)->setSelected(true);
    std::vector<std::string> uids;
    // The raw pointers stay in use after submit: `loaded` is read again after the undo, so the
    // command has to keep its emptied layout group alive.
    auto* command = new MergeGroupCommand(layout(uids), instance.get());
    NodletGroup* loaded = command->getLayout();
    ASSERT_TRUE(history->submit(command));

    auto insideHas = [&](NodletGroup* group) {
        return std::all_of(uids.begin(), uids.end(), [&](const std::string& u) { return group->getNodlet(u); });
    };
    EXPECT_TRUE(insideHas(inner));
    EXPECT_TRUE(children(loaded).empty());
    EXPECT_EQ(inner->getLinks().size(), 1u);
    EXPECT_EQ(canvas->scene->selectedBodyCount(), 3);  // the inserted ones and the one selected before
    EXPECT_EQ(cables(), 1u);
    EXPECT_TRUE(canvas->scene->findCable(inner->getLinks()[0])->selected);

    ASSERT_TRUE(history->undo());
    // The whole child list is compared, so undo must take out both merged modules and leave the
    // one that was there before.
    EXPECT_EQ(children(inner), std::vector<std::string>{earlier->getUID()});
    // The modules and their link are back in the layout, where redo finds them again under the
    // same UIDs.
    EXPECT_TRUE(insideHas(loaded));
    EXPECT_EQ(loaded->getLinks().size(), 1u);
    EXPECT_EQ(bodies(), 1u);
    EXPECT_EQ(cables(), 0u);

    ASSERT_TRUE(history->redo());
    EXPECT_TRUE(insideHas(inner));
    EXPECT_EQ(inner->getLinks().size(), 1u);
}

// An imported patch's modules come with their OSC routes.
TEST_F(MergeGroupCommandTest, RoutedModulesStayRoutedThroughDoUndoAndRedo)
{
    LogCapture quiet;
    OSCClient* client = OSCClient::instance();
    int32_t server = -1;
    ASSERT_TRUE(client->addServer("Desk", "127.0.0.1", 9001, server, nullptr));
    std::vector<std::string> uids;
    auto* command = new MergeGroupCommand(layout(uids), instance.get());
    // Routed while the module is still in the layout. Only the first of the two UIDs gets a route,
    // so a lost, doubled or misplaced route changes the one-entry list expected below.
    ASSERT_TRUE(client->addRoute(uids[0], server));
    auto routed = [&] {
        std::vector<std::string> out;
        client->getRoutedModules(out, server);
        return out;
    };
    ASSERT_TRUE(history->submit(command));
    EXPECT_EQ(routed(), std::vector<std::string>{uids[0]});
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(routed(), std::vector<std::string>{uids[0]});
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(routed(), std::vector<std::string>{uids[0]});
    // Still a route the client drops when the module leaves the patch.
    Nodlet* moved = root->removeNodlet(uids[0], true, true);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(routed().empty());
    // Put back so the patch holds the module again; the server goes too, because the client is a
    // shared instance that outlives this test.
    root->addNodlet(moved);
    client->removeServer(server, nullptr);
}

TEST_F(MergeGroupCommandTest, AnEmptyLayoutOnlyMarksThePatchModified)
{
    auto empty = std::make_unique<NodletGroup>(nullptr);
    empty->init(instance.get(), root->getDSPInfo());
    const std::string before = patchText();
    ASSERT_TRUE(history->submit(new MergeGroupCommand(std::move(empty), instance.get())));
    // The saved text stays the same, yet the modified flag is set even though nothing was
    // inserted.
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
}

class ChangeGroupCommandTest : public CommandFixture {
protected:
    // An inner group that follows a sync source (through a child that does).
    NodletGroup* syncedGroup()
    {
        NodletGroup* inner = makeInner();
        auto* follower = new Scaler(1.0, 1, 1);
        // Set before the child is added, so the group can take the flag over from it; the defaults
        // are kept by OR-ing them in.
        follower->setFlagsValue(Nodlet::DefaultFlags | Nodlet::FlagSyncable);
        follower->init(instance.get(), inner->getDSPInfo());
        inner->addNodlet(follower);
        EXPECT_TRUE(inner->hasFlags(Nodlet::FlagSyncable));
        return inner;
    }
    bool listed(NodletGroup* group)
    {
        // Fetched anew on each call, so the answer reflects the state after the latest command.
        std::vector<SyncSource*> sources;
        instance->getSyncSourceManager()->getSources(sources);
        return std::find(sources.begin(), sources.end(), static_cast<SyncSource*>(group)) != sources.end();
    }
};

TEST_F(ChangeGroupCommandTest, AShownInnerGroupThatFollowsSyncIsASyncSource)
{
    NodletGroup* inner = syncedGroup();
    // The first group is the one left, which undo returns to; the second is the one to show.
    ASSERT_TRUE(history->submit(new ChangeGroupCommand(root, inner, instance.get())));
    EXPECT_EQ(canvas->shownGroup(), inner);
    EXPECT_TRUE(listed(inner));
    EXPECT_TRUE(canvas->parentEnabled);

    ASSERT_TRUE(history->undo());  // back to the root
    EXPECT_EQ(canvas->shownGroup(), root);
    EXPECT_FALSE(listed(inner));
    EXPECT_FALSE(canvas->parentEnabled);
    EXPECT_FALSE(listed(root));

    ASSERT_TRUE(history->redo());
    // Going up is a new command with the groups swapped, not an undo, and it must take the inner
    // group off the list as well.
    ASSERT_TRUE(history->submit(new ChangeGroupCommand(inner, root, instance.get())));  // "Parent"
    EXPECT_FALSE(listed(inner));
}

TEST_F(ChangeGroupCommandTest, WithoutAGroupLeftThereIsNoUndo)
{
    NodletGroup* inner = makeInner();
    // With no group to return to, the submit succeeds but undo reports false and the inner group
    // stays shown. A null target, as in the last check, makes the submit itself fail.
    auto* command = new ChangeGroupCommand(nullptr, inner, instance.get());
    ASSERT_TRUE(history->submit(command));
    EXPECT_FALSE(history->undo());
    EXPECT_EQ(canvas->shownGroup(), inner);
    EXPECT_FALSE(history->submit(new ChangeGroupCommand(root, nullptr, instance.get())));
}

} // namespace
} // namespace tarvik::test
