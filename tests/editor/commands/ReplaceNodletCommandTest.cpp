/*
 * Checks how ReplaceNodletCommand swaps a module for one of a given type or from the clipboard,
 * keeping the cables that still fit. connectorMap is tested alone with made-up pins; the rest runs
 * on a patch, mostly through the history. Pointer comparisons show that undo and redo bring back
 * the same objects, and patchText() comparisons show that the patch as a whole reads as before. A
 * group replaced by its own type is a special case: it stays, and its children are renewed.
 */
#include "editor/commands/CommandTestSupport.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "model/parameters/Parameter.h"

#include <algorithm>

namespace tarvik::test {
namespace {

// index is the pin's place among the pins of its side, inType its place among those of the same
// signal type. A MIDI pin followed by a sample pin has the pairs 0, 0 and 1, 0.
PinInfo pin(int32_t index, int32_t type, int32_t inType)
{
    PinInfo p;
    p.index = index;
    p.type = type;
    p.indexInType = inType;
    return p;
}

// Pins match by signal type and index within the type, not by position.
TEST(ReplaceConnectorMapTest, PinsMatchByTypeAndIndexWithinType)
{
    // expected has one entry per old pin: the index of the new pin that matches it, or -1. In the
    // first case old sample pin 0 goes to new pin 1, since a MIDI pin holds place 0, and old
    // sample pin 1 finds no second sample pin.
    struct Case {
        const char* name;
        std::vector<PinInfo> oldPins, newPins;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"audio lands after a MIDI pin", {pin(0, SignalSample, 0), pin(1, SignalSample, 1)},
         {pin(0, SignalMIDI, 0), pin(1, SignalSample, 0)}, {1, -1}},
        {"second MIDI input has no match", {pin(0, SignalMIDI, 0), pin(1, SignalMIDI, 1)},
         {pin(0, SignalMIDI, 0)}, {0, -1}},
        {"no audio pin at all", {pin(0, SignalSample, 0)}, {pin(0, SignalMIDI, 0)}, {-1}},
        {"same pins", {pin(0, SignalSample, 0), pin(1, SignalMIDI, 0)},
         {pin(0, SignalSample, 0), pin(1, SignalMIDI, 0)}, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceNodletCommand::connectorMap(c.oldPins, c.newPins), c.expected) << c.name;
}

class ReplaceNodletCommandTest : public CommandFixture {
protected:
    // A Gain between two others, cabled on both sides and shown.
    Nodlet* cabledGain()
    {
        Nodlet* a = make("com.tarvik.Gain", root, -200, 0);
        Nodlet* m = make("com.tarvik.Gain", root, 40, 70);
        Nodlet* b = make("com.tarvik.Gain", root, 200, 0);
        Scene* scene = canvas->scene.get();
        for (Nodlet* x : {a, m, b})
            Body::create(scene, x, Vec3f{x->getGeometry(0).x, x->getGeometry(0).y, 0.0f}, 100.0, 20.0);
        // Both cables sit on pin 1 of the middle Gain, so a replacement that carried over first
        // pins alone would lose them.
        for (const Link& l : {link(a, 0, m, 1), link(m, 1, b, 0)}) {
            EXPECT_TRUE(root->linkNodlets(l, true));
            new Cable(scene, l);
        }
        return m;
    }
};

TEST_F(ReplaceNodletCommandTest, UndoBringsBackTheReplacedModuleItselfAndRedoTheSameNewOne)
{
    LogCapture quiet;
    Nodlet* m = cabledGain();
    const std::string oldUID = m->getUID();
    // The colour and the value set the old module apart from a fresh one, so an undo that merely
    // made a new Gain in its place would not pass.
    m->setCustomBodyColour(0.2f, 0.4f, 0.6f, 1.0f);
    m->setParameterValue(0, "0.25");
    // This command is never submitted, so the test deletes it. Undo without a Do has no new module
    // to find and must report false.
    auto* undoBeforeDo = new ReplaceNodletCommand(root, m, "com.tarvik.Gain", instance.get());
    EXPECT_FALSE(undoBeforeDo->Undo());  // "doesntexist" names nothing
    delete undoBeforeDo;

    const std::string before = patchText();
    auto* command = new ReplaceNodletCommand(root, m, "com.tarvik.Gain", instance.get());
    ASSERT_TRUE(history->submit(command));
    const std::string newUID = command->getNewUID();
    Nodlet* renewed = root->getNodlet(newUID);
    ASSERT_NE(renewed, nullptr);
    // Replacing a Gain by a Gain still makes a new module with a new UID: the position 40, 70 is
    // carried over, the body colour is not.
    EXPECT_NE(newUID, oldUID);
    EXPECT_EQ(root->getNodlet(oldUID), nullptr);
    EXPECT_FLOAT_EQ(renewed->getGeometry(0).x, 40.0f);
    EXPECT_FLOAT_EQ(renewed->getGeometry(0).y, 70.0f);
    EXPECT_FALSE(renewed->hasCustomBodyColour());
    EXPECT_EQ(root->getLinks().size(), 2u);
    EXPECT_EQ(cables(), 2u);
    EXPECT_NE(bodyOf(renewed), nullptr);
    const std::string done = patchText();

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getNodlet(oldUID), m);
    EXPECT_TRUE(m->hasCustomBodyColour());
    EXPECT_EQ(patchText(), before);
    EXPECT_EQ(cables(), 2u);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(root->getNodlet(newUID), renewed);
    EXPECT_EQ(patchText(), done);
}

// The new module has one sample output: the cable from the second output
// cannot follow it, yet Undo and every redo after it give it back in place.
TEST_F(ReplaceNodletCommandTest, UndoBringsBackTheCablesTheNewModuleCouldNotTake)
{
    LogCapture quiet;
    Nodlet* a = make("com.tarvik.Gain", root, -200, 0);
    Nodlet* m = make("com.tarvik.Gain", root, 0, 0);
    Nodlet* x = make("com.tarvik.Gain", root, 200, 0);
    Nodlet* y = make("com.tarvik.Gain", root, 200, 100);
    Scene* scene = canvas->scene.get();
    for (Nodlet* n : {a, m, x, y})
        Body::create(scene, n, {}, 100.0, 20.0);
    // This link is made second of the four, so putting it back at the end of the list would not
    // restore the order.
    const Link dropped = link(m, 1, x, 0);
    for (const Link& l : {link(a, 0, m, 0), dropped, link(m, 0, y, 0), link(a, 1, x, 1)}) {
        ASSERT_TRUE(root->linkNodlets(l, true));
        new Cable(scene, l);
    }
    const std::string before = patchText();
    auto* command = new ReplaceNodletCommand(root, m, "com.tarvik.Sanitizer", instance.get());
    ASSERT_TRUE(history->submit(command));
    Nodlet* mixer = root->getNodlet(command->getNewUID());
    ASSERT_NE(mixer, nullptr);
    const auto& outputs = mixer->getConnectors(1);
    // The case rests on this count: with a second sample output the new module could take the
    // dropped cable, and its return on undo would go untested.
    ASSERT_EQ(std::count_if(outputs.begin(), outputs.end(), [](const PinInfo& p) { return p.type == SignalSample; }),
              1);
    EXPECT_EQ(root->getLinks().size(), 3u);
    const std::string done = patchText();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(root->getNodlet(m->getUID()), m);
        EXPECT_EQ(std::count(root->getLinks().begin(), root->getLinks().end(), dropped), 1);
        EXPECT_EQ(cables(), 4u);
        EXPECT_EQ(patchText(), before);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(patchText(), done);
        EXPECT_EQ(cables(), 3u);
    }
}

TEST_F(ReplaceNodletCommandTest, TheInstancesReplaceRequestIsUndoable)
{
    LogCapture quiet;
    Nodlet* m = cabledGain();
    const std::string oldUID = m->getUID();
    // No command or UID comes back here, so success shows in the old UID being gone while two
    // links remain.
    history->submitReplaceNodlet(root, m, "com.tarvik.Gain");
    EXPECT_EQ(root->getNodlet(oldUID), nullptr);
    EXPECT_EQ(root->getLinks().size(), 2u);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(root->getNodlet(oldUID), m);
}

TEST_F(ReplaceNodletCommandTest, AGroupMadeInThePatchRenewsItsChildrenAndUndoBringsThemBack)
{
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    make("com.tarvik.Gain", inner, 0, 0);
    make("com.tarvik.Gain", inner, 100, 0);
    const std::vector<std::string> before = children(inner);
    const std::string text = patchText();
    // Given its own type, the group is not swapped: the same object stays under its UID, and the
    // Gains inside get new UIDs.
    ASSERT_TRUE(history->submit(new ReplaceNodletCommand(root, inner, inner->getTypeId(), instance.get())));
    EXPECT_EQ(root->getNodlet(inner->getUID()), inner);
    const std::vector<std::string> renewed = children(inner);
    ASSERT_EQ(renewed.size(), 2u);
    for (const std::string& uid : renewed)
        EXPECT_EQ(std::count(before.begin(), before.end(), uid), 0) << uid;
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(children(inner), before);
    EXPECT_EQ(patchText(), text);
}

// A redo renews the children into the modules the first Do made, so that a
// later command naming them still finds them.
TEST_F(ReplaceNodletCommandTest, RedoOfAGroupsRenewalBringsBackTheSameModules)
{
    LogCapture quiet;
    NodletGroup* inner = makeInner();
    NodletGroup* nested = new NodletGroup(inner);
    nested->init(instance.get(), inner->getDSPInfo());
    inner->addNodlet(nested);
    make("com.tarvik.Gain", inner, 0, 0);
    make("com.tarvik.Gain", nested, 0, 0);
    const std::string before = patchText();
    ASSERT_TRUE(history->submit(new ReplaceNodletCommand(root, inner, inner->getTypeId(), instance.get())));
    const std::vector<std::string> renewed = children(inner), renewedNested = children(nested);
    const std::string done = patchText();
    // If both texts were equal, the comparisons in the loop could not tell an undo from a redo.
    ASSERT_NE(done, before);
    // This command is given a Gain that the renewal made inside the nested group. Its redo works
    // only if the earlier redo has put that same module back.
    auto* later = new ReplaceNodletCommand(nested, nested->getNodlet(renewedNested[0]), "com.tarvik.Gain",
                                           instance.get());
    ASSERT_TRUE(history->submit(later));
    const std::string replaced = patchText();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(history->undo());
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(patchText(), before);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(children(inner), renewed);
        EXPECT_EQ(children(nested), renewedNested);
        EXPECT_EQ(patchText(), done);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(patchText(), replaced);
    }
}

TEST_F(ReplaceNodletCommandTest, TheClipboardsModuleTakesThePlace)
{
    LogCapture quiet;
    Nodlet* m = cabledGain();
    // The model stays in the patch and is written to the clipboard without links. The constructor
    // used below takes no type, so the replacement comes from that text.
    Nodlet* model = make("com.tarvik.MIDIDummy", root, 500, 500);
    clipboard->setText(SelectionSnapshot::write({model}, {}));
    auto* command = new ReplaceNodletCommand(root, m, instance.get());
    ASSERT_TRUE(history->submit(command));
    Nodlet* placed = root->getNodlet(command->getNewUID());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getTypeId(), "com.tarvik.MIDIDummy");
    EXPECT_TRUE(root->getLinks().empty());  // no sample pins to carry the cables
}

} // namespace
} // namespace tarvik::test
