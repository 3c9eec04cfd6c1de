#include "model/module/Nodlet.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/presets/Preset.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using tarvik::test::FakeNodletContext;

namespace {

// A module with one parameter of each type; it records which ids it was
// told about and how often it prepared a save.
class PresetNodlet : public Nodlet {
public:
    PresetNodlet()
    {
        declare("com.tarvik.PresetTest", getInstanceName());
        gain = new Parameter(this, 0, "Gain", 1.0, 0.0, 10.0, 0.1, 1, true, "", 2, Parameter::CurveLinear);
        addParameter(gain);
        on = new Parameter(this, 1, "On", false, 2, true);
        addParameter(on);
        count = new Parameter(this, 2, "Count", 3, 1, "", 0, 100, Parameter::CurveLinear);
        addParameter(count);
        label = new Parameter(this, 3, "Label", "a", 4, true);
        addParameter(label);
        pulse = new Parameter(this, 4, "Pulse", 0.0, 0.0, 1.0, 1.0, 6, true, "", 0, Parameter::CurveLinear);
        pulse->setTrigger(true);
        addParameter(pulse);
    }
    void process() override {}
    void preSave() override { ++saves; }
    void parameterChanged(int32_t id, Parameter* p) override
    {
        told.push_back(id);
        Nodlet::parameterChanged(id, p);
    }
    void set(double g, bool o, int c, const std::string& l)
    {
        setParameterDouble(gain, g);
        setParameterBool(on, o);
        setParameterInt(count, c);
        setParameterString(label, l);
    }
    std::string state() const
    {
        double g = 0;
        bool o = false;
        int c = 0;
        gain->getValue(g);
        on->getValue(o);
        count->getValue(c);
        return std::to_string(static_cast<int>(g * 10)) + (o ? "+" : "-") + std::to_string(c) + label->getStringValue();
    }
    void choose(int index)
    {
        Parameter* number = getParameter(ParamPresetNumber);
        setParameterInt(number, index);
        fireParameterUpdate(number, true);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        getPresetNames(out);
        return out;
    }
    Parameter *gain, *on, *count, *label, *pulse;
    int saves = 0;
    std::vector<int32_t> told;
};

class PresetsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        n = std::make_unique<PresetNodlet>();
        n->setContext(&context);
        ParameterPool::instance()->registerSource(n.get());
    }
    void TearDown() override
    {
        ParameterPool::instance()->unregisterSource(n.get());
        n.reset();
        ParameterPool::destroy();
    }
    // Three presets holding states "10+1x", "20-2y", "30+3z", none current.
    void threePresets()
    {
        n->set(1.0, true, 1, "x");
        n->addPreset(false, true);
        n->set(2.0, false, 2, "y");
        n->addPreset(false, true);
        n->set(3.0, true, 3, "z");
        n->addPreset(false, true);
    }
    FakeNodletContext context;
    std::unique_ptr<PresetNodlet> n;
};

TEST_F(PresetsFixture, AddingNamesCapturesAndShowsPresetNumber)
{
    Parameter* number = n->getParameter(Nodlet::ParamPresetNumber);
    n->setProperty("colour", "red");
    EXPECT_EQ(n->addPreset(false, true), 1);
    EXPECT_EQ(n->saves, 1);  // the save preparation runs for the first preset only
    EXPECT_EQ(n->getPresets()[0]->getProperties().at("colour"), "red");
    EXPECT_TRUE(number->isVisible());
    EXPECT_TRUE(number->isRemote());

    n->addPreset(true, true);
    EXPECT_EQ(n->saves, 1);
    EXPECT_TRUE(n->getPresets()[1]->getProperties().empty());
    n->renamePreset(0, "Soft");
    n->renamePreset(1, "Preset 9");
    n->addPreset(false, false);
    EXPECT_EQ(n->addPreset(false, false), 4);
    EXPECT_EQ(n->names(), (std::vector<std::string>{"Soft", "Preset 9", "Preset 3", "Preset 4"}));
    EXPECT_EQ(number->getChoices(), n->names());
    // Adding never makes a preset current: storing has nowhere to go.
    EXPECT_EQ(n->getCurrentPresetIndex(), -1);
    // Kept ids: module parameters, "Use fades" and "Mode" only.
    std::vector<int32_t> ids;
    for (const auto& [id, v] : n->getPresets()[0]->getValues())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{-7, -2, 0, 1, 2, 3, 4}));
}

// The presets block is saved with the patch: each edit of it from a module
// window (or an OSC command) marks the patch modified.
TEST_F(PresetsFixture, EveryEditOfThePresetsMarksThePatchModified)
{
    threePresets();
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"add", [&] { n->addPreset(false, true); }},
        {"rename", [&] { n->renamePreset(1, "Soft"); }},
        {"copy", [&] { n->copyPreset(0, 2); }},
        {"reset", [&] { n->resetPresetToDefaults(1); }},
        {"reorder", [&] { n->reorderPresets({3, 2, 1, 0}, {}); }},
        {"delete", [&] { n->deletePreset(0); }},
    };
    for (const auto& [name, edit] : edits) {
        context.events.clear();
        edit();
        const std::vector<unsigned> kinds = context.kinds();
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), unsigned(InstanceEvent::Modified)), kinds.end()) << name;
    }
}

TEST_F(PresetsFixture, RecallStoresTheDynamicCurrentPresetFirst)
{
    threePresets();
    n->setProperty("k", "module");
    n->choose(0);
    EXPECT_EQ(n->state(), "10+1x");
    EXPECT_EQ(n->getCurrentPresetIndex(), 0);
    EXPECT_FALSE(n->hasProperty("k"));  // properties come from the preset

    n->set(5.0, false, 7, "edited");
    n->choose(1);
    EXPECT_EQ(n->state(), "20-2y");
    n->choose(0);
    EXPECT_EQ(n->state(), "50-7edited");

    // Out of range or negative: nothing recalled, current stays.
    for (int bad : {3, 99, -1}) {
        n->choose(bad);
        EXPECT_EQ(n->getCurrentPresetIndex(), 0) << bad;
        EXPECT_EQ(n->state(), "50-7edited") << bad;
    }
}

TEST_F(PresetsFixture, ReadOnlyPresetsAreNeverWritten)
{
    n->set(1.0, true, 1, "x");
    n->addPreset(true, true);
    n->set(2.0, false, 2, "y");
    n->addPreset(false, true);
    n->choose(0);
    n->set(9.0, true, 9, "changed");
    n->choose(1);
    n->choose(0);
    EXPECT_EQ(n->state(), "10+1x");

    // Copying from a read-only preset gives the module's current state.
    n->set(4.0, false, 4, "now");
    n->copyPreset(0, 1);
    EXPECT_EQ(n->getPresets()[1]->getValues().at(3).textValue, "now");
}

TEST_F(PresetsFixture, RecallFiresValuesButNotTriggers)
{
    Parameter* mode = n->getParameter(Nodlet::ParamMode);
    n->setParameterInt(mode, 2);
    n->setParameterDouble(n->pulse, 1.0);
    n->addPreset(false, true);
    n->setParameterInt(mode, 0);
    n->setProcessingMode(0, false);
    n->told.clear();
    n->choose(0);
    EXPECT_EQ(n->getProcessingMode(), Nodlet::ModeBypass);  // through parameterChanged
    double pulse = 0;
    n->pulse->getValue(pulse);
    EXPECT_EQ(pulse, 1.0);
    EXPECT_EQ(std::count(n->told.begin(), n->told.end(), 4), 0);
    EXPECT_EQ(std::count(n->told.begin(), n->told.end(), 0), 1);
}

TEST_F(PresetsFixture, DeletingFollowsTheCurrentPreset)
{
    threePresets();
    Parameter* number = n->getParameter(Nodlet::ParamPresetNumber);
    n->choose(2);
    n->set(8.0, false, 8, "lost");
    // The current last of three: the new last (index 1) is recalled,
    // without storing into the deleted one.
    EXPECT_EQ(n->deletePreset(2), 2u);
    EXPECT_EQ(n->getCurrentPresetIndex(), 1);
    EXPECT_EQ(n->state(), "20-2y");
    EXPECT_EQ(number->getChoices(), (std::vector<std::string>{"Preset 1", "Preset 2"}));

    // Deleting one before the current keeps the same preset current.
    EXPECT_EQ(n->deletePreset(0), 1u);
    EXPECT_EQ(n->getCurrentPresetIndex(), 0);
    int selected = -1;
    number->getValue(selected);
    EXPECT_EQ(selected, 0);
    n->set(6.0, true, 6, "kept");
    n->storeCurrentPreset();
    EXPECT_EQ(n->getPresets()[0]->getName(), "Preset 2");
    EXPECT_EQ(n->getPresets()[0]->getValues().at(3).textValue, "kept");

    EXPECT_EQ(n->deletePreset(5), 1u);  // out of range
    // The last one hides "Preset Number" and takes it out of the pool.
    EXPECT_EQ(n->deletePreset(0), 0u);
    EXPECT_EQ(n->getCurrentPresetIndex(), -1);
    EXPECT_FALSE(number->isVisible());
    EXPECT_FALSE(number->isRemote());
    EXPECT_FALSE(ParameterPool::instance()->isRegistered(number));

    // A first preset again: back in view and in the pool.
    n->addPreset(false, true);
    EXPECT_TRUE(number->isVisible());
    EXPECT_TRUE(ParameterPool::instance()->isRegistered(number));
}

TEST_F(PresetsFixture, ClearingKeepsPresetNumberVisible)
{
    threePresets();
    n->choose(1);
    n->clearPresets();
    Parameter* number = n->getParameter(Nodlet::ParamPresetNumber);
    EXPECT_TRUE(n->getPresets().empty());
    EXPECT_EQ(n->getCurrentPresetIndex(), -1);
    EXPECT_TRUE(number->getChoices().empty());
    EXPECT_TRUE(number->isVisible());
}

TEST_F(PresetsFixture, ReorderKeepsTheCurrentPosition)
{
    threePresets();
    n->getPresets()[2]->setReadOnly(true);
    n->choose(1);
    n->set(7.0, true, 7, "stored");
    context.events.clear();
    n->reorderPresets({2, 0, 1}, {{2, false}, {0, true}});
    EXPECT_EQ(n->names(), (std::vector<std::string>{"Preset 3", "Preset 1", "Preset 2"}));
    EXPECT_EQ(n->getParameter(Nodlet::ParamPresetNumber)->getChoices(), n->names());
    // Position 1 now holds old preset 0, which is applied; old preset 1 got
    // the state first.
    EXPECT_EQ(n->getCurrentPresetIndex(), 1);
    EXPECT_EQ(n->state(), "10+1x");
    EXPECT_EQ(n->getPresets()[2]->getValues().at(3).textValue, "stored");
    EXPECT_FALSE(n->getPresets()[0]->isReadOnly());
    EXPECT_TRUE(n->getPresets()[1]->isReadOnly());
    // The window is told to rebuild the choice.
    bool reset = false;
    for (const InstanceEvent& e : context.events)
        reset |= e.kind == 12 && std::string(e.text) == "UI_CONTAINED_choice_reset";
    EXPECT_TRUE(reset);

    // Not a permutation: refused.
    for (const std::vector<uint32_t>& bad :
         {std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 0, 1}, std::vector<uint32_t>{0, 1, 3}}) {
        n->reorderPresets(bad, {});
        EXPECT_EQ(n->names(), (std::vector<std::string>{"Preset 3", "Preset 1", "Preset 2"}));
    }
}

TEST_F(PresetsFixture, ResetAndStoredValueEditing)
{
    n->gain->setUserMin(2.0);
    n->set(5.0, true, 9, "q");
    n->addPreset(false, true);
    n->setPresetProperty(0, "p", "v");
    PresetValue& gain = n->getPresets()[0]->getValues().at(0);
    EXPECT_TRUE(gain.userMinSet);
    n->resetPresetToDefaults(0);
    EXPECT_EQ(gain.realValue, 1.0);
    EXPECT_EQ(gain.userMin, 0.0);
    EXPECT_TRUE(gain.userMinSet);  // marks stay
    EXPECT_EQ(n->getPresets()[0]->getValues().at(3).textValue, "a");
    EXPECT_TRUE(n->getPresets()[0]->getProperties().empty());

    n->setPresetValue(0, 2, n->count, "42", true, 1.0, 50.0, 0.5);
    const PresetValue& count = n->getPresets()[0]->getValues().at(2);
    EXPECT_EQ(count.intValue, 42);
    EXPECT_TRUE(count.lockedForRandom);
    EXPECT_TRUE(count.userMinSet);
    EXPECT_TRUE(count.userMaxSet);
    EXPECT_EQ(count.mutationFactor, 0.5);
    // Only existing entries change.
    n->setPresetValue(0, 77, nullptr, "1", false, 0, 1, 0.1);
    EXPECT_EQ(n->getPresets()[0]->getValues().count(77), 0u);

    n->addPreset(false, false);
    n->applyParameterPropertiesToAllPresets(0, true, 3.0, 4.0, 0.2);
    for (const auto& p : n->getPresets()) {
        EXPECT_TRUE(p->getValues().at(0).lockedForRandom);
        EXPECT_EQ(p->getValues().at(0).userMax, 4.0);
    }
}

// Randomize and mutate touch only unlocked module parameters of other
// kinds than text and 8.
TEST_F(PresetsFixture, RandomizeAndMutateRespectLocks)
{
    auto* kind8 = new Parameter(n.get(), 5, "K8", 0.5, 0.0, 1.0, 0.0, 8, true, "", 2, Parameter::CurveLinear);
    n->addParameter(kind8);
    n->gain->setLockedForRandom(true);
    Parameter* mode = n->getParameter(Nodlet::ParamMode);
    std::srand(7);
    for (int round = 0; round < 20; ++round) {
        n->randomize();
        n->mutate();
    }
    double g = 0, k = 0, m = 0;
    n->gain->getValue(g);
    kind8->getValue(k);
    mode->getValue(m);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(k, 0.5);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(n->label->getStringValue(), "a");
    int c = 3;
    n->count->getValue(c);
    EXPECT_NE(c, 3);  // an unlocked one did change

    // Unlocked, the same parameter moves and stays inside its user range.
    n->gain->setLockedForRandom(false);
    n->gain->setUserMin(2.0);
    n->gain->setUserMax(3.0);
    for (int round = 0; round < 20; ++round) {
        n->mutate();
        n->gain->getValue(g);
        EXPECT_GE(g, 2.0);
        EXPECT_LE(g, 3.0);
    }
}

} // namespace
