/*
 * Checks the arithmetic behind two pads without opening a widget. XYPadGeometry converts between
 * values from 0 to 1 and pixels on a 250 pixel square, in both directions; MultiValueScale puts
 * several values with their own ranges on one common axis. Positions outside the drawn area are
 * clamped to its ends.
 */
#include "widgets/param/pads/MultiValueScale.h"
#include "widgets/param/pads/XYPadGeometry.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace pad_arithmetic_test {

TEST(XYPadGeometry, PixelsAndValues)
{
    EXPECT_EQ(XYPadGeometry::pixelX(0.5), 125);
    // The flag turns the y axis round: 0.3 * 250 = 75 from the top, or (1 - 0.3) * 250 = 175 when
    // it is set.
    EXPECT_EQ(XYPadGeometry::pixelY(0.3, false), 75);
    EXPECT_EQ(XYPadGeometry::pixelY(0.3, true), 175);
    EXPECT_EQ(XYPadGeometry::pixelX(7), 250);
    EXPECT_EQ(XYPadGeometry::pixelX(-1), 0);
    EXPECT_NEAR(XYPadGeometry::valueX(50), 0.2, 1e-7);
    EXPECT_NEAR(XYPadGeometry::valueY(200, true), 0.2, 1e-7);
    EXPECT_NEAR(XYPadGeometry::valueY(200, false), 0.8, 1e-7);
    EXPECT_EQ(XYPadGeometry::valueX(999), XYPadGeometry::valueX(250));
    EXPECT_EQ(XYPadGeometry::statusText(0.2, 0.8), " X: 0.200 Y: 0.800");
    // The far edge still counts as a hit: 10 + 8 = 18 is on the cursor, 19 is not.
    EXPECT_TRUE(XYPadGeometry::onCursor(10, 10, 8, 12, 18, 22));
    EXPECT_FALSE(XYPadGeometry::onCursor(10, 10, 8, 12, 19, 22));
}

TEST(MultiValueScale, RangeLinesAndPointer)
{
    const MultiValueScale plain = MultiValueScale::of({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(plain.scaleTexts(300, 10).front().second, "0.00 _");
    EXPECT_EQ(plain.scaleTexts(300, 10).back().second, "1.00");
    EXPECT_EQ(plain.yOf(0, 300), 300);
    EXPECT_EQ(plain.yOf(1, 300), 0);
    EXPECT_EQ(plain.valueAt(-20, 300), 1.0);
    EXPECT_EQ(plain.valueAt(400, 300), 0.0);

    // The axis runs from the smallest minimum to the largest maximum, here -1 to 2.
    const MultiValueScale wide = MultiValueScale::of({0, -1, 0}, {1, 2, 1});
    EXPECT_EQ(wide.minimum, -1);
    EXPECT_EQ(wide.maximum, 2);
    const MultiValueScale negative = MultiValueScale::of({-5, -3}, {-1, -2});
    EXPECT_EQ(negative.minimum, -5);
    EXPECT_EQ(negative.maximum, -1);
    const MultiValueScale point = MultiValueScale::of({0.5}, {0.5});
    EXPECT_EQ(point.yOf(0.5, 300), 300) << "no division by an empty range";
    EXPECT_EQ(point.valueAt(100, 300), 0.5);

    const struct {
        int x;
        int index;
    } cases[] = {{20, -1}, {21, 0}, {59, 0}, {60, 1}, {79, 1}, {80, 2}, {99, 2}, {100, -1}};
    // Index 0 spans 21 to 59, the others 20 pixels each, so 100 is past the third.
    for (const auto& c : cases)
        EXPECT_EQ(MultiValueScale::indexAt(c.x, 3), c.index) << c.x;
}

} // namespace pad_arithmetic_test
} // namespace tarvik
