/*
 * Submits link and unlink bundles over three Gains through the undo history, then checks the
 * group's links and, where they matter, the scene's cables, the modified flag and the saved patch
 * text. The fixture hands each test unlinked modules and a flag of 0. Links made straight on the
 * group bypass the history, which lets a test tell what a command did from what was there before
 * it.
 */
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"

namespace tarvik::test {
namespace {

class LinkCommandsTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        a = make("com.tarvik.Gain", root, 0.0f, 0.0f);
        b = make("com.tarvik.Gain", root, 200.0f, 0.0f);
        c = make("com.tarvik.Gain", root, 400.0f, 0.0f);
        Body::create(canvas->scene.get(), a, {}, 100.0, 20.0);
        Body::create(canvas->scene.get(), b, {}, 100.0, 20.0);
        Body::create(canvas->scene.get(), c, {}, 100.0, 20.0);
        // The modules are made outside the history, so the flag is zeroed here: the tests expect
        // an undo to bring it back to this 0.
        instance->setModifiedFlag(0);
    }
    Nodlet* a = nullptr;
    Nodlet* b = nullptr;
    Nodlet* c = nullptr;
};

TEST_F(LinkCommandsTest, RefusedRecordsGetNoCableAndTheRestStaysUndoable)
{
    const std::vector<Link> records{link(a, 0, b, 0), link(a, 0, b, 7), link(b, 0, c, 0)};  // pin 7: none
    {
        LogCapture quiet;
        ASSERT_TRUE(history->submit(new LinkNodletsBundleCommand(root, records, instance.get())));
    }
    // Three records less the refused middle one: b -> c comes after it, so the command has to go
    // on past a refusal.
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(cables(), 2u);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    ASSERT_TRUE(history->undo());
    EXPECT_TRUE(root->getLinks().empty());
    EXPECT_EQ(cables(), 0u);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
}

TEST_F(LinkCommandsTest, EmptyOrWhollyRefusedBundles)
{
    // An empty link bundle is refused and never enters the history; an empty
    // unlink bundle succeeds and only marks the patch modified.
    EXPECT_FALSE(history->submit(new LinkNodletsBundleCommand(root, {}, instance.get())));
    EXPECT_EQ(history->size(), 0u);
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    // The refused bundle left the flag at 1 and no history entry whose undo could clear it, so it
    // is zeroed by hand.
    instance->setModifiedFlag(0);
    EXPECT_TRUE(history->submit(new UnlinkNodletsBundleCommand(root, {}, instance.get())));
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    EXPECT_TRUE(history->undo());
    EXPECT_EQ(instance->getModifiedFlag(), 0);

    LogCapture quiet;
    ASSERT_TRUE(root->linkNodlets(link(a, 0, b, 0), true));
    EXPECT_FALSE(history->submit(new LinkNodletsBundleCommand(root, {link(a, 0, b, 0)}, instance.get())));
    // The 1 is the empty unlink, still held after its undo; the refused duplicate adds nothing.
    EXPECT_EQ(history->size(), 1u);
}

TEST_F(LinkCommandsTest, UndoLeavesLinksItDidNotMake)
{
    ASSERT_TRUE(root->linkNodlets(link(a, 0, b, 0), true));
    {
        LogCapture quiet;  // the duplicate is refused with a log line
        ASSERT_TRUE(history->submit(
            new LinkNodletsBundleCommand(root, {link(a, 0, b, 0), link(b, 0, c, 0)}, instance.get())));
    }
    // The command made only b -> c, so undo goes from 2 links to 1; removing every record it was
    // given would take a -> b as well.
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks(), std::vector<Link>{link(a, 0, b, 0)});
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(root->getLinks().size(), 2u);
}

TEST_F(LinkCommandsTest, UnlinkUndoMakesOnlyWhatItRemoved)
{
    ASSERT_TRUE(root->linkNodlets(link(a, 0, b, 0), true));
    // b -> c does not exist: undoing the unlink must not make it.
    ASSERT_TRUE(history->submit(
        new UnlinkNodletsBundleCommand(root, {link(a, 0, b, 0), link(b, 0, c, 0)}, instance.get())));
    EXPECT_TRUE(root->getLinks().empty());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks(), std::vector<Link>{link(a, 0, b, 0)});
    EXPECT_EQ(cables(), 1u);
}

TEST_F(LinkCommandsTest, UnlinkUndoPutsTheLinksBackInTheirPlaces)
{
    const std::vector<Link> order{link(a, 0, b, 0), link(b, 0, c, 0), link(a, 0, c, 1)};
    for (const Link& l : order)
        ASSERT_TRUE(root->linkNodlets(l, true));
    instance->setModifiedFlag(0);  // as saved
    const std::string before = patchText();
    // Taking out the first of three shows the order: an undo that appended would leave b -> c, a
    // -> c, a -> b and change the saved text.
    ASSERT_TRUE(history->submit(new UnlinkNodletsBundleCommand(root, {order[0]}, instance.get())));
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getLinks(), order);
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
}

TEST_F(LinkCommandsTest, UnlinkOfACableNotShownStillUnlinks)
{
    ASSERT_TRUE(root->linkNodlets(link(a, 0, b, 0), true));
    canvas->scene->reset(nullptr);  // the canvas shows nothing of the root
    EXPECT_TRUE(history->submit(new UnlinkNodletsBundleCommand(root, {link(a, 0, b, 0)}, instance.get())));
    EXPECT_TRUE(root->getLinks().empty());
}

} // namespace
} // namespace tarvik::test
