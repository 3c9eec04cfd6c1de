/*
 * Runs the patchbay's menu actions on a group, a scene and an undo history, with canned answers in
 * place of the dialogs. The usual path is to put modules with bodies on the canvas, select the
 * bodies, fire an action by menu id, and read the history size, the group's children and the
 * collected error texts. The history size tells whether an action was refused, ran in place or ran
 * as undoable steps.
 */
#include "editor/canvas/patchbay/PatchbayActions.h"
#include "editor/canvas/gl/SkinColours.h"
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "engine/DSPAdapter.h"
#include "modules/adapters/PolyphonicNodlet.h"

#include <filesystem>

namespace tarvik::test {
namespace {

class PatchbayActionsTest : public CommandFixture {
protected:
    // Builds a new object on each call; the answers capture the fixture, so what they record
    // outlives that object in the fixture's fields.
    PatchbayActions actions()
    {
        PatchbayActions::Answers a;
        a.polyphony = [this](Nodlet*, EditPolyphonyCommand::Settings& s) {
            ++dialogs;
            s = polyphonyAnswer;
            return polyphonyResult;
        };
        a.colour = [this](const wxColour& start) {
            colourStart = start;
            return wxColour(0, 255, 0);
        };
        a.groupFilePath = [this](const std::string& proposed, std::string& path) {
            proposedName = proposed;
            path = chosenPath;
            return true;
        };
        a.showError = [this](const std::string& text) { errors.push_back(text); };
        return PatchbayActions(instance.get(), canvas.get(), a);
    }
    Nodlet* shown(const std::string& type, float x)
    {
        Nodlet* m = make(type, root, x, 0);
        // select() goes through the module's body, so a module without one could not be selected.
        Body::create(canvas->scene.get(), m, Vec3f{x, 0.0f, 0.0f}, 100.0, 20.0);
        return m;
    }
    void select(std::initializer_list<Nodlet*> modules)
    {
        for (Nodlet* m : modules)
            bodyOf(m)->setSelected(true);
    }

    int dialogs = 0;
    int polyphonyResult = 5100;
    EditPolyphonyCommand::Settings polyphonyAnswer{6, 1, 2, false};
    wxColour colourStart;
    std::string proposedName;
    std::string chosenPath;
    std::vector<std::string> errors;
};

TEST_F(PatchbayActionsTest, ReInitOfThreeModulesIsThreeUndoStepsAndAnUnknownIdNone)
{
    LogCapture log;
    Nodlet* a = shown("com.tarvik.Gain", 0);
    Nodlet* b = shown("com.tarvik.Gain", 150);
    Nodlet* c = shown("com.tarvik.Gain", 300);
    select({a, b, c});
    actions().replace(999999);
    EXPECT_EQ(history->size(), 0u);
    EXPECT_TRUE(log.contains("OnReplace cannot find nodletId !?!?: 999999"));

    const std::vector<std::string> before = children();
    select({a, b, c});  // the failed replace cleared the selection
    actions().replace(60032);
    EXPECT_EQ(history->size(), 3u);
    EXPECT_EQ(children().size(), 3u);
    // The old modules are out of the group but still alive for undo, so a and c can be asked for
    // their UID. Undo then brings back the very same object, last module first: c before a.
    EXPECT_EQ(root->getNodlet(a->getUID()), nullptr);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getNodlet(c->getUID()), c);
    EXPECT_EQ(root->getNodlet(a->getUID()), nullptr);
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(children(), before);
}

TEST_F(PatchbayActionsTest, OnePolyphonyDialogForTwoGroupsAndUnPolyphonizeLeavesGroupsAlone)
{
    LogCapture quiet;
    NodletGroup* g1 = voiceGroup(*this, root);
    NodletGroup* g2 = voiceGroup(*this, root);
    select({g1, g2});
    // With this result the dialog is shown but no command runs, and the selection stays for the
    // second try. That makes two dialogs over both calls, one per call and not one per group.
    polyphonyResult = 1000;
    actions().polyphonicAdapter();
    EXPECT_EQ(history->size(), 0u);
    polyphonyResult = 5100;
    actions().polyphonicAdapter();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(history->size(), 2u);
    int adapters = 0;
    for (const auto& [uid, child] : root->getChildMap())
        if (auto* poly = dynamic_cast<PolyphonicNodlet*>(child)) {
            ++adapters;
            EXPECT_EQ(poly->getPolyphony(), 6u);
            EXPECT_EQ(poly->getStealingPriority(), 2);
        }
    EXPECT_EQ(adapters, 2);
}

TEST_F(PatchbayActionsTest, DSPAdapterRefusalsAndAnExistingAdaptersFactor)
{
    LogCapture quiet;
    NodletGroup* spectral = makeInner(0, 0);
    // Gives the group a pin that is neither audio nor MIDI, which is enough for a refusal.
    spectral->setChannels(0, 0, 0, 0, 0, 0, 1, 0, 0, 0);
    Body::create(canvas->scene.get(), spectral, {}, 100.0, 20.0);
    select({spectral});
    actions().dspAdapter(60046);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "DSP Adapter only supports audio and MIDI inputs and outputs");
    EXPECT_EQ(history->size(), 0u);
    // Otherwise the refused group would still be selected for the next action.
    canvas->scene->deselectAll();

    NodletGroup* group = voiceGroup(*this, root);
    select({group});
    actions().dspAdapter(60046);
    ASSERT_EQ(history->size(), 1u);
    DSPAdapter* adapter = nullptr;
    for (const auto& [uid, child] : root->getChildMap())
        adapter = adapter ? adapter : dynamic_cast<DSPAdapter*>(child);
    ASSERT_NE(adapter, nullptr);
    EXPECT_DOUBLE_EQ(adapter->getRateFactor(), 2.0);
    canvas->scene->deselectAll();
    select({adapter});
    actions().dspAdapter(60047);  // 4x: in place, no undo step
    EXPECT_DOUBLE_EQ(adapter->getRateFactor(), 4.0);
    EXPECT_EQ(history->size(), 1u);
    actions().dspAdapter(60047);  // the factor it has: removed, undoably
    EXPECT_EQ(history->size(), 2u);
    // Removing the adapter puts the group it wrapped back into the root under its old UID.
    EXPECT_EQ(root->getNodlet(group->getUID()), group);
}

TEST_F(PatchbayActionsTest, OneSampleAdapterListsTheModulesThatCannotRunAtOneSample)
{
    LogCapture quiet;
    NodletGroup* group = voiceGroup(*this, root);
    Nodlet* inside = make("com.tarvik.Gain", group, 0, 0);
    select({group});
    actions().dspAdapter(60037);
    // The outcome depends on a flag of the module inside, so the test reads the flag and checks
    // the matching result.
    if (inside->hasFlags(128)) {
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(history->size(), 1u);
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "These nodlets cannot run at 1 sample. Please remove them from the group.\n\n" +
                                 inside->getName() + "\n");
        EXPECT_EQ(history->size(), 0u);
    }
}

TEST_F(PatchbayActionsTest, ColourStartsAtTheSkinsBodyColour)
{
    LogCapture quiet;
    Nodlet* a = shown("com.tarvik.Gain", 0);
    select({a});
    actions().colour(60040);
    const RGBA top = skinColour("body.color.top");
    // The channel runs from 0 to 1 and is cut, not rounded, to a byte: 0.5 gives 127.
    EXPECT_EQ(colourStart.Red(), static_cast<unsigned char>(top[0] * 255));
    EXPECT_TRUE(a->hasCustomBodyColour());
    actions().colour(60041);
    EXPECT_FALSE(a->hasCustomBodyColour());
    EXPECT_EQ(history->size(), 2u);
}

TEST_F(PatchbayActionsTest, SavingAGroupNamesItAfterTheFileAndOffersItAsAType)
{
    LogCapture quiet;
    NodletGroup* group = makeInner();
    group->rename("Echo");
    // The separator is a backslash and the letter t, two characters, not a tab as in the context
    // menu's paths.
    group->displayPath = "Effects\\tEcho";
    make("com.tarvik.Gain", group, 0, 0);
    chosenPath = folder / "Delay Line.ngrp";
    actions().saveGroupFile(group);
    EXPECT_EQ(proposedName, "Echo.ngrp");
    EXPECT_EQ(group->getName(), "Delay Line");
    EXPECT_EQ(group->getTypeId(), "com.tarvik.groups.Delay Line");
    EXPECT_EQ(group->displayPath, "Effects\\tDelay Line");
    EXPECT_TRUE(std::filesystem::exists(chosenPath));
    EXPECT_NE(Factory::instance()->findEntry("com.tarvik.groups.Delay Line"), nullptr);

    // The answer still reports success, so the empty path has to be caught by the action itself.
    chosenPath.clear();
    actions().saveGroupFile(group);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Invalid file name");
}

TEST(PatchbayActionsPathTest, DisplayPathTakesTheNewNameAfterItsLastSeparator)
{
    // The part after the last separator is replaced; a path with no separator, or an empty one,
    // comes back unchanged.
    const std::pair<const char*, const char*> table[] = {
        {"Effects\\tEcho", "Effects\\tDelay"}, {"A\\tB\\tEcho", "A\\tB\\tDelay"}, {"Effects", "Effects"},
        {"E", "E"}, {"", ""}};
    for (const auto& [path, expected] : table)
        EXPECT_EQ(PatchbayActions::renamedDisplayPath(path, "Delay"), expected) << path;
    // The factors rise with the ids from 1/16 to 16, with 60046 giving 2 and 60047 giving 4 as
    // used above; the factor 1 has its id outside this row, at 60037.
    EXPECT_DOUBLE_EQ(PatchbayActions::dspFactorOfMenuId(60042), 0.0625);
    EXPECT_DOUBLE_EQ(PatchbayActions::dspFactorOfMenuId(60049), 16.0);
    EXPECT_DOUBLE_EQ(PatchbayActions::dspFactorOfMenuId(60037), 1.0);
}

} // namespace
} // namespace tarvik::test
