/*
 * Runs the commands that turn a group into a polyphonic adapter, turn it back and edit its voice
 * settings. The tests start from voiceGroup, which wires a MIDI source and a sink to the group,
 * and submit through the history so that undo and redo work on the same stack. Snapshots of
 * patchText() show whether a step restores the whole patch. An undo or redo may put a different
 * object under an old UID, so adapters are looked up by UID again instead of through a kept
 * pointer.
 */
#include "editor/commands/adapters/EditPolyphonyCommand.h"
#include "editor/commands/adapters/PolyphonizeCommand.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "editor/commands/adapters/UnPolyphonizeCommand.h"
#include "modules/adapters/PolyphonicNodlet.h"

#include <algorithm>

namespace tarvik::test {
namespace {

class PolyphonyCommandTest : public CommandFixture {};

TEST_F(PolyphonyCommandTest, PolyphonizeKeepsTheInputAndFirstOutputCablesAndUndoBringsAllBack)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = voiceGroup(*this, root, &links);
    const std::string groupUID = group->getUID();
    const std::string before = patchText();
    auto* command = new PolyphonizeCommand(root, group, instance.get(), 3, 1, 2, false);
    ASSERT_TRUE(history->submit(command));
    // The command is read after submit, which relies on the history keeping it alive. The UID is
    // copied because it must still name the adapter after an undo and a redo.
    const std::string polyUID = command->getPolyphonicUID();
    auto* poly = dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyUID));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(root->getNodlet(groupUID), nullptr);
    EXPECT_EQ(poly->getPolyphony(), 3u);
    EXPECT_EQ(poly->getNoteProtection(), 1);
    EXPECT_EQ(poly->getStealingPriority(), 2);
    // on() swaps the group's UID for the adapter's: midi:0 -> group:0 must now read midi:0 ->
    // adapter:0. The third link, from output 1, is not carried over, so three links become two.
    EXPECT_TRUE(hasLink(root, on(links[0], groupUID, polyUID)));
    EXPECT_TRUE(hasLink(root, on(links[1], groupUID, polyUID)));
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_NE(bodyOf(poly), nullptr);
    EXPECT_EQ(cables(), 2u);
    const std::string done = patchText();

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getNodlet(polyUID), nullptr);
    for (const Link& l : links)
        EXPECT_TRUE(hasLink(root, l));
    EXPECT_EQ(cables(), 3u);
    EXPECT_EQ(patchText(), before);

    // A redo makes the adapter under the same UID.
    ASSERT_TRUE(history->redo());
    EXPECT_NE(dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyUID)), nullptr);
    EXPECT_EQ(patchText(), done);
}

TEST_F(PolyphonyCommandTest, AGroupTheAdapterCannotRunIsRefused)
{
    LogCapture quiet;
    NodletGroup* group = voiceGroup(*this, root);
    // voiceGroup links output 1 last, so back() is taken as that cable. It goes before setChannels
    // cuts the sample outputs from two to one, leaving no link on the pin about to go.
    group->getParentGroup()->unlinkNodlets(group->getParentGroup()->getLinks().back(), true);
    group->setChannels(0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    const std::string before = patchText();
    EXPECT_FALSE(history->submit(new PolyphonizeCommand(root, group, instance.get(), 4, 0, 0, false)));
    EXPECT_EQ(root->getNodlet(group->getUID()), group);
    EXPECT_EQ(patchText(), before);
}

TEST_F(PolyphonyCommandTest, UnPolyphonizeAndUndoRebuildTheAdapterWithItsUIDSettingsAndCables)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = voiceGroup(*this, root, &links);
    auto* polyphonize = new PolyphonizeCommand(root, group, instance.get(), 5, 3, 4, false);
    ASSERT_TRUE(history->submit(polyphonize));
    const std::string polyUID = polyphonize->getPolyphonicUID();
    auto* poly = dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyUID));
    ASSERT_NE(poly, nullptr);
    // Set on the adapter itself, past the history, while the polyphonize command was given false.
    // The undo below therefore has to take true from the adapter's state at the time it was
    // removed.
    poly->setRetrigger(true);
    const std::string adapted = patchText();

    auto* command = new UnPolyphonizeCommand(root, poly, instance.get());
    ASSERT_TRUE(history->submit(command));
    EXPECT_EQ(root->getNodlet(polyUID), nullptr);
    auto* voice = dynamic_cast<NodletGroup*>(root->getNodlet(command->getGroupUID()));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(cables(), 2u);

    ASSERT_TRUE(history->undo());
    poly = dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyUID));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->getPolyphony(), 5u);
    EXPECT_EQ(poly->getNoteProtection(), 3);
    EXPECT_EQ(poly->getStealingPriority(), 4);
    EXPECT_TRUE(poly->getRetrigger());
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(cables(), 2u);
    EXPECT_EQ(patchText(), adapted);
}

TEST_F(PolyphonyCommandTest, EditPolyphonyRedrawsOnlyWhenTheVoiceCountChanges)
{
    LogCapture quiet;
    NodletGroup* group = voiceGroup(*this, root);
    auto* polyphonize = new PolyphonizeCommand(root, group, instance.get(), 2, 0, 0, false);
    ASSERT_TRUE(history->submit(polyphonize));
    auto* poly = dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyphonize->getPolyphonicUID()));
    ASSERT_NE(poly, nullptr);
    const size_t voices = poly->getVoiceCount();
    int redraws = canvas->redraws;
    // The adapter already has 2 voices, so retrigger changes without a redraw; the next edit goes
    // from 2 to 6 and must raise the counter.
    ASSERT_TRUE(history->submit(new EditPolyphonyCommand(poly, instance.get(), 2, 0, 0, true)));
    EXPECT_TRUE(poly->getRetrigger());
    EXPECT_EQ(poly->getVoiceCount(), voices);
    EXPECT_EQ(canvas->redraws, redraws);
    ASSERT_TRUE(history->submit(new EditPolyphonyCommand(poly, instance.get(), 6, 2, 3, false)));
    EXPECT_EQ(poly->getPolyphony(), 6u);
    EXPECT_GT(canvas->redraws, redraws);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(poly->getPolyphony(), 2u);
    EXPECT_TRUE(poly->getRetrigger());
    // Undo both edits and the adapter, then redo all: the edits find the
    // adapter again under its UID.
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    // The history holds the making of the adapter, the edit to 2 and the edit to 6, in that order,
    // so three redos end at 6 voices.
    ASSERT_TRUE(history->redo());
    ASSERT_TRUE(history->redo());
    ASSERT_TRUE(history->redo());
    poly = dynamic_cast<PolyphonicNodlet*>(root->getNodlet(polyphonize->getPolyphonicUID()));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->getPolyphony(), 6u);
}

} // namespace
} // namespace tarvik::test
