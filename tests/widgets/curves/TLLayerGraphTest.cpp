/*
 * Drives an editable curve of points with synthetic mouse, key and wheel events and compares the
 * result with a fake owner's point store. The graph keeps its own records with ids and pixel
 * positions, and passes each edit on to the owner, so many tests check that both sides agree.
 * Events are given in plot pixels and shifted by the margins; a drag is a press followed by
 * motions with the drag state set. Selections are held as ids, which lets them survive zooming and
 * moving.
 */
#include "widgets/curves/DeletePointsCommand.h"
#include "widgets/curves/TLLayerGraph.h"
#include "widgets/curves/TLLayerGraphParent.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik {
namespace {

// A point store like the envelope's: one point per x, a refused x keeps the
// old point.
class FakeOwner : public TLLayerGraphParent {
public:
    void layersChanged() override { ++layersChangedCalls; }
    // A balance, not a count of calls: releaseMouse() takes one off again.
    void captureMouse() override { ++captures; }
    void releaseMouse() override { --captures; }
    void setCursor(const wxCursor&) override {}
    void showPosition(double x, double y) override { shown = {x, y}; }
    std::map<double, double> getPoints() override { return store; }
    double getPosition() override { return position; }
    void getPositions(std::vector<double>& out) override { out.insert(out.end(), positions.begin(), positions.end()); }
    bool isMultiChannel() override { return !positions.empty(); }
    void addPoint(double x, double y) override
    {
        // emplace() leaves an existing x untouched. A refusal therefore means that the graph added
        // a point before deleting the one in its way.
        if (!store.emplace(x, y).second)
            ++refusals;
    }
    void deletePoint(double x) override { store.erase(x); }
    void setSlideMode(bool on) override { slide = on; }
    bool getSlideMode() override { return slide; }

    std::map<double, double> store;
    // A pair outside the plot's value range, so a test can tell that nothing was shown.
    std::pair<double, double> shown{-1, -1};
    int layersChangedCalls = 0;
    int captures = 0;
    int refusals = 0;
    bool slide = false;
    double position = 0;
    std::vector<double> positions;
};

using Points = std::map<double, double>;
constexpr int L = TLLayerGraph::LeftMargin;
constexpr int T = TLLayerGraph::TopMargin;
// A motion moves a point only with both bits set; state 2 alone leaves it in place.
constexpr std::uint32_t Dragging = 2 | 16;

// A 1000 x 101 plot: row = 100 - 100 y, column = 128 x.
struct Curve {
    explicit Curve(std::map<double, double> points = {})
    {
        // The store is filled first because updatePixelPositions() builds the records from the
        // owner's points, and the plot size has to be known to turn them into rows.
        owner.store = std::move(points);
        graph = std::make_unique<TLLayerGraph>(owner);
        graph->setPlotSize(1000, 101, 0);
        graph->updatePixelPositions();
    }
    void press(int column, int row, std::uint8_t mods = 0)
    {
        // No mouseUp() follows, so a drag() after this continues the same press.
        graph->setModifiers(mods);
        graph->mouseDown(column + L, row + T);
    }
    void drag(int column, int row)
    {
        graph->setState(Dragging);
        graph->mouseMovedTo(column + L, row + T);
    }
    // The curve as the graph itself records it, in the same form as the owner's store so the two
    // can be compared directly.
    std::map<double, double> modelPoints() const
    {
        std::map<double, double> out;
        for (const auto& [x, r] : graph->pointRecords())
            out[x] = r.y;
        return out;
    }
    // Declared before the graph: members are destroyed in reverse order, so the owner outlives the
    // graph that refers to it.
    FakeOwner owner;
    std::unique_ptr<TLLayerGraph> graph;
};

TEST(TLLayerGraph, PressesAddSelectOrDoNothing)
{
    Curve c(Points{{1.0, 0.5}});
    EXPECT_EQ(c.graph->getContentWidth(), 0); // set at the first draw
    // Empty area: a new point, shown, not selected.
    c.press(256, 25);
    // Column 256 gives x = 256 / 128 = 2, and row 25 gives y = (100 - 25) / 100 = 0.75.
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{1.0, 0.5}, {2.0, 0.75}}));
    EXPECT_EQ(c.owner.shown, std::make_pair(2.0, 0.75));
    EXPECT_TRUE(c.graph->selectedIds().empty());
    // The content reaches ten units past the last point: 256 + 1280 = 1536 pixels.
    EXPECT_EQ(c.graph->getContentWidth(), 256 + 10 * 128);

    // Near the point's column but more than 3 rows away: nothing.
    c.press(129, 56);
    EXPECT_EQ(c.owner.store.size(), 2u);
    EXPECT_TRUE(c.graph->selectedIds().empty());

    // On the point: selected alone; Control adds, Control again removes.
    std::uint64_t first = c.graph->idOfPointAt(1.0), second = c.graph->idOfPointAt(2.0);
    // Two columns and two rows off the point at (128, 50) still hits it; the press above was 6
    // rows off.
    c.press(130, 48);
    EXPECT_EQ(c.graph->selectedIds(), (std::set<std::uint64_t>{first}));
    c.press(256, 25, TLLayer::Control);
    EXPECT_EQ(c.graph->selectedIds(), (std::set<std::uint64_t>{first, second}));
    c.owner.shown = {-1, -1};
    c.press(256, 25, TLLayer::Command);
    EXPECT_EQ(c.graph->selectedIds(), (std::set<std::uint64_t>{first}));
    EXPECT_EQ(c.owner.shown, std::make_pair(-1.0, -1.0)); // deselecting shows nothing

    // Outside the plot: only the capture.
    int captures = c.owner.captures;
    // Column -2 lies left of the plot, and row 101 is one past the last row, 100.
    c.press(-2, 10);
    c.press(10, 101);
    EXPECT_EQ(c.owner.captures, captures + 2);
    EXPECT_EQ(c.owner.store.size(), 2u);
}

TEST(TLLayerGraph, NormalDragMovesFromTheSecondMotionAndReplacesALandedOnPoint)
{
    Curve c(Points{{1.0, 0.5}, {2.0, 0.0}});
    c.press(128, 50);
    // The view sets the drag bits only after the first motion.
    c.graph->setState(2);
    c.graph->mouseMovedTo(L + 150, T + 50);
    EXPECT_EQ(c.owner.store.count(1.0), 1u);

    c.drag(192, 20);
    // Column 192 is x = 1.5 and row 20 is y = 0.8. The old entry at 1.0 has to go as well, since
    // the owner stores points by x.
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{1.5, 0.8}, {2.0, 0.0}}));
    EXPECT_TRUE(c.graph->selectedIds().empty());
    // Zoom is refused while a drag has moved a point.
    c.graph->keyDown('-');
    EXPECT_EQ(c.graph->getPixelsPerUnit(), 128u);

    // Onto a column within 3 of the other point: that one goes.
    c.drag(254, 30);
    // Column 254 is 2 away from the point at 256, which is deleted. The dragged point keeps its
    // own x of 254 / 128 = 1.984375 and does not snap to 2.
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{254.0 / 128, 0.7}}));
    EXPECT_EQ(c.modelPoints(), c.owner.store);
    c.graph->mouseUp(0, 0);
    c.graph->keyDown('-');
    // mouseUp() ends the drag, and the same key now doubles the scale from 128 to 256.
    EXPECT_EQ(c.graph->getPixelsPerUnit(), 256u);
}

TEST(TLLayerGraph, SlideModeCarriesThePointsToTheRightAndSwallowsThosePassed)
{
    struct Case {
        const char* what;
        int toColumn;
        std::map<double, double> expected;
    };
    // Points at columns 128, 256, 384, 512; the one at 256 is dragged.
    const Case cases[] = {
        {"right by 64", 320, {{1.0, 0.1}, {2.5, 0.5}, {3.5, 0.3}, {4.5, 0.4}}},
        {"left by 160", 96, {{0.75, 0.5}, {1.75, 0.3}, {2.75, 0.4}}},
    };
    // To the right, 64 pixels are 0.5, so 3 and 4 become 3.5 and 4.5 while 1 stays. To the left,
    // 160 pixels are 1.25, so they become 1.75 and 2.75; the point at column 128 lies between 256
    // and 96 and is swallowed.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Curve c(Points{{1.0, 0.1}, {2.0, 0.2}, {3.0, 0.3}, {4.0, 0.4}});
        c.owner.slide = true;
        c.press(256, 80);
        c.drag(k.toColumn, 50);
        EXPECT_EQ(c.owner.store, k.expected);
        EXPECT_EQ(c.modelPoints(), k.expected);
    }
}

TEST(TLLayerGraph, DeleteAfterZoomRemovesOnlyTheSelectedPoints)
{
    Curve c(Points{{1.0, 0.5}, {2.0, 0.2}, {3.0, 0.9}});
    c.press(128, 50);
    c.press(384, 10, TLLayer::Control);
    // Zoom out: the point at x 2 now sits in column 128, where x 1 was.
    c.graph->keyDown('+');
    c.graph->updatePixelPositions();
    EXPECT_EQ(c.graph->getPixelsPerUnit(), 64u);
    // The selection names points by id. Looked up by the old column 128 it would now hit x = 2 and
    // delete the wrong point.
    c.graph->keyDown(127);
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{2.0, 0.2}}));
    EXPECT_TRUE(c.graph->selectedIds().empty());

    // An empty selection deletes nothing and logs nothing.
    DeletePointsCommand command(*c.graph);
    EXPECT_TRUE(command.Do());
    EXPECT_TRUE(command.deletedPositions().empty());
    EXPECT_EQ(c.owner.store.size(), 1u);
}

TEST(TLLayerGraph, DeleteRecordsPixelPositionsInColumnOrder)
{
    Curve c(Points{{1.0, 0.5}, {2.0, 0.2}, {3.0, 0.9}});
    c.press(384, 10);
    c.press(128, 50, TLLayer::Control);
    c.press(256, 80, TLLayer::Control);
    DeletePointsCommand command(*c.graph);
    command.Do();
    // The points were selected in the order 384, 128, 256, yet are recorded by rising column. The
    // pairs are pixels, not curve values: y = 0.5 appears as row 50.
    std::deque<std::pair<double, double>> expected{{128, 50}, {256, 80}, {384, 10}};
    EXPECT_EQ(command.deletedPositions(), expected);
    EXPECT_TRUE(c.owner.store.empty());
    EXPECT_TRUE(c.graph->pointRecords().empty());
}

TEST(TLLayerGraph, RepositionClampsAndReplacesAPointAtTheNewX)
{
    Curve c(Points{{1.0, 0.5}, {2.0, 0.2}});
    std::uint64_t id = c.graph->idOfPointAt(1.0);
    // y is clamped from 1.7 to 1. The point already at 2 is removed before the moved one is added,
    // hence no refusal, and the moved point keeps its id.
    c.graph->repositionPoint(id, 2.0, 1.7);
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{2.0, 1.0}}));
    EXPECT_EQ(c.modelPoints(), c.owner.store);
    EXPECT_EQ(c.graph->idOfPointAt(2.0), id);
    EXPECT_EQ(c.owner.refusals, 0);

    c.graph->repositionPoint(id, -3, -0.5);
    EXPECT_EQ(c.owner.store, (std::map<double, double>{{0.0, 0.0}}));
}

TEST(TLLayerGraph, APlotOfOneRowTakesNoPresses)
{
    Curve c;
    c.graph->setPlotSize(1000, 1, 0);
    // With one row the span is 1 - 1 = 0 rows, so y cannot come from dividing by it; the result is
    // a plain 0.
    EXPECT_EQ(c.graph->pixelToY(0), 0.0);
    c.press(10, 0);
    c.graph->mouseDoubleClick(L + 10, T);
    EXPECT_TRUE(c.owner.store.empty());
}

TEST(TLLayerGraph, ZoomStaysWithinItsLimits)
{
    Curve c;
    // Each step halves the scale: seven take 128 to 1, and the other 13 must not bring it to 0.
    for (int i = 0; i < 20; ++i)
        c.graph->wheelUp(0, 0);
    EXPECT_EQ(c.graph->getPixelsPerUnit(), 1u);
    // Doubling from 1 reaches 8192 after 13 steps, and the remaining seven change nothing. With no
    // points the content is just the ten spare units wide.
    for (int i = 0; i < 20; ++i)
        c.graph->keyDown(390);
    EXPECT_EQ(c.graph->getPixelsPerUnit(), 8192u);
    EXPECT_EQ(c.graph->getContentWidth(), 10.0 * 8192);
}

TEST(TLLayerGraph, IdleMarksARedrawOnlyForAVisibleCursor)
{
    Curve c;
    c.owner.position = 2.0; // column 256: inside the plot
    c.graph->idle(10);
    EXPECT_TRUE(c.graph->needsRefresh());
    Curve d;
    d.owner.position = 100.0; // column 12800: outside, never shown
    d.graph->idle(10);
    EXPECT_FALSE(d.graph->needsRefresh());
}

} // namespace
} // namespace tarvik
