#include "editor/canvas/gl/CanvasPaintState.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class CanvasPaintStateTest : public ::testing::Test {
protected:
    double now = 100.0;
    SecondsClock clock = [this] { return now; };
};

TEST_F(CanvasPaintStateTest, GatePacesUnforcedPaintsAtTheFrameRate)
{
    CanvasPaintState state(30, clock);
    state.needsRedraw = false;
    now += 0.040;
    ASSERT_TRUE(state.admit(false));  // a whole period since construction
    now += 0.010;
    EXPECT_FALSE(state.admit(false));
    EXPECT_NEAR(state.gate.accumulated, 0.010, 1e-9);
    now += 0.025;
    EXPECT_TRUE(state.admit(false));  // 35 ms reached
    EXPECT_EQ(state.gate.accumulated, 0.0);
    // The clock going backwards counts nothing.
    now -= 1.0;
    EXPECT_FALSE(state.admit(false));
}

TEST_F(CanvasPaintStateTest, RedrawRequestsAndForcedRepaintsBypassTheGate)
{
    CanvasPaintState state(0, clock);  // "GL.maxFPS" 0: only forced paints
    now += 10.0;
    EXPECT_TRUE(state.admit(false));  // needsRedraw starts set
    state.needsRedraw = false;
    EXPECT_FALSE(state.admit(false));
    now += 1000.0;
    EXPECT_FALSE(state.admit(false));
    EXPECT_TRUE(state.admit(true));
    state.forcedRepaint = true;
    EXPECT_TRUE(state.admit(false));

    CanvasPaintState unpaced(-1, clock);  // a negative rate never holds back
    unpaced.needsRedraw = false;
    EXPECT_TRUE(unpaced.admit(false));
    EXPECT_TRUE(unpaced.admit(false));
}

TEST_F(CanvasPaintStateTest, StaleMenusWaitForAnIdleTickWithoutAMenuUp)
{
    CanvasPaintState state(30, clock);
    state.needsRedraw = false;
    EXPECT_FALSE(state.idle(false).refresh);
    EXPECT_TRUE(state.idle(true).refresh);

    state.contextMenuShown = true;
    state.menusStale = true;
    EXPECT_FALSE(state.idle(false).rebuildMenus);
    EXPECT_FALSE(state.idle(false).rebuildMenus);
    state.contextMenuShown = false;
    EXPECT_TRUE(state.idle(false).rebuildMenus);
    EXPECT_FALSE(state.idle(false).rebuildMenus);  // once per burst
}

} // namespace
} // namespace tarvik::test
