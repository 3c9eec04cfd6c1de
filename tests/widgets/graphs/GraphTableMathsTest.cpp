/*
 * Checks the calculations behind a graph table: its clipboard text in both directions, the ramps
 * between two indices, and the reading of a typed length.
 */
#include "widgets/graphs/GraphTableMaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

TEST(GraphTableMaths, ClipboardTextRoundTrips)
{
    // Whole numbers are written with one decimal and others with six, and the last value also ends
    // in a semicolon.
    EXPECT_EQ(GraphTableMaths::tableToText({0, 0.5, -1, 0.25}), "0.0;0.500000;-1.0;0.250000;");
    auto values = GraphTableMaths::textToTable("0.0;0.500000;-1.0;0.250000;", 4);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1], 0.5);
    EXPECT_EQ(values[2], -1.0);

    // An empty piece keeps its place without a value, so 0.3 stays at index 2. The result is not
    // padded to 8 points.
    values = GraphTableMaths::textToTable("0.1;;0.3", 8);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0.1);
    EXPECT_FALSE(values[1].has_value());
    EXPECT_EQ(values[2], 0.3);

    // More pieces than points, words and trailing text are not numbers.
    values = GraphTableMaths::textToTable("1;x;0.2abc;0,5;nan", 4);
    // "0,5" reads as 0.5, a comma counting as the decimal point, and "nan" is the fifth piece, cut
    // off by the limit of 4.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_FALSE(values[1].has_value());
    EXPECT_FALSE(values[2].has_value());
    EXPECT_EQ(values[3], 0.5);
}

TEST(GraphTableMaths, RampsOfGraphSettings)
{
    auto log = GraphTableMaths::ramp(0, 2000, -1, 1, GraphTableMaths::Ramp::Log10, 4096);
    ASSERT_EQ(log.size(), 2001u);
    EXPECT_EQ(log[20].first, 20);
    // A hundredth of the way along, the curve has already climbed a third of its height: -1 + 2/3.
    EXPECT_NEAR(log[20].second, -1.0 / 3, 1e-12);
    EXPECT_EQ(log.back(), std::make_pair(2000, 1.0));

    // Reversed indices: the start value still goes to the lower index.
    auto linear = GraphTableMaths::ramp(4, 0, 0.0, 1.0, GraphTableMaths::Ramp::Linear, 8);
    std::vector<std::pair<int, double>> expected{{0, 0.0}, {1, 0.25}, {2, 0.5}, {3, 0.75}, {4, 1.0}};
    EXPECT_EQ(linear, expected);

    auto expo = GraphTableMaths::ramp(0, 4, 1.0, -1.0, GraphTableMaths::Ramp::Exponential, 512);
    ASSERT_EQ(expo.size(), 5u);
    // Halfway, 1024^0.5 = 32 and 32 / 512 = 0.0625, so the value is still 0.9375.
    EXPECT_NEAR(expo[2].second, 1.0 - std::pow(1024.0, 0.5) / 512, 1e-6);
    // A flat ramp keeps the points between.
    EXPECT_EQ(GraphTableMaths::ramp(0, 9, 0.2, 0.2, GraphTableMaths::Ramp::Log10, 16).size(), 2u);
    // Index 16 lies past the last of 16 points, and the whole ramp is dropped, not shortened.
    EXPECT_TRUE(GraphTableMaths::ramp(0, 16, 0, 1, GraphTableMaths::Ramp::Linear, 16).empty());
}

TEST(GraphTableMaths, LengthTextMustBeAWholeNumberInRange)
{
    struct Case {
        const char* text;
        std::optional<long> expected;
    } cases[] = {{"0", std::nullopt},   {"5000", std::nullopt}, {"12x", std::nullopt}, {"", std::nullopt},
                 {"4096", 4096},        {"  12", 12},           {"1", 1},              {"12 ", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& k : cases)
        EXPECT_EQ(GraphTableMaths::readWholeNumber(k.text, 1, 4096), k.expected) << k.text;
}

} // namespace
} // namespace tarvik
