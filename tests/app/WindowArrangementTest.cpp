#include "app/mainwindow/WindowArrangement.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using WindowArrangement::Point;
using WindowArrangement::Rect;

std::vector<std::pair<int, int>> corners(const std::vector<Point>& points)
{
    std::vector<std::pair<int, int>> out;
    for (const Point& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(WindowArrangementTest, TilingRunsRowsAndWrapsBelowTheRowsFirstWindow)
{
    using V = std::vector<std::pair<int, int>>;
    const Rect screen{0, 0, 1440, 900};
    // The third window ends beyond the screen's right edge; the fourth
    // starts a row below the first.
    EXPECT_EQ(corners(WindowArrangement::tile(screen, {{0, 0, 600, 300}, {0, 0, 600, 200}, {0, 0, 600, 300},
                                                       {0, 0, 600, 300}})),
              (V{{0, 0}, {600, 0}, {1200, 0}, {0, 300}}));
    // A window that ends exactly at the edge starts the tiling over.
    EXPECT_EQ(corners(WindowArrangement::tile(screen, {{0, 0, 720, 300}, {0, 0, 720, 300}, {0, 0, 100, 100}})),
              (V{{0, 0}, {720, 0}, {0, 0}}));
    // A row whose first window reaches the bottom starts over too.
    EXPECT_EQ(corners(WindowArrangement::tile(screen, {{0, 0, 1000, 900}, {0, 0, 1000, 100}, {0, 0, 10, 10}})),
              (V{{0, 0}, {1000, 0}, {0, 0}}));
    // On a screen right of the first, rows start at its own left edge.
    EXPECT_EQ(corners(WindowArrangement::tile({1440, 30, 1000, 800},
                                              {{0, 0, 600, 200}, {0, 0, 600, 200}, {0, 0, 50, 50}})),
              (V{{1440, 30}, {2040, 30}, {1440, 230}}));
    EXPECT_TRUE(WindowArrangement::tile(screen, {}).empty());
}

TEST(WindowArrangementTest, CascadeStepsDownAndRightFromTheTopLeft)
{
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(corners(WindowArrangement::cascade({10, 20, 1000, 800}, {{}, {}, {}})),
              (V{{10, 20}, {30, 40}, {50, 60}}));
    // Back to the top-left before a window would start off the screen.
    EXPECT_EQ(corners(WindowArrangement::cascade({0, 0, 45, 1000}, {{}, {}, {}, {}})),
              (V{{0, 0}, {20, 20}, {40, 40}, {0, 0}}));
}

} // namespace
} // namespace tarvik
