#include "editor/palette/Drawer.h"

#include <gtest/gtest.h>

namespace {

// A window smaller than the drawer's content needs cuts the content off; it
// never squeezes it below its minimum, nor to a negative height.
TEST(DrawerHeight, StaysAtTheContentsMinimumInASmallWindow)
{
    struct Case {
        int requested, client, minimum, expected;
    } cases[] = {
        {460, 700, 360, 460}, // fits: as asked
        {460, 440, 360, 400}, // does not fit: 40 less than the window
        {460, 300, 360, 360}, // smaller than the content needs
        {460, 1, 0, 0},       // a window of one pixel, content without a minimum
        {460, -28, 360, 360},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drawer::heightFor(c.requested, c.client, c.minimum), c.expected)
            << c.requested << " in " << c.client << " at least " << c.minimum;
}

} // namespace
