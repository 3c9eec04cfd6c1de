/*
 * Converts between quarter notes and "bar.beat.tick" texts under a time signature, in both
 * directions. Bars and beats count from 1 and ticks from 0, with 120 ticks to a quarter note.
 * Refused input must leave the record as it was, so the tests load a known position first and
 * compare afterwards. Oversized positions are cut to kMaxQuarterNotes, while negative and
 * non-numeric ones are refused.
 */
#include "model/sync/MusicalPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using tarvik::MusicalPosition;

namespace {

// Writes the fields directly and derives nothing from them, which also lets a test set up a
// denominator of 0.
MusicalPosition inSignature(int num, int den)
{
    MusicalPosition p;
    p.numerator = num;
    p.denominator = den;
    return p;
}

} // namespace

TEST(MusicalPosition, ReadsTextsInTheSignature)
{
    struct Case {
        int num, den;
        const char* text;
        bool ok;
        double position, barStart;
        const char* shown;
    };
    // In 4/4, "2.03.060" is 4 quarters for one full bar, 2 for two beats and 60/120 for the ticks:
    // 6.5. In 6/8 a bar has 3 quarters and a beat half of one, so "2.04.030" is 3 + 1.5 + 0.25 =
    // 4.75.
    const Case cases[] = {
        {4, 4, "1.01.000", true, 0.0, 0.0, "1.01.000"},
        {4, 4, "2.03.060", true, 6.5, 4.0, "2.03.060"},
        {4, 4, "2.1.0", true, 4.0, 4.0, "2.01.000"},
        {4, 4, " 3.02.090", true, 9.75, 8.0, "3.02.090"},
        {6, 8, "2.04.030", true, 4.75, 3.0, "2.04.030"},
        {6, 8, "1.01.059", true, 59 / 120.0, 0.0, "1.01.059"},
        {4, 4, "1.05.000", false, 0, 0, ""},   // beat above the numerator
        {4, 4, "3.05.000", false, 0, 0, ""},
        {4, 4, "1.01.120", false, 0, 0, ""},   // tick above 119
        {6, 8, "1.01.060", false, 0, 0, ""},   // an eighth has 60 ticks
        {4, 4, "3.2", false, 0, 0, ""},        // no second point
        {4, 4, "", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        MusicalPosition p = inSignature(c.num, c.den);
        // A position other than the default 0, so a refused text that cleared the record would be
        // noticed.
        p.fromQuarterNotes(100.0);
        const MusicalPosition before = p;
        ASSERT_EQ(p.fromString(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(p.position, c.position) << c.text;
            EXPECT_DOUBLE_EQ(p.barStart, c.barStart) << c.text;
            EXPECT_STREQ(p.text, c.shown);
        } else {
            EXPECT_EQ(p.position, before.position) << c.text;
            EXPECT_STREQ(p.text, before.text) << c.text;
        }
    }
    MusicalPosition p;
    EXPECT_FALSE(p.fromString(nullptr));
}

TEST(MusicalPosition, WritesPositionsInTheSignature)
{
    struct Case {
        int num, den;
        double x;
        int bar, beat, tick;
        const char* text;
    };
    // 6.5 quarters in 6/8 are two bars of 3 and half a quarter, which is one whole eighth: bar 3,
    // beat 2, tick 0. In 3/4 the same rest is 60 ticks into beat 1.
    const Case cases[] = {
        {4, 4, 0.0, 1, 1, 0, "1.01.000"},
        {4, 4, 512.0, 129, 1, 0, "129.01.000"},
        {4, 4, 6.5, 2, 3, 60, "2.03.060"},
        {3, 4, 6.5, 3, 1, 60, "3.01.060"},
        {6, 8, 6.5, 3, 2, 0, "3.02.000"},
        {6, 8, 6.25, 3, 1, 30, "3.01.030"},
    };
    for (const Case& c : cases) {
        MusicalPosition p = inSignature(c.num, c.den);
        p.fromQuarterNotes(c.x);
        EXPECT_EQ(p.bar, c.bar) << c.x;
        EXPECT_EQ(p.beat, c.beat) << c.x;
        EXPECT_EQ(p.tick, c.tick) << c.x;
        EXPECT_STREQ(p.text, c.text);
        EXPECT_EQ(p.position, c.x);
    }
    MusicalPosition p = inSignature(4, 4);
    p.setPPQ(6.5);
    p.setPPQ(-1.0);  // negative positions never move a record
    EXPECT_EQ(p.position, 6.5);
    // Changing the signature keeps the position of 6.5 and writes the text anew for 6/8.
    p.setSignature(6, 8);
    EXPECT_STREQ(p.text, "3.02.000");
}

TEST(MusicalPosition, RefusesTextsOutsideTheRange)
{
    // Numbers at and past the 32-bit limits, and bars, beats and ticks below their lowest value.
    // None may wrap round into a valid position.
    const char* const texts[] = {
        "-2147483648.1.0", "2147483647.1.0", "99999999999.1.0", "0.1.0", "-1.1.0",
        "1.0.000", "1.-1.000", "1.01.-1", "1.2147483648.0", "1.1.99999999999",
    };
    for (const char* text : texts) {
        MusicalPosition p = inSignature(4, 4);
        p.fromQuarterNotes(6.5);
        EXPECT_FALSE(p.fromString(text)) << text;
        EXPECT_EQ(p.position, 6.5) << text;
        EXPECT_STREQ(p.text, "2.03.060") << text;
    }
    // The last bar that fits is still a position.
    MusicalPosition last = inSignature(4, 4);
    const int32_t lastBar = static_cast<int32_t>(MusicalPosition::kMaxQuarterNotes / 4.0);
    EXPECT_TRUE(last.fromString(std::to_string(lastBar) + ".1.0"));
    // Bars count from 1, so bar lastBar + 2 starts at (lastBar + 1) * 4 quarters, which is past
    // the limit.
    EXPECT_FALSE(last.fromString(std::to_string(lastBar + 2) + ".1.0"));
    // No signature that would divide bars by zero.
    MusicalPosition broken = inSignature(4, 0);
    EXPECT_FALSE(broken.fromString("1.1.0"));
    EXPECT_FALSE(broken.fromQuarterNotes(1.0));
}

TEST(MusicalPosition, QuarterNotesAreFiniteAndBounded)
{
    // NaN fails every ordinary comparison, so a plain test for x < 0 would let it through. The
    // last value is negative by the smallest of margins and is refused too.
    for (double x : {HUGE_VAL, -HUGE_VAL, std::nan(""), -1.0, -1e-300}) {
        MusicalPosition p = inSignature(4, 4);
        p.fromQuarterNotes(6.5);
        EXPECT_FALSE(p.fromQuarterNotes(x)) << x;
        EXPECT_EQ(p.position, 6.5) << x;
        p.setPPQ(x);
        EXPECT_EQ(p.position, 6.5) << x;
    }
    for (double x : {1.2e290, 3e38, MusicalPosition::kMaxQuarterNotes}) {
        // A 3/32 bar is only 0.375 quarters long, so the bar number at the limit gets large; the
        // text must still read back to the same bar.
        MusicalPosition p = inSignature(3, 32);
        EXPECT_TRUE(p.fromQuarterNotes(x)) << x;
        EXPECT_EQ(p.position, MusicalPosition::kMaxQuarterNotes) << x;
        EXPECT_GT(p.bar, 1);
        EXPECT_GE(p.beat, 1);
        EXPECT_LE(p.beat, 3);
        EXPECT_LE(p.barStart, p.position);
        MusicalPosition back = inSignature(3, 32);
        ASSERT_TRUE(back.fromString(p.text)) << p.text;
        EXPECT_EQ(back.bar, p.bar);
    }
}
