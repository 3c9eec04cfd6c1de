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

TEST_F(CanvasPaintStateTest, OnlyAPaintNobodyAskedForPutsTheKeptFrameBack)
{
    using Paint = CanvasPaintState::Paint;
    struct Case {
        bool needsRedraw, requested, forced, kept;
        Paint paint;
    };
    const Case cases[] = {
        {false, false, false, true, Paint::Replay},  // the window system's paint
        {false, false, false, false, Paint::Draw},   // no frame of the viewport's size kept
        {true, false, false, true, Paint::Draw},     // the scene changed
        {false, true, false, true, Paint::Draw},     // a module asked for a frame
        {false, false, true, true, Paint::Draw},     // a size change
    };
    for (const Case& c : cases) {
        CanvasPaintState state(30, clock);
        now += 1.0;
        state.needsRedraw = c.needsRedraw;
        state.forcedRepaint = c.forced;
        EXPECT_EQ(state.decide(c.requested, c.kept), c.paint)
            << c.needsRedraw << c.requested << c.forced << c.kept;
    }
    // The gate paces the window system's paints, replayed or not.
    CanvasPaintState state(30, clock);
    state.needsRedraw = false;
    now += 1.0;
    EXPECT_EQ(state.decide(false, true), Paint::Replay);
    now += 0.010;
    EXPECT_EQ(state.decide(false, true), Paint::Skip);
    EXPECT_EQ(state.decide(true, true), Paint::Draw);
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
