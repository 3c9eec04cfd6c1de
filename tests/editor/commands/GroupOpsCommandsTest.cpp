/*
 * Runs the group commands through the undo history on a small patch and checks the model, the
 * scene and the saved text after each step. The tests take patchText() before a command and
 * compare it again after undo, so an undo that loses anything the patch saves shows up as a
 * difference. The settings dialog is replaced by an asker callback whose return value stands for
 * OK or Cancel. Most lookups after an undo or redo go through UIDs, because a command may take
 * objects out of the patch and put them back. The last test needs no patch: it calls the pin
 * matching directly on hand-made pin lists.
 */
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/groups/EditGroupCommand.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/commands/GroupSettingsAnswers.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "model/presets/Preset.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace tarvik::test {
namespace {

// Compares by Link value, so a link copied before a command can still be looked for after the
// group's list has changed.
bool hasLink(NodletGroup* group, const Link& link)
{
    // Bound once so that begin and end come from the same container, even if getLinks() returns a
    // copy.
    const auto& links = group->getLinks();
    return std::find(links.begin(), links.end(), link) != links.end();
}

class GroupSelectionCommandTest : public CommandFixture {};

TEST_F(GroupSelectionCommandTest, GroupsLinkedModulesAndUndoRedoKeepTheSameGroup)
{
    LogCapture quiet;
    Nodlet* a = make("com.tarvik.Gain", root, 0, 0);
    Nodlet* b = make("com.tarvik.Gain", root, 150, 0);
    Nodlet* outside = make("com.tarvik.Gain", root, -150, 0);
    Scene* scene = canvas->scene.get();
    for (Nodlet* m : {a, b, outside})
        Body::create(scene, m, {}, 100.0, 20.0);
    // One link lies wholly inside the selection and one crosses its border. Grouping must move the
    // first into the new group and drop the second from the root.
    const Link inner = link(a, 0, b, 0), across = link(outside, 0, a, 1);
    for (const Link& l : {inner, across}) {
        ASSERT_TRUE(root->linkNodlets(l, true));
        // Each link also gets a Cable on the scene, so cables() can be checked beside the model: 0
        // once grouped, 2 again after undo.
        new Cable(scene, l);
    }
    const std::string aUID = a->getUID(), bUID = b->getUID();
    int asked = 0;
    GroupSettingsAsker asker = [&](NodletGroup*, GroupSettings& s) {
        ++asked;
        s.name = "Voice";
        s.displayPath = "Synths\\tVoice";
        s.versionMajor = 2;
        s.versionMinor = 3;
        s.inputs[SignalSample] = 1;
        s.outputs[SignalSample] = 2;
        return true;
    };
    const std::string before = patchText();
    auto* command = new GroupSelectionCommand(root, {bodyOf(a), bodyOf(b)}, instance.get(),
                                              NodletRect{40.0f, 80.0f, 0.0f, 0.0f}, asker);
    ASSERT_TRUE(history->submit(command));
    const std::string groupUID = command->getNewGroupUID();
    const std::string grouped = patchText();
    // Round 0 checks the state left by submit, round 1 the state left by the redo that ends round
    // 0. The same expectations serve both, so a redo must rebuild exactly what the first run made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        NodletGroup* group = CommandBase::findGroup(groupUID);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getParentGroup(), root);
        EXPECT_EQ(group->getName(), "Voice");
        // The answer above sets no author, so the login name has to be there without it.
        EXPECT_EQ(group->author, loginName());
        EXPECT_EQ(group->displayPath, "Synths\\tVoice");
        EXPECT_EQ(group->versionMinor, 3);
        // Side 1 holds the outputs: two sample outputs were asked for, so two connectors are
        // expected.
        EXPECT_EQ(group->getConnectors(1).size(), 2u);
        EXPECT_EQ(children(group).size(), 2u);
        EXPECT_TRUE(group->getNodlet(aUID) && group->getNodlet(bUID));
        EXPECT_TRUE(hasLink(group, inner));
        EXPECT_FALSE(hasLink(root, across));
        EXPECT_EQ(bodies(), 2u);  // the outside module and the group
        EXPECT_EQ(cables(), 0u);
        EXPECT_EQ(patchText(), grouped);

        ASSERT_TRUE(history->undo());
        EXPECT_EQ(CommandBase::findGroup(groupUID), nullptr);
        EXPECT_TRUE(root->getNodlet(aUID) && root->getNodlet(bUID));
        EXPECT_TRUE(hasLink(root, inner) && hasLink(root, across));
        EXPECT_EQ(bodies(), 3u);
        EXPECT_EQ(cables(), 2u);
        EXPECT_EQ(patchText(), before);
        ASSERT_TRUE(history->redo());
    }
    // Two redos have run by now, yet the asker was called once: redo reuses the first answer and
    // must not open the dialog again.
    EXPECT_EQ(asked, 1);
}

TEST_F(GroupSelectionCommandTest, CancelledDialogChangesNothingAndNoAskerIsACancel)
{
    LogCapture quiet;
    Nodlet* a = make("com.tarvik.Gain", root, 0, 0);
    Body::create(canvas->scene.get(), a, {}, 100.0, 20.0);
    const std::string before = patchText();
    EXPECT_FALSE(history->submit(new GroupSelectionCommand(root, {bodyOf(a)}, instance.get(), {},
                                                           [](NodletGroup*, GroupSettings&) { return false; })));
    // With an empty asker installed and none passed to the constructor, the next command has
    // nobody to ask. It must fail as a cancel does, not group with default settings.
    installGroupSettingsAsker({});
    EXPECT_FALSE(history->submit(new GroupSelectionCommand(root, {bodyOf(a)}, instance.get(), {})));
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(children().size(), 1u);
    EXPECT_FALSE(history->canUndo());
}

// The group dialogs ask before anything changes: while one is open, and
// after it is cancelled, the patch is as saved; only OK marks it modified.
TEST_F(GroupSelectionCommandTest, OnlyAConfirmedGroupDialogMarksThePatchModified)
{
    LogCapture quiet;
    NodletGroup* group = fourInputGroup(*this);
    Nodlet* a = make("com.tarvik.Gain", root, 0, 300);
    Body::create(canvas->scene.get(), a, {}, 100.0, 20.0);
    // Builders rather than finished commands, because each submit below needs a new command with
    // its own asker.
    const std::function<CommandBase*(GroupSettingsAsker)> commands[] = {
        [&](GroupSettingsAsker asker) {
            return new GroupSelectionCommand(root, {bodyOf(a)}, instance.get(), {}, std::move(asker));
        },
        [&](GroupSettingsAsker asker) { return new EditGroupCommand(group, instance.get(), std::move(asker)); },
    };
    for (size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(i);
        // The refused round comes first: it leaves the patch as it was, whereas the confirmed
        // grouping moves the module out of the root that the command is built over.
        for (const bool confirmed : {false, true}) {
            instance->setModifiedFlag(0);
            // Starts at a value the checks below reject, so a command that never calls its asker
            // fails instead of passing by accident.
            int32_t whileAsked = -1;
            const bool done = history->submit(commands[i]([&](NodletGroup*, GroupSettings&) {
                whileAsked = instance->getModifiedFlag();
                return confirmed;
            }));
            EXPECT_EQ(done, confirmed);
            EXPECT_EQ(whileAsked, 0);
            EXPECT_EQ(instance->getModifiedFlag(), confirmed ? 1 : 0);
        }
    }
}

// Removing a module takes the exports of it with it (and their exports
// upward); the commands that remove modules give them back on Undo.
class PrunedExportsTest : public CommandFixture {
protected:
    // root > outer > group > {a, b}. The group exports a's gain (id 0) and
    // outer exports that again (id 5); the group's two presets hold
    // different values of it; the group's export drives b's gain and a
    // module of outer drives outer's export.
    void SetUp() override
    {
        CommandFixture::SetUp();
        outer = makeInner();
        group = new NodletGroup(outer);
        group->init(instance.get(), outer->getDSPInfo());
        outer->addNodlet(group);
        a = make("com.tarvik.Gain", group, 0, 0);
        b = make("com.tarvik.Gain", group, 150, 0);
        Nodlet* driver = make("com.tarvik.Gain", outer, 0, 200);
        // The exports form a chain: the outer one targets the inner one, which targets the
        // module's parameter. Removing the module must therefore take out both, and undo must
        // rebuild both in a way that joins them again.
        auto* inner = new VirtualParameter(group, 0, a->getParameter(0), "Level", 14);
        group->addExportedParameter(inner);
        auto* upper = new VirtualParameter(outer, 5, inner, "Outer Level", 1);
        outer->addExportedParameter(upper);
        // The first preset is taken at 0.5 and the second at 0.25, which also stays the current
        // value. An undo that refilled the presets from the current value would turn the 0.5 into
        // 0.25 and change the saved text.
        a->setParameterFloat(a->getParameter(0), 0.5f);
        group->addPreset(false, true);
        a->setParameterFloat(a->getParameter(0), 0.25f);
        group->addPreset(false, true);
        ParameterPool* pool = ParameterPool::instance();
        ASSERT_TRUE(pool->link(inner, b->getParameter(0), nullptr, true));
        ASSERT_TRUE(pool->link(driver->getParameter(0), upper, nullptr, true));
        // The bodies made next belong to modules of this inner group, so the canvas has to show it
        // first.
        canvas->showGroup(group);
        for (Nodlet* m : {a, b})
            Body::create(canvas->scene.get(), m, {}, 100.0, 20.0);
    }

    NodletGroup* outer = nullptr;
    NodletGroup* group = nullptr;
    Nodlet* a = nullptr;
    Nodlet* b = nullptr;
};

TEST_F(PrunedExportsTest, DeleteCutAndGroupSelectionGiveTheExportsBackOnUndo)
{
    LogCapture quiet;
    const std::string before = patchText();
    // Makes sure the saved text mentions the export at all; otherwise the comparisons after undo
    // could not notice its loss.
    ASSERT_NE(before.find("Outer Level"), std::string::npos);
    const std::string aUID = a->getUID();
    // Looked up by UID for every command, since the undo of the previous one brought the module
    // back and an earlier body may be gone.
    auto selection = [&] { return std::vector<GLObject*>{bodyOf(group->getNodlet(aUID))}; };
    const auto asker = [](NodletGroup*, GroupSettings&) { return true; };
    using Mode = CutSelectionCommand::Mode;
    const std::vector<std::function<wxCommand*()>> commands{
        [&] { return new CutSelectionCommand(group, selection(), instance.get(), Mode::Delete, "Delete"); },
        [&] { return new CutSelectionCommand(group, selection(), instance.get(), Mode::Cut, "Cut"); },
        [&] { return new GroupSelectionCommand(group, selection(), instance.get(), {}, asker); },
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(history->submit(commands[i]()));
        EXPECT_EQ(group->getParameter(0), nullptr);
        EXPECT_EQ(outer->getParameter(5), nullptr);
        // Runs undo, redo, undo. Round 1 skips the redo, so each command ends undone and the next
        // one starts from the same patch.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(history->undo());
            EXPECT_EQ(patchText(), before);
            auto* back = dynamic_cast<VirtualParameter*>(outer->getParameter(5));
            ASSERT_NE(back, nullptr);
            // Checks identity, which equal text does not prove: the outer export must point at the
            // export object the group holds now, not at one from before the removal.
            EXPECT_EQ(back->getTarget(), group->getParameter(0));
            if (round == 0) {
                ASSERT_TRUE(history->redo());
            }
        }
        ASSERT_NE(group->getNodlet(aUID), nullptr);
    }
}

class EditGroupCommandTest : public CommandFixture {};

// A group with four sample inputs: outside two modules feed them, inside
// each input feeds a module input.
TEST_F(EditGroupCommandTest, FewerInputsKeepMatchingCablesAndUndoBringsAllBack)
{
    LogCapture quiet;
    NodletGroup* group = fourInputGroup(*this);
    // Copies, because the edit changes the groups' own lists. The loop below also counts on their
    // order: the helper links inputs 0 to 3 in turn, so entry i belongs to input i.
    std::vector<Link> links = root->getLinks();
    std::vector<Link> insideLinks = group->getLinks();
    ASSERT_EQ(links.size(), 4u);
    ASSERT_EQ(insideLinks.size(), 4u);
    // A name of its own on a pin that survives shows that the edit carries pins over instead of
    // making them all anew.
    group->getConnectors(0)[1].name = "Right in";
    const std::string before = patchText();

    ASSERT_TRUE(history->submit(new EditGroupCommand(group, instance.get(), answer([](GroupSettings& s) {
        s.inputs[SignalSample] = 2;
        s.inputs[SignalMIDI] = 1;
        s.name = "Smaller";
    }))));
    EXPECT_EQ(group->getName(), "Smaller");
    // Two sample inputs plus one MIDI input give three connectors.
    ASSERT_EQ(group->getConnectors(0).size(), 3u);
    EXPECT_EQ(group->getConnectors(0)[1].name, "Right in");
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Inputs 0 and 1 still exist among the two sample inputs left, so their links stay on both
        // sides of the group. Inputs 2 and 3 have no counterpart and lose theirs, even though the
        // new MIDI pin sits at index 2.
        const bool kept = (i < 2);
        EXPECT_EQ(hasLink(root, links[i]), kept);
        EXPECT_EQ(hasLink(group, insideLinks[i]), kept);
    }
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(group->getLinks().size(), 2u);

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(group->getConnectors(0).size(), 4u);
    EXPECT_EQ(patchText(), before);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(root->getLinks().size(), 2u);
}

TEST_F(EditGroupCommandTest, TheRootGroupKeepsItsPinsAndLinks)
{
    LogCapture quiet;
    Nodlet* a = make("com.tarvik.Gain", root, 0, 0);
    Nodlet* b = make("com.tarvik.Gain", root, 100, 0);
    ASSERT_TRUE(root->linkNodlets(link(a, 0, b, 0), true));
    const size_t pins = root->getConnectors(0).size();
    // The answer asks for seven inputs, but on the root only the descriptive settings may take
    // effect; its pin count and the link inside it must stay.
    ASSERT_TRUE(history->submit(new EditGroupCommand(root, instance.get(), answer([](GroupSettings& s) {
        s.inputs[SignalSample] = 7;
        s.displayPath = "Mine";
        s.author = "someone";
    }))));
    EXPECT_EQ(root->getConnectors(0).size(), pins);
    EXPECT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(root->displayPath, "Mine");
    EXPECT_EQ(root->author, "someone");
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->displayPath, "");
}

TEST(EditGroupIndexMapTest, PinsMatchByTypeAndIndexWithinType)
{
    auto pin = [](int32_t index, int32_t type, int32_t inType) { return PinInfo{index, type, inType, 0, 0, ""}; };
    // Old: sample 0, sample 1, MIDI 0. New: MIDI 0 first, then one sample.
    const std::vector<PinInfo> oldPins{pin(0, SignalSample, 0), pin(1, SignalSample, 1), pin(2, SignalMIDI, 0)};
    const std::vector<PinInfo> newPins{pin(0, SignalSample, 0), pin(1, SignalFrequency, 0)};
    // Entry i is the new index of old pin i, or -1 if it has none. Sample 0 stays at 0; the second
    // sample and the MIDI pin find no pin of their type and place.
    EXPECT_EQ(EditGroupCommand::indexMap(oldPins, newPins), (std::vector<int32_t>{0, -1, -1}));
    const std::vector<PinInfo> midiOnly{pin(0, SignalMIDI, 0)};
    // The old MIDI pin moves from index 2 to 0, because it is matched as the first of its type and
    // not by its overall index.
    EXPECT_EQ(EditGroupCommand::indexMap(oldPins, midiOnly), (std::vector<int32_t>{-1, -1, 0}));
}

} // namespace
} // namespace tarvik::test
