/*
 * Checks a single Parameter: conversions between its value types, curves, ranges, choices,
 * stepping, copying, presets and held values. Most parameters here have no owner, so a test sees
 * the stored value alone, read back through the typed getters or the helpers around them. The
 * rounding switch is shared by all parameters, so tests that depend on it set it through
 * RoundingScope, which puts the old setting back. Tests that expect log lines capture them by
 * position, which makes the order of their calls matter.
 */
#include "model/parameters/Parameter.h"

#include "support/LogCapture.h"
#include "support/ParameterTestSupport.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Sets the rounding switch for one block and restores the earlier setting in its destructor, so a
// test that leaves early through a failed ASSERT does not change the results of later ones.
class RoundingScope {
public:
    explicit RoundingScope(bool on) : previous_(Parameter::roundsToNearest())
    {
        Parameter::setRoundBehaviour(on);
    }
    ~RoundingScope() { Parameter::setRoundBehaviour(previous_); }

private:
    bool previous_;
};

// Reads the round behaviour first: its one-time log line is not ours.
struct RoundBehaviourRead {
    RoundBehaviourRead() { Parameter::readRoundBehaviour(); }
};
// Base classes are constructed from left to right, so the round behaviour is read before the
// capture starts. Swapping the two would let that log line in and shift the indices the tests use.
struct ParameterLog : RoundBehaviourRead, tarvik::test::LogCapture {};

// Builds a real parameter without an owner and with id 0. The value is stored as given, even
// outside the range, which several tests rely on.
std::unique_ptr<Parameter> real(double value, double minimum, double maximum, int curve = 0,
                                 uint16_t decimals = 3, double step = 0.01)
{
    return std::make_unique<Parameter>(nullptr, 0, "Real", value, minimum, maximum, step, 1, true,
                                       "x", decimals, curve);
}

TEST(Parameter, RealToIntegerFollowsTheRoundingSwitch)
{
    struct Case {
        double value;
        int rounded;
        int truncated;
    };
    // Rounding takes halves to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Truncation goes
    // toward zero, so -0.7 gives 0. A value too large for an int saturates instead of overflowing,
    // and the range of -10 to 10 does not limit it.
    const Case cases[] = {{2.5, 2, 2}, {3.5, 4, 3}, {-0.7, -1, 0}, {1e12, INT32_MAX, INT32_MAX}};
    for (bool on : {true, false}) {
        RoundingScope rounding(on);
        for (const Case& c : cases) {
            Parameter integer(nullptr, 1, "Int", 0, 3, "", -10, 10, 0);
            integer.setValue(c.value);
            EXPECT_EQ(intOf(&integer), on ? c.rounded : c.truncated) << c.value << " on=" << on;
            // The same rule has to hold on the other path, where a real value is stored unchanged
            // and converted only when it is read as an int.
            auto r = real(c.value, -10, 10);
            EXPECT_EQ(intOf(r.get()), on ? c.rounded : c.truncated) << c.value << " on=" << on;
        }
    }
}

TEST(Parameter, RealWithoutDecimalsShowsChoiceOrIntegerByTheSwitch)
{
    struct Case {
        double value;
        bool choices;
        const char* on;
        const char* off;
    };
    // The number is first made an integer by the switch and then looked up among the choices. 2.6
    // rounds to 3, which is past the last index 2, so the number is shown; truncated to 2 it is C.
    // A value below zero is shown as a number even when it rounds to 0.
    const Case cases[] = {
        {2.6, false, "3", "2"},
        {2.6, true, "3", "C"},  // rounding points past the three choices
        {2.4, true, "C", "C"},
        {-0.2, true, "0", "0"},
    };
    for (const Case& c : cases) {
        auto p = real(c.value, 0, 5, 0, 0, 1);
        if (c.choices)
            p->addChoices({"A", "B", "C"});
        RoundingScope on(true);
        EXPECT_EQ(textOf(p.get()), c.on) << c.value;
        // Changed inside the scope on purpose: the destructor of on still restores the setting
        // from before the block.
        Parameter::setRoundBehaviour(false);
        EXPECT_EQ(textOf(p.get()), c.off) << c.value;
    }
    // With decimals the text has six places, whatever the parameter's own count of 3 says.
    EXPECT_EQ(textOf(real(0.5, 0, 1).get()), "0.500000");
}

TEST(Parameter, BoolFromNumberUsesTheTriggerThreshold)
{
    struct Case {
        double value;
        bool plain;
        bool trigger;
    };
    // A plain bool needs more than 0.5, so 0.5 itself is off; a trigger is on from 0.9999
    // inclusive.
    const Case cases[] = {
        {0.7, true, false}, {0.99995, true, true}, {0.5, false, false}, {0.9999, true, true}, {0.0, false, false},
    };
    for (const Case& c : cases) {
        for (bool trigger : {false, true}) {
            // Starting at the opposite state shows that setValue really wrote the result.
            Parameter p(nullptr, 0, "Gate", !(trigger ? c.trigger : c.plain), 2, true);
            p.setTrigger(trigger);
            p.setValue(c.value);
            EXPECT_EQ(boolOf(&p), trigger ? c.trigger : c.plain) << c.value << " trigger=" << trigger;
        }
    }
}

TEST(Parameter, CurvesMapPositionsToValuesAndBack)
{
    struct Case {
        int curve;
        double umin, umax, position, value;
    };
    // At position 0.5 the square curve gives 4 * 0.25 = 1 and the cube curves 8 * 0.125 = 1. Curve
    // 3 ignores the user range of 0 to 1 and runs over ten octaves from 20, so its middle is 20 *
    // 2^5 = 640. Curve 6 rounds to whole numbers: 63.5 becomes 64.
    const Case cases[] = {
        {0, 0, 1, 0.25, 0.25},
        {1, 0, 4, 0.5, 1.0},
        {2, 0, 8, 0.5, 1.0},
        {3, 0, 1, 0.0, 20.0},
        {3, 0, 1, 1.0, 20480.0},
        {3, 0, 1, 0.5, 640.0},
        {4, 0, 8, 0.5, 1.0},
        {5, -60, 0, 1.0, 0.0},
        {5, -60, 0, 0.0, -60.0},
        {6, 0, 127, 1.0, 127.0},
        {6, 0, 127, 0.5, 64.0},
        {6, 0, 127, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        auto p = real(c.value, c.umin, c.umax, c.curve);
        double out = -1;
        ASSERT_TRUE(p->denormalize(out, c.position));
        EXPECT_NEAR(out, c.value, 1e-9) << "curve " << c.curve << " at " << c.position;
        // Curve 6 is left out because rounding loses the position: 64 of 127 is about 0.504, not
        // 0.5.
        if (c.curve != 6) {
            EXPECT_NEAR(p->getNormalizedValue(), c.position, 1e-9) << "curve " << c.curve;
        }
    }
    // The way back is tried again on a range that lies below zero, this time through setValue
    // instead of the constructor.
    for (int curve = 0; curve <= 5; ++curve) {
        auto p = real(0, -60, 0, curve);
        double value = 0;
        ASSERT_TRUE(p->denormalize(value, 0.3));
        p->setValue(value);
        EXPECT_NEAR(p->getNormalizedValue(), 0.3, 1e-9) << "curve " << curve;
    }
}

TEST(Parameter, DegenerateRangesAndUnknownCurves)
{
    // Minimum and maximum are equal, so the division by their difference must not happen; the
    // position is 0.
    EXPECT_EQ(real(3, 3, 3, 0)->getNormalizedValue(), 0.0);
    EXPECT_EQ(real(3, 3, 3, 5)->getNormalizedValue(), 0.0);
    auto unknown = real(0.5, 0, 1, 7);
    double out = -1;
    // For a curve it does not know, denormalize reports failure and leaves the output alone.
    // copyFrom depends on that to keep the old value.
    EXPECT_FALSE(unknown->denormalize(out, 0.5));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(unknown->getNormalizedValue(), 0.0);
    unknown->copyFrom(real(0.9, 0, 1).get());
    EXPECT_EQ(realOf(unknown.get()), 0.5);

    for (int curve : {1, 2, 4}) {
        auto below = real(-0.5, 0, 4, curve);  // setters do not clamp
        // The root of a negative ratio would be NaN, and NaN compares false with everything, so
        // this also fails if the sign is not handled.
        EXPECT_LT(below->getNormalizedValue(), 0.0) << "curve " << curve;
    }

    Parameter integer(nullptr, 0, "Int", 15, 3, "", 10, 20, 6);
    EXPECT_DOUBLE_EQ(integer.getNormalizedValue(), 0.5);  // ints are linear whatever the curve
}

TEST(Parameter, ChoicePositions)
{
    Parameter one(nullptr, 0, "One", "only", 3, true);
    one.addChoices({"only"});
    EXPECT_EQ(one.getNormalizedValue(), 0.0);  // one choice: 0, not 0/0

    Parameter three(nullptr, 0, "Three", "b", 3, true);
    three.addChoices({"a", "b", "c"});
    EXPECT_DOUBLE_EQ(three.getNormalizedValue(), 0.5);
    EXPECT_EQ(intOf(&three), 1);
    // A text that is not in the list is refused and the current choice stays.
    three.setValue(std::string("zz"));
    EXPECT_EQ(three.getStringValue(), "b");
    // The value was set before the list existed and is not part of it. Its position is then 0, and
    // reading it as an int leaves the output untouched.
    Parameter stray(nullptr, 0, "Stray", "none", 3, true);
    stray.addChoices({"a", "b"});
    EXPECT_EQ(stray.getNormalizedValue(), 0.0);
    int untouched = 7;
    stray.getValue(untouched);
    EXPECT_EQ(untouched, 7);
}

TEST(Parameter, UserRangeKeepsTheRelativePosition)
{
    struct Case {
        bool max;
        double value, x;
        bool accepted;
        double after;
    };
    // The value moves only if the new limit would leave it outside. With maximum 0.4, the value
    // 0.5 at position 0.5 becomes 0.2, while 0.3 still fits and stays. With minimum 0.6, 0.5
    // becomes 0.6 + 0.5 * 0.4 = 0.8. A limit outside the hard range, or equal to the opposite one,
    // is refused.
    const Case cases[] = {
        {true, 0.5, 0.4, true, 0.2},
        {true, 0.3, 0.4, true, 0.3},
        {true, 0.5, 0.0, false, 0.5},  // equal to the minimum
        {true, 0.5, 1.5, false, 0.5},
        {false, 0.5, 0.6, true, 0.8},
        {false, 0.7, 0.6, true, 0.7},
        {false, 0.5, 1.0, false, 0.5},  // equal to the maximum
        {false, 0.5, -0.1, false, 0.5},
    };
    for (const Case& c : cases) {
        auto p = real(c.value, 0, 1);
        EXPECT_EQ(c.max ? p->setUserMax(c.x) : p->setUserMin(c.x), c.accepted) << c.x;
        EXPECT_NEAR(realOf(p.get()), c.after, 1e-12) << c.x;
        // A refused limit leaves the old one in place, here 1.0 or 0.0.
        EXPECT_EQ(c.max ? p->getUserMax() : p->getUserMin(), c.accepted ? c.x : (c.max ? 1.0 : 0.0));
    }
    auto p = real(0.5, 0, 1);
    ASSERT_TRUE(p->setUserMin(0.3));
    EXPECT_FALSE(p->setUserMax(0.2));  // below the user minimum

    RoundingScope rounding(true);
    Parameter integer(nullptr, 0, "Int", 2, 3, "", 0, 10, 0);
    EXPECT_TRUE(integer.setUserMin(4));
    EXPECT_EQ(intOf(&integer), 5);  // position 0.2 of 4..10 is 5.2
    Parameter flag(nullptr, 0, "Bool", true, 2, true);
    // For a bool the answer is false, yet the limit is stored.
    EXPECT_FALSE(flag.setUserMax(0.5));
    EXPECT_EQ(flag.getUserMax(), 0.5);
}

TEST(Parameter, HardRangeChangesPullTheUserRange)
{
    auto p = real(0.5, 0, 10);
    ASSERT_TRUE(p->setUserMax(8));
    // The user maximum of 8 no longer fits under the hard maximum, so it and its default are
    // pulled down to 6.
    p->setMax(6);
    EXPECT_EQ(p->getUserMax(), 6);
    EXPECT_EQ(p->getDefaultUserMax(), 6);
    p->setMax(12);  // the user maximum sat at the old maximum: it follows
    EXPECT_EQ(p->getUserMax(), 12);
    p->setMin(-2);  // likewise the user minimum
    EXPECT_EQ(p->getUserMin(), -2);
    // The user minimum sits at the old minimum again, so it moves up together with it.
    p->setMin(1);
    EXPECT_EQ(p->getUserMin(), 1);
    EXPECT_EQ(p->getDefaultUserMin(), 1);
}

TEST(Parameter, ChoiceListMaintainsRangeAndFlag)
{
    auto p = real(0, 0, 5, 0, 0, 1);
    p->addChoices({"A", "B", "C"});
    EXPECT_TRUE(p->isChoice());
    // The maximum follows the list as its last index: three choices give 2, two give 1.
    EXPECT_EQ(p->getMax(), 2);
    EXPECT_TRUE(p->removeChoice("B"));
    EXPECT_EQ(p->getMax(), 1);
    EXPECT_FALSE(p->removeChoiceAt(5));
    // There is no X to insert before, so the call is refused and the list stays as it is.
    EXPECT_FALSE(p->insertChoice("X", "Y"));
    EXPECT_TRUE(p->insertChoice("C", "B"));
    EXPECT_TRUE(p->insertChoice("", "D"));
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(p->getMax(), 3);
    p->setChoiceAt("Z", 3);
    // Index 4 is past the end of the four entries and is ignored; the list does not grow.
    p->setChoiceAt("never", 4);
    EXPECT_EQ(p->getChoices().back(), "Z");
    p->clearChoices();
    EXPECT_FALSE(p->isChoice());
    EXPECT_EQ(p->getMax(), 0);
    p->addChoices({});
    EXPECT_FALSE(p->isChoice());
}

TEST(Parameter, TextConversions)
{
    ParameterLog log;
    Parameter text(nullptr, 9, "T", "12abc", 4, true);
    // Reading as int takes the leading digits and drops the rest, while reading as double wants
    // the whole text to be a number.
    EXPECT_EQ(intOf(&text), 12);
    double d = 5;
    text.getValue(d);
    EXPECT_EQ(d, 5);  // not a number: untouched, logged
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Parameter(9)::getValue PStringToDouble error:12abc");
    text.setValue("false");
    EXPECT_FALSE(boolOf(&text));
    text.setValue("no");
    // As a bool, the text false is false but no is true; it is not read as a yes or no answer.
    EXPECT_TRUE(boolOf(&text));
    text.setValue(0.5);
    EXPECT_EQ(text.getStringValue(), "0.500000");

    Parameter flag(nullptr, 0, "B", false, 2, true);
    flag.setValue("yes");
    // Writing to a bool parameter is stricter than reading a text as one: yes does not turn it on.
    EXPECT_FALSE(boolOf(&flag));
    flag.setValue("true");
    EXPECT_TRUE(boolOf(&flag));

    auto r = real(0.25, 0, 1);
    r->setValue("abc");
    EXPECT_EQ(realOf(r.get()), 0.25);
    // A decimal comma is accepted like a point.
    r->setValue("0,75");
    EXPECT_DOUBLE_EQ(realOf(r.get()), 0.75);
    std::string saved;
    r->getValueString(saved);
    EXPECT_EQ(saved, "0.750000");

    Parameter choice(nullptr, 0, "C", "a", 3, true);
    choice.addChoices({"a", "b"});
    choice.setValue("c");
    EXPECT_EQ(choice.getStringValue(), "a");
    choice.setValue(false);
    EXPECT_EQ(choice.getStringValue(), "b");
    choice.setValue(-1.0);
    EXPECT_EQ(choice.getStringValue(), "b");
    // Indices 1 and 2 belong to the refused abc and the unknown choice c above. Another logged
    // failure placed between them would shift the numbers.
    EXPECT_EQ(log.lines().at(1).text, "Parameter::setValue.str PStringToDouble error");
    EXPECT_EQ(log.lines().at(2).text, "Parameter::setValue.str choice isn't there: c");
}

// In C++ a literal converts to bool more readily than to std::string, so without handling of its
// own a text would silently build or set a bool. The type and the texts below show that it does
// not.
TEST(Parameter, ATextLiteralBuildsAndSetsAStringParameter)
{
    Parameter file(nullptr, 1, "File", "a.wav", 4, true);
    EXPECT_EQ(file.getType(), Parameter::StringType);
    EXPECT_EQ(file.getDefaultText(), "a.wav");
    EXPECT_TRUE(file.isLockedForRandom());
    file.setValue("b.wav");
    EXPECT_EQ(file.getStringValue(), "b.wav");
}

TEST(Parameter, SteppingStopsAtTheEnds)
{
    struct Case {
        const char* what;
        // A maker and not a finished object, so each case steps a fresh parameter.
        std::function<std::unique_ptr<Parameter>()> make;
        bool up;
        int steps;
        bool changed;
        const char* text;
    };
    auto choice = [](const char* current) {
        return [current] {
            auto p = std::make_unique<Parameter>(nullptr, 0, "C", current, 3, true);
            p->addChoices({"A", "B", "C"});
            return p;
        };
    };
    auto realAt = [](double v) { return [v] { return real(v, 0, 1, 0, 3, 0.1); }; };
    auto intAt = [](int v) { return [v] { return std::make_unique<Parameter>(nullptr, 0, "I", v, 3, "", 0, 10, 0); }; };
    auto intUserMax = [](int v, double umax) {
        return [v, umax] {
            auto p = std::make_unique<Parameter>(nullptr, 0, "I", v, 3, "", 0, 10, 0);
            p->setUserMax(umax);
            return p;
        };
    };
    auto boolAt = [](bool v) { return [v] { return std::make_unique<Parameter>(nullptr, 0, "B", v, 2, true); }; };
    // Types differ at the ends. Reals and choices stop there: 0.95 plus two steps of 0.1 becomes
    // 1.0, and A plus five steps becomes C. An int refuses a step that would pass the limit and
    // stays: 9 + 2 is over 10, so 9 remains. The limit is the user range where that is narrower, a
    // value already above it is not pulled back, and a step count that would overflow an int is
    // refused too. The result tells whether the value changed.
    const Case cases[] = {
        {"real up", realAt(0.5), true, 2, true, "0.700000"},
        {"real up to max", realAt(0.95), true, 2, true, "1.0"},
        {"real at max", realAt(1.0), true, 1, false, "1.0"},
        {"real down to min", realAt(0.05), false, 1, true, "0.0"},
        {"real at min", realAt(0.0), false, 1, false, "0.0"},
        {"choice at last", choice("C"), true, 1, false, "C"},
        {"choice capped", choice("A"), true, 5, true, "C"},
        {"choice down", choice("B"), false, 1, true, "A"},
        {"choice at first", choice("A"), false, 1, false, "A"},
        {"bool up", boolAt(false), true, 1, true, "1"},
        {"bool already up", boolAt(true), true, 1, false, "1"},
        {"bool down", boolAt(true), false, 1, true, "0"},
        {"int past max", intAt(9), true, 2, false, "9"},
        {"int to max", intAt(9), true, 1, true, "10"},
        {"int at max", intAt(10), true, 1, false, "10"},
        {"int above max", intAt(12), true, 1, false, "12"},
        {"int past min", intAt(1), false, 2, false, "1"},
        {"int to min", intAt(2), false, 2, true, "0"},
        {"int at min", intAt(0), false, 3, false, "0"},
        {"int many steps", intAt(5), true, 2147483647, false, "5"},
        {"int past user max", intUserMax(7, 8), true, 2, false, "7"},
        {"int to user max", intUserMax(7, 8), true, 1, true, "8"},
    };
    for (const Case& c : cases) {
        auto p = c.make();
        EXPECT_EQ(c.up ? p->increment(c.steps) : p->decrement(c.steps), c.changed) << c.what;
        EXPECT_EQ(textOf(p.get()), c.text) << c.what;
    }
    Parameter plain(nullptr, 0, "T", "x", 4, true);
    EXPECT_FALSE(plain.increment(1));
}

TEST(Parameter, CopyFromTakesTheSourcePosition)
{
    Parameter choice(nullptr, 0, "C", "b", 3, true);
    choice.addChoices({"a", "b", "c"});
    Parameter on(nullptr, 1, "On", true, 2, true);
    Parameter off(nullptr, 2, "Off", false, 2, true);
    // The bool hands over position 1.0, and 1.0 * 3 is 3.
    choice.copyFrom(&on);
    EXPECT_EQ(choice.getStringValue(), "c");  // index 3 limited to the last
    choice.copyFrom(&off);
    EXPECT_EQ(choice.getStringValue(), "a");

    auto source = real(0.5, 0, 1);
    auto target = real(0, 100, 200);
    target->copyFrom(source.get());
    // Position 0.5 of the source is 150 on the range 100 to 200; the raw value is not copied.
    EXPECT_DOUBLE_EQ(realOf(target.get()), 150);
    // Copying a parameter onto itself is allowed and returns that parameter.
    EXPECT_EQ(target->copyFrom(target.get()), target.get());

    Parameter text(nullptr, 3, "T", "", 4, true);
    // A text has no position to take, so it receives the source's value as text.
    text.copyFrom(source.get());
    EXPECT_EQ(text.getStringValue(), "0.500000");
}

TEST(Parameter, PresetRecordsRoundTrip)
{
    auto p = real(0.25, 0, 1);
    p->setProperty("isMutableSaveable", "1");
    p->setSaveable(false);
    ASSERT_TRUE(p->setUserMax(0.5));
    p->setLockedForRandom(true);
    p->setMutationFactor(0.3);
    PresetValue record;
    p->storePresetValue(record, true);
    // A limit is marked as set only if it differs from the default, which lets the reader tell an
    // untouched minimum from a stored one.
    EXPECT_FALSE(record.userMinSet);
    EXPECT_TRUE(record.userMaxSet);
    EXPECT_EQ(record.userMax, 0.5);
    EXPECT_DOUBLE_EQ(record.realValue, 0.25);
    EXPECT_TRUE(record.lockedForRandom);
    EXPECT_FALSE(record.saveable);

    // The target starts with another value and a raised minimum, so each field checked below has
    // to come from the record or from the defaults.
    auto q = real(0.9, 0, 1);
    ASSERT_TRUE(q->setUserMin(0.2));
    q->applyPresetValue(record, true);
    EXPECT_EQ(q->getUserMin(), 0.0);  // no stored minimum: back to the default
    EXPECT_EQ(q->getUserMax(), 0.5);
    // The stored value arrives exactly and is not shifted by the range change made in the same
    // call.
    EXPECT_DOUBLE_EQ(realOf(q.get()), 0.25);
    EXPECT_EQ(q->getMutationFactor(), 0.3);

    std::string text;
    // This writes to the record and leaves the parameter alone; the parameter only supplies the
    // type by which the text is read.
    q->setValueToBasic(record, "0.75");
    q->formatPresetValue(record, text);
    EXPECT_EQ(text, "0.750000");
    q->setValueToBasic(record, "junk");
    // A text that is not a number leaves the stored value alone.
    EXPECT_DOUBLE_EQ(record.realValue, 0.75);
    Parameter flag(nullptr, 0, "B", false, 2, true);
    record.boolValue = true;
    flag.setValueToBasic(record, "yes");
    // The field was true before, so an unknown word that cleared it would show here.
    EXPECT_TRUE(record.boolValue);
    flag.setValueToBasic(record, "0");
    EXPECT_FALSE(record.boolValue);
}

TEST(Parameter, AttributesCopyReplacesChoicesAndProperties)
{
    auto source = real(0.4, -1, 1);
    source->addChoices({"x", "y", "z"});
    source->setProperty("isFilename", "1");
    int dummy = 0;
    source->setAttachedObject("AudioDataProvider", &dummy);
    auto target = real(0, 0, 5, 0, 0, 1);
    target->addChoices({"a"});
    target->setProperty("old", "1");
    target->copyAttributesFrom(source.get(), true);
    // The list is replaced, not appended to: the target's own entry is gone, and so is its old
    // property below.
    EXPECT_EQ(target->getChoices(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_FALSE(target->hasProperty("old"));
    EXPECT_TRUE(target->hasProperty("isFilename"));
    // The attached object is shared: the target holds the same pointer, and the object stays with
    // the test.
    EXPECT_EQ(target->getAttachedObject("AudioDataProvider"), &dummy);
    EXPECT_EQ(target->getMin(), -1);
    EXPECT_DOUBLE_EQ(realOf(target.get()), 0.4);
    EXPECT_TRUE(target->equals(target.get()));
}

// One thread rewrites the text while another reads it. The two texts differ in both length and
// letter, so a read that mixed them would equal neither.
TEST(Parameter, TextReadersNeverSeeATornValue)
{
    Parameter text(nullptr, 0, "Log", "", 5, true);
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            text.setValue(i % 2 ? a : b);
        done = true;
    });
    int bad = 0;
    while (!done) {
        std::string seen = text.getStringValue();
        if (!seen.empty() && seen != a && seen != b)
            ++bad;
    }
    // Joined before the text parameter, which the writer still uses, goes out of scope.
    writer.join();
    EXPECT_EQ(bad, 0);
}

} // namespace

// A held value stays through every setter, each refusal told to the hold;
// with the hold gone the setters work again.
TEST(Parameter, AHeldValueStaysThroughEverySetterAndTellsTheHold)
{
    // Records the id of each parameter whose change was refused, in the order of the calls.
    struct Counting : ValueHold {
        void valueRefused(Parameter& p) noexcept override { refused.push_back(p.getId()); }
        std::vector<int> refused;
    };
    auto source = real(0.25, 0, 1);
    PresetValue record;
    source->storePresetValue(record, true);
    // Each entry would change a real parameter away from 0.5, which the last check of the loop
    // needs: the copy, preset and attribute entries bring 0.25, and the others lead to a value
    // above or below 0.5.
    const std::pair<const char*, std::function<void(Parameter&)>> setters[] = {
        {"int", [](Parameter& p) { p.setValue(1); }},
        {"text", [](Parameter& p) { p.setValue(std::string("0.75")); }},
        {"bool", [](Parameter& p) { p.setValue(true); }},
        {"float", [](Parameter& p) { p.setValue(0.75f); }},
        {"double", [](Parameter& p) { p.setValue(0.75); }},
        {"step up", [](Parameter& p) { p.setValueStepUp(0.75, 1); }},
        {"step down", [](Parameter& p) { p.setValueStepDown(0.0, 1); }},
        {"increment", [](Parameter& p) { p.increment(1); }},
        {"decrement", [](Parameter& p) { p.decrement(1); }},
        {"copy", [&](Parameter& p) { p.copyFrom(source.get()); }},
        {"preset", [&](Parameter& p) { p.applyPresetValue(record, true); }},
        {"attributes", [&](Parameter& p) { p.copyAttributesFrom(source.get(), true); }},
    };
    for (const auto& [what, set] : setters) {
        SCOPED_TRACE(what);
        auto held = real(0.5, 0, 1);
        Parameter text(nullptr, 7, "Text", "0.5", 0, true);
        Counting hold;
        // Both parameters report to the same hold, first id 0 and then id 7.
        for (Parameter* p : {held.get(), &text}) {
            p->holdValue(&hold);
            set(*p);
        }
        double value = 0;
        held->getValue(value);
        EXPECT_EQ(value, 0.5);
        EXPECT_EQ(text.getStringValue(), "0.5");
        // One entry for each call: a setter that works through others, such as the preset one,
        // must not report twice. The text parameter reports even for increment, although a text
        // cannot be stepped.
        EXPECT_EQ(hold.refused, (std::vector<int>{0, 7}));
        // Passing null releases the value. The same setter then has to work, which shows that the
        // hold was what stopped it.
        held->holdValue(nullptr);
        set(*held);
        held->getValue(value);
        EXPECT_NE(value, 0.5);
    }
}
