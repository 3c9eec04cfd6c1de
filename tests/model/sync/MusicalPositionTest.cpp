#include "model/sync/MusicalPosition.h"

#include <gtest/gtest.h>

#include <string>

using tarvik::MusicalPosition;

namespace {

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
    p.setSignature(6, 8);
    EXPECT_STREQ(p.text, "3.02.000");
}
