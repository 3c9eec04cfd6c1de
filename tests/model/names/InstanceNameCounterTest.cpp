/*
 * Checks the numbering of instances per type id and the text built from a default name and a
 * number. Taking a number returns the current count for the id and then raises it, so the count
 * equals the next number to be given. The name builder is static and shares no state with the
 * counters.
 */
#include "model/names/InstanceNameCounter.h"

#include <gtest/gtest.h>

#include <string>

using tarvik::InstanceNameCounter;

TEST(InstanceNameCounter, NumbersPerTypeIdFromZero)
{
    InstanceNameCounter counter;
    EXPECT_EQ(counter.count("com.tarvik.Gate"), 0);
    // Reading the count above reserved nothing, so the first take still gets 0.
    EXPECT_EQ(counter.take("com.tarvik.Gate"), 0);
    EXPECT_EQ(counter.take("com.tarvik.Gate"), 1);
    // Two ids of one class count apart; the name comes from the class.
    EXPECT_EQ(counter.take("com.tarvik.DelayLine"), 0);
    // Ids are compared whole: one that merely extends another starts its own series.
    EXPECT_EQ(counter.take("com.tarvik.DelayLine2"), 0);
    EXPECT_EQ(counter.take("com.tarvik.Gate"), 2);
    EXPECT_EQ(counter.count("com.tarvik.Gate"), 3);
    EXPECT_EQ(counter.count("com.tarvik.DelayLine2"), 1);

    counter.clear();
    EXPECT_EQ(counter.count("com.tarvik.Gate"), 0);
    EXPECT_EQ(counter.take("com.tarvik.Gate"), 0);
    EXPECT_EQ(counter.take("com.tarvik.DelayLine2"), 0);
}

TEST(InstanceNameCounter, NamesAreCutTo126Bytes)
{
    // 124 bytes leave room for exactly "_" and one digit within the 126.
    const std::string long124(124, 'x');
    const struct {
        std::string defaultName;
        int number;
        std::string expected;
    } cases[] = {
        {"Gate", 0, "Gate_0"},
        {"Delay Line", 1, "Delay Line_1"},
        {"", 7, "_7"},
        {long124, 5, long124 + "_5"},         // exactly 126 bytes: kept whole
        {long124, 12, long124 + "_1"},        // 127 bytes: the last digit goes
        {std::string(200, 'y'), 3, std::string(126, 'y')},
    };
    for (const auto& c : cases) {
        const std::string name = InstanceNameCounter::instanceName(c.defaultName, c.number);
        EXPECT_EQ(name, c.expected) << c.defaultName.size() << " bytes, number " << c.number;
        EXPECT_LE(name.size(), InstanceNameCounter::kMaxNameBytes);
    }
}
