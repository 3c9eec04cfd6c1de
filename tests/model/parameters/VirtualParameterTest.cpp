/*
 * Checks a parameter that stands in for another one: it reads its target's value, range and unit,
 * and writes to it pass through the target's owner. In the fixture, module owns the targets and
 * group owns the exports. The journals note who was told, as owner and id such as "M:0", in the
 * order it happened. Tests write from either side, or through links, and then compare values and
 * journal, so many of them clear or count entries between steps.
 */
#include "model/parameters/VirtualParameter.h"

#include "support/ParameterTestSupport.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/names/NameChangeListener.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

using VirtualJournal = std::vector<std::string>;

// Counts renames whatever their object or names, so a test has to add and remove it tightly around
// the calls it wants counted.
struct RenameCounter : NameChangeListener {
    int calls = 0;
    void nameChanged(NamedObject*, const std::string&, const std::string&) override { ++calls; }
};

class VirtualParameterTest : public ::testing::Test {
protected:
    // Declared first, so it is set up before the two sources and outlives them.
    JournalScope scope;
    RecordingSource group{"G"};
    RecordingSource module{"M"};
    // Returns the links held by module, where the second of each pair is the listening parameter.
    // An export shows up here as a listener of its target.
    std::vector<ParameterSource::LinkPair> linksOfModule()
    {
        std::vector<ParameterSource::LinkPair> links;
        module.getAllLinks(links);
        return links;
    }
};

TEST_F(VirtualParameterTest, APlainExportReadsItsTarget)
{
    RenameCounter renames;
    // Two parameters are built while the counter listens, yet one call is expected: the export
    // takes over its name without a broadcast. The counter is a local object and is removed again
    // before more parameters are made.
    NameChangeBroadcaster::instance()->addListener(&renames);
    auto* cutoff = new Parameter(&module, 3, "Cutoff", 0.58, 0.0, 1.16, 0.01, 14, true, "Hz", 2, 0);
    module.addParameter(cutoff);
    VirtualParameter exported(&group, 100, cutoff);
    NameChangeBroadcaster::instance()->removeListener(&renames);

    EXPECT_EQ(renames.calls, 1);  // the plain constructor broadcasts the name
    EXPECT_EQ(exported.getName(), "Cutoff");
    EXPECT_EQ(exported.getId(), 100);
    EXPECT_EQ(exported.getGUIKind(), 14);
    EXPECT_EQ(exported.getType(), Parameter::RealType);
    EXPECT_DOUBLE_EQ(realOf(&exported), 0.58);
    EXPECT_EQ(exported.getMax(), 1.16);
    EXPECT_EQ(exported.getUnit(), "Hz");
    EXPECT_EQ(textOf(&exported), textOf(cutoff));
    // An export refuses to become saveable, even when asked.
    exported.setSaveable(true);
    EXPECT_FALSE(exported.isSaveable());

    // A name and GUI kind given to the constructor replace the "Cutoff" and 14 of the target.
    VirtualParameter named(&group, 101, cutoff, "Brightness", 1);
    EXPECT_EQ(named.getName(), "Brightness");
    EXPECT_EQ(named.getGUIKind(), 1);
}

TEST_F(VirtualParameterTest, WritesGoThroughTheTargetOwnerAndAreAnnounced)
{
    Parameter* target = module.addReal(0, 0.5);
    RecordingSource other("O");
    Parameter* follower = other.addReal(7, 0);
    module.addLink(0, follower);
    VirtualParameter exported(&group, 100, target);
    RecordingSource outside("X");
    Parameter* ofExport = outside.addReal(9, 0);
    group.addLink(100, ofExport);

    // One write to the export has to arrive in three places: the target, the target's own follower
    // and the parameter linked to the export.
    exported.setValue(0.3);
    EXPECT_DOUBLE_EQ(realOf(target), 0.3);
    EXPECT_DOUBLE_EQ(realOf(follower), 0.3);
    EXPECT_DOUBLE_EQ(realOf(ofExport), 0.3);
    // The export also listens to its target, so the write could come back round. A count of one
    // shows that the owner was told once.
    EXPECT_EQ(std::count(ownerJournal().begin(), ownerJournal().end(), "M:0"), 1);

    // Setting the target directly: the export reads it at once and its own
    // listeners follow, without the target being written twice.
    ownerJournal().clear();
    // This call stores the value, and the fire below announces it. The follower was linked before
    // the export was made, so O:7 comes before G:100, and the export's listener X:9 comes last.
    module.setParameterDouble(target, 0.8);
    EXPECT_DOUBLE_EQ(realOf(&exported), 0.8);
    module.fireParameterUpdate(target, true);
    EXPECT_DOUBLE_EQ(realOf(ofExport), 0.8);
    EXPECT_EQ(ownerJournal(), (VirtualJournal{"M:0", "O:7", "G:100", "X:9"}));
}

TEST_F(VirtualParameterTest, IntTargetsFollowLinksByTheRoundingSwitch)
{
    for (bool on : {true, false}) {
        Parameter::setRoundBehaviour(on);
        RecordingSource producerOwner("P");
        Parameter* producer = producerOwner.addReal(0, 0.55);
        // The id is 11 in the first round and 10 in the second, so the two targets do not share
        // one in the same module.
        Parameter* target = module.addInt(10 + on, 0, 0, 10);
        VirtualParameter exported(&group, 100, target);
        producerOwner.addLink(0, &exported);

        producerOwner.fireParameterUpdate(producer, true);
        // A position of 0.55 on the range 0 to 10 is 5.5, which becomes 6 with rounding on and 5
        // with it off.
        EXPECT_EQ(intOf(target), on ? 6 : 5);
        ownerJournal().clear();
        producerOwner.fireParameterUpdate(producer, false);
        EXPECT_EQ(ownerJournal(), VirtualJournal{"G:100"});  // the target is not set nor announced again
    }
    // The switch is static and would carry over into later tests, so it is left on.
    Parameter::setRoundBehaviour(true);
}

TEST_F(VirtualParameterTest, SmallMovesCountOnlyOnAmplitudeCurves)
{
    struct Case {
        int curve;
        double from, to;
        bool moves;
    };
    // A move of 0.000004 counts on curve 4 but not on curve 0, where 0.00002 does count. On curve
    // 5 a move of 0.00000005 is ignored.
    const Case cases[] = {
        {4, 0.000001, 0.000005, true},
        {0, 0.000001, 0.000005, false},
        {0, 0.5, 0.50002, true},
        {5, 0.5, 0.50000005, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        Parameter* target = module.addReal(id, c.from, 0, 1, 0.01, c.curve);
        RecordingSource producerOwner("P");
        Parameter* producer = producerOwner.addReal(0, 0);
        double position = 0;
        // Place the producer at the position of the value we want the target to take.
        Parameter probe(nullptr, 0, "probe", c.to, 0.0, 1.0, 0.01, 1, true, "", 3, c.curve);
        // The probe has the range and curve of the target, so its position is the one that leads
        // the target to c.to. Giving the producer c.to itself would fit only a curve where value
        // and position are equal.
        position = probe.getNormalizedValue();
        producer->setValue(position);
        VirtualParameter exported(&group, 200 + id, target);
        exported.copyFrom(producer);
        EXPECT_NEAR(realOf(target), c.moves ? c.to : c.from, 1e-12) << "curve " << c.curve << " to " << c.to;
        ++id;
    }
}

TEST_F(VirtualParameterTest, OtherTypesCopyOnlyWhenTheyDiffer)
{
    Parameter* flag = module.addBool(0, false);
    Parameter* choice = module.addText(1, "a", {"a", "b", "c"});
    Parameter* text = module.addText(2, "x");
    VirtualParameter eFlag(&group, 100, flag), eChoice(&group, 101, choice), eText(&group, 102, text);
    RecordingSource src("S");
    Parameter* on = src.addBool(0, true);
    Parameter* word = src.addText(1, "y");

    eFlag.copyFrom(on);
    // True copied into a choice selects the last entry, here "c" out of a, b and c.
    eChoice.copyFrom(on);
    eText.copyFrom(word);
    EXPECT_TRUE(boolOf(flag));
    EXPECT_EQ(choice->getStringValue(), "c");
    EXPECT_EQ(text->getStringValue(), "y");
    // Each copy tells the owner of the target first and the owner of the export second.
    EXPECT_EQ(ownerJournal(), (VirtualJournal{"M:0", "G:100", "M:1", "G:101", "M:2", "G:102"}));

    ownerJournal().clear();
    // The targets already hold these values, so nothing is announced. Copying an export to itself
    // is equally silent.
    eFlag.copyFrom(on);
    eText.copyFrom(word);
    eFlag.copyFrom(&eFlag);
    EXPECT_TRUE(ownerJournal().empty());
}

TEST_F(VirtualParameterTest, DeletingAnExportRemovesExactlyItsOwnEntries)
{
    Parameter* target = module.addText(0, "a", {"a", "b"});
    target->setProperty("isDynamicChoice", "1");
    RecordingSource pool("P");
    Parameter* poolListener = pool.addReal(0, 0);
    module.addLink(0, poolListener);
    {
        VirtualParameter exported(&group, 100, target);
        // One link is the pool's listener and the other was made by the export's constructor.
        EXPECT_EQ(linksOfModule().size(), 2u);
        module.refreshParameterRange(target);
        // The refresh is asked of the target's module and arrives at the export's owner under the
        // export's id.
        EXPECT_EQ(group.rangeRefreshes, std::vector<int>{100});
        module.setParameterState(target, false);
        EXPECT_FALSE(exported.getState());
    }
    // The export is gone by now. Its link, its state following and its range refresh must have
    // gone with it, while the pool's link to the same target stays.
    auto links = linksOfModule();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].second, poolListener);
    std::vector<Parameter*> followers;
    module.getStateFollowers(0, followers);
    EXPECT_TRUE(followers.empty());
    module.refreshParameterRange(target);
    EXPECT_EQ(group.rangeRefreshes.size(), 1u);
}

TEST_F(VirtualParameterTest, StepsAndAttributesForwardWithoutAnnouncing)
{
    Parameter* target = module.addReal(0, 0.5, 0, 1, 0.1);
    VirtualParameter exported(&group, 100, target);
    // One step of 0.1 takes the target from 0.5 to 0.6. This call and the two setters below change
    // the target and leave the journal empty.
    EXPECT_TRUE(exported.increment(1));
    EXPECT_DOUBLE_EQ(realOf(target), 0.6);
    EXPECT_TRUE(exported.setUserMax(0.8));
    EXPECT_EQ(target->getUserMax(), 0.8);
    exported.setProperty("isFilename", "1");
    EXPECT_TRUE(target->hasProperty("isFilename"));
    EXPECT_TRUE(ownerJournal().empty());

    // The value is taken as given: the target ends at 0.7, with no further step of 0.1 added.
    exported.setValueStepUp(0.7, 1);
    EXPECT_DOUBLE_EQ(realOf(target), 0.7);
}

TEST_F(VirtualParameterTest, SteppingATargetTellsItsOwnerThroughTheExport)
{
    Parameter* target = module.addReal(0, 0.5, 0, 1, 0.1);
    VirtualParameter exported(&group, 100, target);
    RecordingSource outside("X");
    Parameter* ofExport = outside.addReal(9, 0.2, 0, 1, 0.1);
    group.addLink(100, ofExport);
    // The walk steps the linked parameter from 0.2 to 0.3 and leaves the target at 0.5. Both
    // owners on the way are told, but the OSC journal lists the export and its listener and not
    // the target.
    module.fireParameterStepUp(target, 1);
    EXPECT_DOUBLE_EQ(realOf(target), 0.5);  // the walk does not move the stepped parameter
    EXPECT_NEAR(realOf(ofExport), 0.3, 1e-12);
    EXPECT_EQ(ownerJournal(), (VirtualJournal{"M:0", "G:100", "X:9"}));
    EXPECT_EQ(oscJournal(), (std::vector<Parameter*>{&exported, ofExport}));
}

TEST(VirtualParameterNames, GUIKindNamesOfThePatchFile)
{
    EXPECT_STREQ(VirtualParameter::guiKindName(14), "knob");
    EXPECT_STREQ(VirtualParameter::guiKindName(19), "slidernotext");
    for (int kind : {7, 8, 9, 12, 20, -1})
        EXPECT_EQ(VirtualParameter::guiKindName(kind), nullptr) << kind;
    // Kinds without a name give null and are passed over. For the others, name and number must
    // lead back to each other.
    for (int kind = 0; kind < 20; ++kind) {
        if (const char* name = VirtualParameter::guiKindName(kind)) {
            EXPECT_EQ(VirtualParameter::guiKindFromName(name), kind);
        }
    }
    // An unknown name falls back to kind 0 instead of reporting an error.
    EXPECT_EQ(VirtualParameter::guiKindFromName("dial"), 0);
}

} // namespace
