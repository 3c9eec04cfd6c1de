#include "widgets/midigraph/MIDIGraphMaths.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik::midi_graph_maths_test {

using M = MIDIGraphMaths;

std::map<int, int> applied(const std::vector<std::pair<int, int>>& settings)
{
    std::map<int, int> last;
    for (const auto& [point, value] : settings)
        last[point] = value;
    return last;
}

// The default canvas (188 x 208, margin 42): the identity map runs from the
// bottom left to the top right; columns and heights map back to the points
// and values they show, clamped to the curve area; a canvas reported
// smaller than the minimum keeps the minimum's geometry.
TEST(MIDIGraphMaths, GeometryMapsPointsAndValuesBothWays)
{
    const M::Plot plot = M::plotFor(188, 208, 42);
    EXPECT_EQ(plot.width, 116);
    EXPECT_EQ(plot.height, 128);
    EXPECT_EQ(plot.bottom, 148);
    EXPECT_FLOAT_EQ(M::pointY(0.0, plot), 148.0f);
    EXPECT_FLOAT_EQ(M::pointY(1.0, plot), 20.0f);
    EXPECT_FLOAT_EQ(M::valueY(127, 0, 127, plot), 20.0f);
    EXPECT_EQ(M::pointX(0, plot), 42);

    const struct {
        int x, column;
    } columns[] = {{42, 0}, {41, -1}, {43, 1}, {157, 126}, {158, -1}};
    for (const auto& c : columns)
        EXPECT_EQ(M::columnAt(c.x, plot), c.column) << c.x;

    const struct {
        int y, value;
    } values[] = {{20, 127}, {0, 127}, {148, 0}, {400, 0}, {84, 63}, {83, 64}};
    for (const auto& v : values)
        EXPECT_EQ(M::valueAt(v.y, 0, 127, plot), v.value) << v.y;

    const M::Plot tiny = M::plotFor(1, 1, 42);
    EXPECT_EQ(tiny.height, 128);
    EXPECT_EQ(tiny.width, 116);
    const M::Plot big = M::plotFor(400, 380, 42);
    EXPECT_EQ(big.height, 300);
    EXPECT_EQ(big.bottom, 320);
    EXPECT_EQ(M::columnAt(42 + 327, big), 127);
    EXPECT_EQ(M::columnAt(42 + 328, big), -1);
}

// A quick stroke from point 10 (value 0) to 20 (value 100) fills 11..19
// with step 10; the other way round the same; neighbours and a first step
// fill nothing.
TEST(MIDIGraphMaths, StrokeFillsSkippedPointsWithAWholeStep)
{
    auto right = applied(M::strokeFill(10, 0, 20, 100));
    ASSERT_EQ(right.size(), 9u);
    for (int i = 11; i < 20; ++i)
        EXPECT_EQ(right[i], (i - 10) * 10) << i;
    auto left = applied(M::strokeFill(20, 100, 10, 0));
    ASSERT_EQ(left.size(), 9u);
    EXPECT_EQ(left[11], 10);
    EXPECT_EQ(left[19], 90);
    EXPECT_EQ(applied(M::strokeFill(10, 5, 13, 12)), (std::map<int, int>{{11, 7}, {12, 9}}));
    EXPECT_TRUE(M::strokeFill(10, 0, 11, 100).empty());
    EXPECT_TRUE(M::strokeFill(10, 0, 9, 100).empty());
    EXPECT_TRUE(M::strokeFill(-1, -1, 40, 100).empty());
}

// Ramps: the lower point takes the start value whatever the order, the
// ends are exact, the functions keep their shape, equal values give a
// flat range and a single point ends with the end value.
TEST(MIDIGraphMaths, RampsFillTheRangeBetweenTheirEnds)
{
    auto swapped = applied(M::ramp(100, 10, 20, 90, M::Ramp::Linear));
    EXPECT_EQ(swapped[20], 10);
    EXPECT_EQ(swapped[100], 90);
    EXPECT_EQ(swapped[60], 50);
    EXPECT_EQ(swapped.size(), 81u);

    const struct {
        M::Ramp function;
        int at10, at50, at90;
    } shapes[] = {{M::Ramp::Linear, 12, 63, 114},      // 127 t
                  {M::Ramp::Exponential, 1, 11, 78},  // 127^t
                  {M::Ramp::Log10, 84, 114, 125}};    // 127/3 log10(1000 t)
    for (const auto& s : shapes) {
        auto r = applied(M::ramp(0, 0, 100, 127, s.function));
        SCOPED_TRACE(static_cast<int>(s.function));
        EXPECT_EQ(r[0], 0);
        EXPECT_EQ(r[100], 127);
        EXPECT_EQ(r[10], s.at10);
        EXPECT_EQ(r[50], s.at50);
        EXPECT_EQ(r[90], s.at90);
        for (int i = 1; i <= 100; ++i)
            EXPECT_GE(r[i], r[i - 1]) << i;
        auto down = applied(M::ramp(0, 127, 100, 0, s.function));
        EXPECT_EQ(down[0], 127);
        EXPECT_EQ(down[100], 0);
        for (int i = 1; i <= 100; ++i)
            EXPECT_LE(down[i], down[i - 1]) << i;
        auto flat = applied(M::ramp(5, 64, 50, 64, s.function));
        for (int i = 5; i <= 50; ++i)
            EXPECT_EQ(flat[i], 64) << i;
    }

    const auto single = M::ramp(7, 3, 7, 99, M::Ramp::Log10);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(applied(single), (std::map<int, int>{{7, 99}}));
}

TEST(MIDIGraphMaths, StatusTextIsCutToThirtyCharacters)
{
    EXPECT_EQ(M::statusText("Point", 40, "40"), "Point 40: 40");
    EXPECT_EQ(M::statusText("Point", 127, "a long value text that goes on"), "Point 127: a long value text t");
    const std::string cut = M::statusText("Pünkt", 5, std::string(40, 'x'));
    EXPECT_EQ(cut, "Pünkt 5: " + std::string(21, 'x'));
}

} // namespace tarvik::midi_graph_maths_test
