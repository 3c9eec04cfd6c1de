/*
 * Runs TimelineLayers against fake layers to check how an event travels through them, where
 * modifier bits are kept and how a scroll bar follows the content width. Each ProbeLayer writes
 * its calls to one journal shared through Host, so the order across layers can be compared. The
 * scroll bar test is one running sequence: each layersChanged call is measured against the width
 * left by the call before.
 */
#include "widgets/timeline/TLLayer.h"
#include "widgets/timeline/TimelineLayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

// A layer that records the calls it gets and answers as told.
class ProbeLayer : public TLLayer {
public:
    ProbeLayer(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void draw(wxDC&, int, int, int, int, int, int) override {}
    void keyDown(long) override { journal.push_back(name + ".key"); }
    void mouseDown(int, int) override { journal.push_back(name + ".down"); }
    void mouseDoubleClick(int, int) override {}
    void mouseUp(int, int) override {}
    void mouseMovedTo(int, int) override {}
    void wheelUp(int, int) override {}
    void wheelDown(int, int) override {}
    bool needsRefresh() override
    {
        journal.push_back(name + ".needsRefresh");
        return wantsRefresh;
    }
    bool takeActivation() override
    {
        journal.push_back(name + ".takeActivation");
        // The wish goes into the base class's field and the base class answers, so its own
        // handling of a request takes part.
        activationRequest = wantsActivation;
        return TLLayer::takeActivation();
    }
    void getExtent(int& w, int& h) override
    {
        w = width;
        h = 0;
    }
    void getFocusPoint(int& x, int& y) override
    {
        x = focusX;
        y = 0;
    }
    void setSize(int, int) override {}
    void idle(double) override {}

    std::vector<std::string>& journal;
    std::string name;
    bool wantsRefresh = false;
    bool wantsActivation = false;
    int width = 0;
    int focusX = 0;
};

// The journal is declared before the layers, so it outlives them and the probes' references to it
// stay valid.
struct Host {
    std::vector<std::string> journal;
    TimelineLayers layers;
    ProbeLayer* add(const std::string& name)
    {
        auto layer = std::make_unique<ProbeLayer>(journal, name);
        ProbeLayer* raw = layer.get();
        layers.add(std::move(layer));
        return raw;
    }
};

TEST(TimelineLayers, RefreshIsAskedUntilOneLayerAnswersButActivationOfEveryLayer)
{
    Host host;
    ProbeLayer* a = host.add("a");
    ProbeLayer* b = host.add("b");
    a->wantsRefresh = true;
    b->wantsRefresh = true;
    b->wantsActivation = true;
    EXPECT_TRUE(host.layers.deliver([](TLLayer& l) { l.mouseDown(1, 1); }));
    // Both layers want a refresh, yet b.needsRefresh is absent because a has already said yes.
    // Activation is still asked of b.
    std::vector<std::string> expected{"a.down", "a.needsRefresh", "a.takeActivation", "b.down", "b.takeActivation"};
    EXPECT_EQ(host.journal, expected);
    EXPECT_EQ(host.layers.activeLayer(), b);

    // The active layer stays the last one that asked.
    b->wantsActivation = false;
    a->wantsRefresh = b->wantsRefresh = false;
    EXPECT_FALSE(host.layers.deliver([](TLLayer& l) { l.keyDown(65); }));
    EXPECT_EQ(host.layers.activeLayer(), b);
}

TEST(TimelineLayers, KeyEventsKeepTheModifierBitsOfTheLastMouseEvent)
{
    Host host;
    ProbeLayer* a = host.add("a");
    host.layers.deliver([](TLLayer& l) { l.setModifiers(TLLayer::Shift | TLLayer::Control); });
    // keyDown carries no modifier bits, so those set by the delivery before must still be there.
    host.layers.deliver([](TLLayer& l) { l.keyDown(65); });
    EXPECT_EQ(a->getModifiers(), TLLayer::Shift | TLLayer::Control);
    a->removeModifiers(TLLayer::Shift);
    EXPECT_EQ(a->getModifiers(), TLLayer::Control);
}

TEST(TimelineLayers, ScrollBarFollowsTheContentWidth)
{
    Host host;
    TimelineScrollBar bar;
    host.layers.setAreaSize(500, 200);

    // No layers: width 0, position 0, range 2.
    ASSERT_TRUE(host.layers.layersChanged(7, bar));
    EXPECT_EQ(bar.position, 0);
    EXPECT_EQ(bar.range, 2);
    // One scroll bar unit is 10 pixels: 500 / 10 = 50.
    EXPECT_EQ(bar.thumbSize, 50);
    EXPECT_EQ(bar.pageSize, 10);
    EXPECT_FALSE(host.layers.layersChanged(0, bar)); // unchanged width

    ProbeLayer* a = host.add("a");
    a->width = 300; // narrower than the area
    ASSERT_TRUE(host.layers.layersChanged(4, bar));
    EXPECT_EQ(bar.position, 0);
    EXPECT_EQ(host.layers.scrollOffset(), 0);

    // Zoom with no active layer: the thumb keeps its relative place.
    a->width = 4000;
    // Leaves 4000 as the width that the next zoom is compared with.
    ASSERT_TRUE(host.layers.layersChanged(0, bar));
    a->width = 8000;
    ASSERT_TRUE(host.layers.layersChanged(100, bar));
    // The width doubled, so 100 becomes 200, which is 2000 pixels; the range is 8000 / 10 + 2 =
    // 802.
    EXPECT_EQ(bar.position, 200);
    EXPECT_EQ(host.layers.scrollOffset(), 2000);
    EXPECT_EQ(bar.range, 802);

    // With an active layer the focus point comes to the middle of the area.
    a->wantsActivation = true;
    // The flag alone changes nothing; a becomes active when deliver asks it.
    host.layers.deliver([](TLLayer& l) { l.mouseDown(0, 0); });
    a->focusX = 4000;
    a->width = 16000;
    ASSERT_TRUE(host.layers.layersChanged(200, bar));
    // 4000 - 500 / 2 = 3750 pixels, or 375 units; keeping the relative place would give 400.
    EXPECT_EQ(bar.position, 375);
    EXPECT_EQ(host.layers.scrollOffset(), 3750);
}

} // namespace
} // namespace tarvik
