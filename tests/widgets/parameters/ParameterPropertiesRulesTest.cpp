/*
 * Checks the rules that turn the texts typed for a parameter into its user range, mutation factor
 * and random lock, and back into the texts to show. A test makes a parameter on a CurvedModule and
 * passes typed fields to apply, whose last two arguments are the lock and whether the presets are
 * written too; the fields it returns are read back from the parameter, so they can differ from
 * what was typed. The last test covers the labels of the GUI control kinds and which of them are
 * offered.
 */
#include "model/parameters/Parameter.h"
#include "model/presets/Preset.h"
#include "support/ModuleBench.h"
#include "support/TestModule.h"
#include "widgets/parameters/GuiControlKinds.h"
#include "widgets/parameters/ParameterPropertiesRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik::test::parameter_properties_rules_test {

using Rules = ParameterPropertiesRules;

// A module whose parameters may use any scaling curve.
class CurvedModule : public TestModule {
public:
    CurvedModule() : TestModule("com.tarvik.test.Curved", "Curved") { setInstanceName("Curved"); }
    Parameter* addCurved(int id, double value, double minimum, double maximum, int curve)
    {
        // The id also makes the name, so id 0 is "P0". The returned pointer is for use while the
        // module lives.
        auto* p = new Parameter(this, id, "P" + std::to_string(id), value, minimum, maximum, 0.5, 1, true, "", 2,
                                curve);
        addParameter(p);
        return p;
    }
};

TEST(ParameterPropertiesRulesTest, NumbersShowAsPlainTextsAndDecibelsBelowZeroAsTheFloor)
{
    CurvedModule module;
    Parameter* linear = module.addCurved(0, 0.0, -100000.0, 10.0, Parameter::CurveLinear);
    Parameter* amplitude = module.addCurved(1, 0.0, 0.0, 4.0, Parameter::CurveAmplitudeCube);
    struct Case {
        const Parameter* parameter;
        double stored;
        const char* shown;
    };
    // Whole numbers show one decimal, others six. The amplitude curve shows 20 * log10(value): 1
    // gives 0 dB and 10 gives 20 dB. At 0 the logarithm has no finite value, so the floor text
    // stands in. The 10 lies above the parameter's maximum of 4, which shows that the text is not
    // clamped.
    for (const Case& c : {Case{linear, 1.0, "1.0"}, Case{linear, 0.5, "0.500000"}, Case{linear, -99999.0, "-99999.0"},
                          Case{amplitude, 0.0, "-99999.0"}, Case{amplitude, 1.0, "0.0"},
                          Case{amplitude, 10.0, "20.0"}})
        EXPECT_EQ(Rules::shownText(*c.parameter, c.stored), c.shown) << c.stored;
    // A curve-4 parameter with its user minimum at 0 loads the floor.
    EXPECT_EQ(Rules::loadedFields(*amplitude).minimum, "-99999.0");
}

TEST(ParameterPropertiesRulesTest, ApplySetsTheRangeInAnOrderTheParameterTakesAndShowsWhatItHolds)
{
    struct Case {
        const char* what;
        double userMin, userMax;
        Rules::Fields typed;
        double wantMin, wantMax;
        const char* shownMin;
        const char* shownMax;
    };
    // The first two cases need opposite orders. Going from 0..1 to 2..3, a minimum of 2 set first
    // would pass the old maximum of 1; going from 2..3 to 0..1, a maximum of 1 set first would
    // fall below the old minimum of 2.
    const Case cases[] = {
        {"raised past the maximum", 0.0, 1.0, {"2", "3", "10"}, 2.0, 3.0, "2.0", "3.0"},
        {"lowered below the minimum", 2.0, 3.0, {"0", "1", "10"}, 0.0, 1.0, "0.0", "1.0"},
        {"reversed bounds swap", 0.0, 10.0, {"7", "4", "10"}, 4.0, 7.0, "4.0", "7.0"},
        {"clamped to the range", 2.0, 3.0, {"-50", "50", "10"}, 0.0, 10.0, "0.0", "10.0"},
        {"unreadable texts keep the bounds", 2.0, 3.0, {"low", "", "10"}, 2.0, 3.0, "2.0", "3.0"},
        {"widened both ways", 4.0, 5.0, {"1", "9", "10"}, 1.0, 9.0, "1.0", "9.0"},
    };
    for (const Case& c : cases) {
        CurvedModule module;
        // The value starts in the middle of the old range, so in the first case 0.5 lies outside
        // the new range 2..3 and has to be moved.
        Parameter* p = module.addCurved(0, (c.userMin + c.userMax) / 2, 0.0, 10.0, Parameter::CurveLinear);
        ASSERT_TRUE(p->setUserMax(c.userMax));
        ASSERT_TRUE(p->setUserMin(c.userMin));
        const auto shown = Rules::apply(module, *p, c.typed, false, false);
        EXPECT_DOUBLE_EQ(p->getUserMin(), c.wantMin) << c.what;
        EXPECT_DOUBLE_EQ(p->getUserMax(), c.wantMax) << c.what;
        EXPECT_EQ(shown.minimum, c.shownMin) << c.what;
        EXPECT_EQ(shown.maximum, c.shownMax) << c.what;
        double value = 0.0;
        p->getValue(value);
        // Narrowing the range must carry the current value along, not only the bounds.
        EXPECT_GE(value, c.wantMin) << c.what;
        EXPECT_LE(value, c.wantMax) << c.what;
    }
}

TEST(ParameterPropertiesRulesTest, MutationIsClampedToAPercentAndTheLockFollowsTheBox)
{
    struct Case {
        const char* typed;
        double factor;
        const char* shown;
    };
    // The field holds a percentage and the parameter a factor: 25 is stored as 0.25. Input outside
    // 0 to 100 is clamped, and the clamped number is what comes back to be shown.
    for (const Case& c : {Case{"150", 1.0, "100.0"}, Case{"-5", 0.0, "0.0"}, Case{"25", 0.25, "25.0"}}) {
        CurvedModule module;
        Parameter* p = module.addCurved(0, 0.5, 0.0, 1.0, Parameter::CurveLinear);
        const auto shown = Rules::apply(module, *p, {"0", "1", c.typed}, true, false);
        EXPECT_DOUBLE_EQ(p->getMutationFactor(), c.factor) << c.typed;
        EXPECT_EQ(shown.mutation, c.shown) << c.typed;
        EXPECT_TRUE(p->isLockedForRandom());
    }
}

TEST(ParameterPropertiesRulesTest, DecibelBoundsConvertAndKeepTheCurrentOneAboveTheThreshold)
{
    CurvedModule module;
    // The maximum of 4 is about 12.04 dB, so 12 dB, about 3.98, lies inside the range. It is the
    // curve's threshold that turns it down below, not the range.
    Parameter* amplitude = module.addCurved(0, 1.0, 0.0, 4.0, Parameter::CurveAmplitudeCube);
    Parameter* decibel = module.addCurved(1, 1.0, 0.0, 4.0, Parameter::CurveDecibel);
    // 12 dB is above curve 4's threshold of 10: that bound stays.
    ASSERT_TRUE(amplitude->setUserMax(3.0));
    Rules::apply(module, *amplitude, {"6", "12", "10"}, false, false);
    // Decibels convert as 10^(dB / 20), so 6 dB gives 10^0.3, about 1.995. The maximum typed
    // beside it was refused, yet the minimum is still applied.
    EXPECT_NEAR(amplitude->getUserMin(), std::pow(10.0, 0.3), 1e-12);
    EXPECT_DOUBLE_EQ(amplitude->getUserMax(), 3.0);
    // Curve 5 takes it: 10^0.6, inside the range.
    Rules::apply(module, *decibel, {"12", "12", "10"}, false, false);
    // Both bounds were typed as 12, so a range whose ends are equal is accepted.
    EXPECT_NEAR(decibel->getUserMin(), std::pow(10.0, 0.6), 1e-12);
    // The floor entered again gives a bound of 0.
    Rules::apply(module, *decibel, {"-99999.0", "12", "10"}, false, false);
    EXPECT_DOUBLE_EQ(decibel->getUserMin(), 0.0);
}

TEST(ParameterPropertiesRulesTest, ResetGivesTheFullRangeTenPercentAndNoLockAlsoInEveryPreset)
{
    CurvedModule module;
    Parameter* p = module.addCurved(0, 5.0, 0.0, 10.0, Parameter::CurveLinear);
    // The presets have to exist before apply, as its last argument writes the settings into those
    // the module already holds.
    module.addPreset(false, true);
    module.addPreset(false, true);
    Rules::apply(module, *p, {"2", "3", "50"}, true, true);
    for (const auto& preset : module.getPresets()) {
        // Each preset keeps its own copy of range, factor and lock, so checking the parameter
        // alone would not show whether the presets were reached.
        const PresetValue& stored = preset->getValues().at(0);
        EXPECT_DOUBLE_EQ(stored.userMin, 2.0);
        EXPECT_DOUBLE_EQ(stored.userMax, 3.0);
        EXPECT_DOUBLE_EQ(stored.mutationFactor, 0.5);
        EXPECT_TRUE(stored.lockedForRandom);
    }

    // Starts from 2..3, 50 percent and locked, so each field has something to undo.
    const auto shown = Rules::reset(module, *p, true);
    EXPECT_EQ(shown.minimum, "0.0");
    EXPECT_EQ(shown.maximum, "10.0");
    EXPECT_EQ(shown.mutation, "10.0");
    EXPECT_FALSE(p->isLockedForRandom());
    EXPECT_DOUBLE_EQ(p->getMutationFactor(), 0.1);
    // The presets held 3.0 and a lock from the apply above, so these checks fail if reset changes
    // only the parameter.
    for (const auto& preset : module.getPresets()) {
        const PresetValue& stored = preset->getValues().at(0);
        EXPECT_DOUBLE_EQ(stored.userMax, 10.0);
        EXPECT_FALSE(stored.lockedForRandom);
    }
}

TEST(GuiControlKindsTest, LabelsAndTheOfferedKinds)
{
    struct Label {
        int kind;
        const char* label;
    };
    // Known kinds end at 19: the neighbours -1 and 20 already give "Unknown", as does any far
    // value such as 1000.
    for (const Label& c : {Label{13, "Label (Large)"}, Label{18, "Label (Medium)"}, Label{0, "No GUI"},
                           Label{19, "Slider (No Text Box)"}, Label{-1, "Unknown"}, Label{20, "Unknown"},
                           Label{1000, "Unknown"}})
        EXPECT_EQ(guiControlLabel(c.kind), c.label) << c.kind;

    struct Offered {
        const char* text;
        int kind;
    };
    // The offered texts are worded apart from the labels: kind 13 is offered as "Large Label" but
    // labelled "Label (Large)".
    for (const Offered& c : {Offered{"No GUI", 0}, Offered{"Large Label", 13}, Offered{"Medium Label", 18},
                             Offered{"Button", 6}, Offered{"Text Box", 4}, Offered{"Text Area", 5}}) {
        // Stays -1 if the text is not offered, which matches none of the expected kinds.
        int found = -1;
        for (int i = 0; i < GuiControlKinds::kOfferedCount; ++i)
            if (GuiControlKinds::offeredText(i) == c.text)
                found = GuiControlKinds::offeredKind(i);
        EXPECT_EQ(found, c.kind) << c.text;
    }
    // File selectors, media-pool shortcuts, toggle and command buttons are not offered.
    for (int i = 0; i < GuiControlKinds::kOfferedCount; ++i)
        for (int hidden : {7, 8, 9, 12})
            EXPECT_NE(GuiControlKinds::offeredKind(i), hidden);
    EXPECT_EQ(GuiControlKinds::offeredKind(0), 0);
    // An index without an offered kind gives -1, so callers must not take the result for a kind
    // unchecked.
    EXPECT_EQ(GuiControlKinds::offeredKind(16), -1);
}

} // namespace tarvik::test::parameter_properties_rules_test
