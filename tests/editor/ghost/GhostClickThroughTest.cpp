#include "editor/ghost/GhostClickThrough.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(GhostClickThrough, PicksVisibleOtherWindowsUnderThePoint)
{
    using C = GhostClickThrough::Candidate;
    const std::vector<C> windows{
        {wxRect(0, 0, 800, 600), true, true},     // the main window itself
        {wxRect(100, 100, 200, 100), false, false},  // hidden
        {wxRect(100, 100, 200, 100), true, false},
        {wxRect(250, 150, 100, 100), true, false},
    };
    struct Case {
        wxPoint point;
        bool all;
        std::vector<size_t> expected;
    } cases[] = {
        {{50, 50}, false, {}},          // only the main window there
        {{150, 120}, false, {2}},
        {{280, 180}, false, {2}},       // the first one listed only
        {{280, 180}, true, {2, 3}},     // with Ctrl, every one
        {{300, 200}, true, {2, 3}},     // right and bottom edges count
        {{100, 100}, false, {2}},       // left and top edges count
        {{301, 201}, true, {3}},
        {{351, 251}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << (c.all ? " all" : ""));
        EXPECT_EQ(GhostClickThrough::pick(windows, c.point, c.all), c.expected);
    }
}

} // namespace
} // namespace tarvik
