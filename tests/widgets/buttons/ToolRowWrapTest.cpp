/*
 * Checks the placing of items of mixed sizes in rows, left to right, with a new line when the next
 * item would pass the given width. Each placed item carries the height of its whole line, and the
 * total size comes back through the last argument.
 */
#include "widgets/buttons/ToolRowWrap.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

TEST(ToolRowWrap, ItemsBreakIntoLinesNoWiderThanTheWidthEachAsHighAsItsHighestItem)
{
    const std::vector<ToolRowWrap::Size> items = {{100, 20}, {60, 26}, {50, 20}, {4, 4}, {150, 30}};
    ToolRowWrap::Size total;
    std::vector<ToolRowWrap::Place> at = ToolRowWrap::place(items, 1000, total);
    EXPECT_EQ(total.width, 364);
    EXPECT_EQ(total.height, 30) << "all in one line";
    EXPECT_EQ(at[4].x, 214);
    EXPECT_EQ(at[0].lineHeight, 30);

    at = ToolRowWrap::place(items, 214, total);
    // 100 + 60 + 50 + 4 = 214 fits exactly; 150 starts a second line.
    EXPECT_EQ(at[3].x, 210);
    EXPECT_EQ(at[3].y, 0);
    EXPECT_EQ(at[4].x, 0);
    EXPECT_EQ(at[4].y, 26);
    EXPECT_EQ(at[0].lineHeight, 26);
    EXPECT_EQ(at[4].lineHeight, 30);
    EXPECT_EQ(total.width, 214);
    EXPECT_EQ(total.height, 56);

    // Narrower than an item: that item alone on its line, nothing lost.
    at = ToolRowWrap::place(items, 80, total);
    // The 60 wide item cannot join the 100 wide one, and 60 + 50 exceeds 80, so lines start at 0,
    // 20, 46 and 66. The total height is 66 + 30 = 96, and the total width is that of the widest
    // line, even beyond 80.
    EXPECT_EQ(at[1].y, 20);
    EXPECT_EQ(at[2].y, 46);
    EXPECT_EQ(at[3].y, 46) << "a small spacer still fits beside the item";
    EXPECT_EQ(at[4].y, 66);
    EXPECT_EQ(total.width, 150);
    EXPECT_EQ(total.height, 96);

    // The total still holds 150 x 96 here, so an empty list must overwrite it.
    ToolRowWrap::place({}, 80, total);
    EXPECT_EQ(total.width, 0);
    EXPECT_EQ(total.height, 0);
}

} // namespace
} // namespace tarvik::test
