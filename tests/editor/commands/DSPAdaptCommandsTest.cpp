/*
 * Checks that a group can be put into a DSPAdapter and taken out again, through do, undo and redo.
 * While adapted, the group is no longer a child of the root but is held by the adapter, runs with
 * its own rate and block size, and the root's links name the adapter in its place. Each test
 * starts from the same wired group and judges the result by links, DSP info and saved text; the
 * expected numbers come from a root at 44100 Hz with blocks of 64.
 */
#include "editor/commands/adapters/DSPAdaptCommand.h"
#include "editor/commands/adapters/DSPUnAdaptCommand.h"
#include "editor/commands/PolyphonyTestSupport.h"
#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"

#include <algorithm>

namespace tarvik::test {
namespace {

class DSPAdaptCommandTest : public CommandFixture {
protected:
    // voiceGroup with a sample input too, fed by its own cable.
    NodletGroup* adaptable(std::vector<Link>& links)
    {
        NodletGroup* group = voiceGroup(*this, root, &links);
        // The links come already made and drawn. They are taken apart before the channels change,
        // because the new sample input shifts the pin numbers they use.
        for (const Link& l : links) {
            root->unlinkNodlets(l, true);
            delete canvas->scene->removeChild(canvas->scene->findCable(l));
        }
        // The sample input takes input pin 0 and the MIDI input moves to 1, so the MIDI link must
        // be the first in the list for the correction below to reach the right one.
        group->setChannels(1, 2, 1, 0, 0, 0, 0, 0, 0, 0);
        Nodlet* source = make("com.tarvik.Gain", root, -200, -100);
        // Pins: inputs sample 0 then MIDI 1; outputs sample 0 and 1.
        links[0].listenerInput = 1;
        links.push_back(Link{source->uidRef(), 0, group->uidRef(), 0});
        Scene* scene = canvas->scene.get();
        delete scene->removeChild(bodyOf(group));  // its pins changed
        Body::create(scene, group, Vec3f{60.0f, 40.0f, 0.0f}, 100.0, 20.0);
        Body::create(scene, source, Vec3f{-200.0f, -100.0f, 0.0f}, 100.0, 20.0);
        // Done after both bodies exist, so that the cables have pins to join. EXPECT is used
        // because ASSERT cannot return from a method that gives back a value.
        for (const Link& l : links) {
            EXPECT_TRUE(root->linkNodlets(l, true));
            new Cable(scene, l);
        }
        return group;
    }
};

TEST_F(DSPAdaptCommandTest, AdaptMovesEveryCableToTheAdapterAndUndoPutsThemBack)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = adaptable(links);
    const std::string groupUID = group->getUID();
    const std::string before = patchText();
    auto* command = new DSPAdaptCommand(root, group, instance.get(), true, 2.0);
    ASSERT_TRUE(history->submit(command));
    auto* adapter = dynamic_cast<DSPAdapter*>(root->getNodlet(command->getAdapterUID()));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getGroup(), group);
    // Rate and block size scale together: 44100 x 2 = 88200 and 64 x 2 = 128, so a block still
    // lasts as long as one of the root's.
    EXPECT_EQ(group->getDSPInfo()->intSampleRate, 88200u);
    EXPECT_EQ(group->getDSPInfo()->bufferSize, 128u);
    EXPECT_EQ(root->getNodlet(groupUID), nullptr);
    for (const Link& l : links)
        EXPECT_TRUE(hasLink(root, on(l, groupUID, adapter->getUID())));
    EXPECT_NE(bodyOf(adapter), nullptr);
    const std::string adapted = patchText();

    ASSERT_TRUE(history->undo());
    // The very same group object returns, not a rebuilt one, so the pointer held by the test
    // remains good.
    EXPECT_EQ(root->getNodlet(groupUID), group);
    // Compares pointers: the group shares the root's DSP info again instead of keeping an equal
    // copy.
    EXPECT_EQ(group->getDSPInfo(), root->getDSPInfo());
    for (const Link& l : links)
        EXPECT_TRUE(hasLink(root, l));
    EXPECT_EQ(patchText(), before);
    ASSERT_TRUE(history->redo());
    // The text holds the UIDs, so a redo that gave the adapter a new one would fail here.
    EXPECT_EQ(patchText(), adapted);
}

TEST_F(DSPAdaptCommandTest, OneSampleModeRunsTheGroupAtTheParentsRateInBlocksOfOne)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = adaptable(links);
    // With resampling off the factor has no effect: 4.0 would otherwise give 176400 Hz.
    ASSERT_TRUE(history->submit(new DSPAdaptCommand(root, group, instance.get(), false, 4.0)));
    EXPECT_EQ(group->getDSPInfo()->bufferSize, 1u);
    EXPECT_EQ(group->getDSPInfo()->intSampleRate, root->getDSPInfo()->intSampleRate);
}

// A factor that would give a fractional rate (44100 x 0.0625) is refused
// with a message: the group stays where it was with its cables.
TEST_F(DSPAdaptCommandTest, AFactorTheEngineCannotRunIsRefused)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = adaptable(links);
    const std::string before = patchText();
    // The block size alone would pass, as 64 x 0.0625 = 4, but the rate would be 2756.25.
    EXPECT_FALSE(history->submit(new DSPAdaptCommand(root, group, instance.get(), true, 0.0625)));
    EXPECT_EQ(root->getNodlet(group->getUID()), group);
    EXPECT_EQ(patchText(), before);
}

TEST_F(DSPAdaptCommandTest, UnadaptUndoRedoKeepTheAdapterUIDAndTheCables)
{
    LogCapture quiet;
    std::vector<Link> links;
    NodletGroup* group = adaptable(links);
    auto* adapt = new DSPAdaptCommand(root, group, instance.get(), true, 0.5);
    ASSERT_TRUE(history->submit(adapt));
    // Kept as text because the adapter leaves the root below and has to be found again by its UID
    // after the undo.
    const std::string adapterUID = adapt->getAdapterUID();
    auto* adapter = dynamic_cast<DSPAdapter*>(root->getNodlet(adapterUID));
    ASSERT_NE(adapter, nullptr);
    const std::string adapted = patchText();
    ASSERT_TRUE(history->submit(new DSPUnAdaptCommand(root, adapter, instance.get(), true, 0.5)));
    EXPECT_EQ(root->getNodlet(group->getUID()), group);
    for (const Link& l : links)
        EXPECT_TRUE(hasLink(root, l));
    // Equal counts show that no cable was left behind on the scene or drawn twice.
    EXPECT_EQ(cables(), links.size());
    ASSERT_TRUE(history->undo());
    // Looked up again, since the undo need not bring back the same adapter object; the old pointer
    // is not used after the unadapt.
    adapter = dynamic_cast<DSPAdapter*>(root->getNodlet(adapterUID));
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->isResampling());
    EXPECT_DOUBLE_EQ(adapter->getRateFactor(), 0.5);
    EXPECT_EQ(patchText(), adapted);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(root->getNodlet(adapterUID), nullptr);
    EXPECT_EQ(root->getNodlet(group->getUID()), group);
}

} // namespace
} // namespace tarvik::test
