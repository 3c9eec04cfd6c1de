#include "editor/canvas/CanvasTestSupport.h"
#include "editor/parameters/ModuleNodeOrder.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// What a frame leaves out, and how cables find their pins in a large scene.
class SceneViewTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        root->zoom = 1.0;
        scene->storeViewport({0, 0, 800, 600});
    }
};

TEST_F(SceneViewTest, BodiesAndCablesOutsideTheViewAreLeftOut)
{
    // The view spans 400 + 300 (the margin) window pixels either side of
    // the centre horizontally, 300 + 300 vertically, at zoom 1.
    struct Case {
        float x, y;
        double zoom;
        float panX;
        bool outside;
    } cases[] = {
        {0.0f, 0.0f, 1.0, 0.0f, false},
        {690.0f, 0.0f, 1.0, 0.0f, false},     // within the margin
        {710.0f, 0.0f, 1.0, 0.0f, true},
        {-820.0f, 0.0f, 1.0, 0.0f, true},     // its right edge (+100) still left of -700
        {-790.0f, 0.0f, 1.0, 0.0f, false},
        {0.0f, 610.0f, 1.0, 0.0f, true},
        {0.0f, -620.0f, 1.0, 0.0f, false},    // its top (+20) reaches -600
        {5000.0f, 0.0f, 0.1, 0.0f, false},    // zoomed out: 7000 units either side
        {7100.0f, 0.0f, 0.1, 0.0f, true},
        {5000.0f, 0.0f, 1.0, -5000.0f, false},  // panned to it
    };
    for (const Case& c : cases) {
        auto* m = module("M", 1, 1);
        Body* b = body(m, c.x, c.y);
        root->zoom = c.zoom;
        scene->position = {c.panX, 0.0f, 0.0f};
        EXPECT_EQ(scene->outsideView(*b), c.outside) << c.x << ", " << c.y << " at zoom " << c.zoom;
    }
}

TEST_F(SceneViewTest, ACableCrossingTheViewIsDrawnThoughBothBodiesAreLeftOut)
{
    auto* left = module("Left", 0, 1);
    auto* right = module("Right", 1, 0);
    auto* far = module("Far", 1, 0);
    Body* a = body(left, -3000.0f, 0.0f);
    Body* b = body(right, 3000.0f, 0.0f);
    body(far, -3000.0f, 4000.0f);
    Cable* across = cable(GroupFixture::link(*left, 0, *right, 0));
    EXPECT_TRUE(scene->outsideView(*a));
    EXPECT_TRUE(scene->outsideView(*b));
    EXPECT_FALSE(scene->outsideView(*across));

    // Both ends far off on one side: left out.
    Cable* away = cable(GroupFixture::link(*left, 0, *far, 0));
    EXPECT_TRUE(scene->outsideView(*away));

    // Group pins have no known box: always drawn.
    pins(*root, 1, 0);
    auto* groupPin = new Connector(scene.get(), root.get(), 1, 0, 0, 8.0, 8.0, 0, {9000.0f, 9000.0f, 0.0f});
    EXPECT_FALSE(scene->outsideView(*groupPin));
}

TEST_F(SceneViewTest, CablesFindPinsOfBodiesMadeAndRemovedAfterEarlierLookUps)
{
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    body(src);
    Body* first = body(dst, 200.0f, 0.0f);
    const Link l = GroupFixture::link(*src, 0, *dst, 0);
    Cable* c = cable(l);
    ASSERT_TRUE(c->isValid());
    EXPECT_EQ(c->target->getParent(), first);

    // The body goes: a cable made now finds no pin, not the deleted one.
    delete scene->removeChild(c);
    delete scene->removeChild(first);
    Cable* orphan = new Cable(scene.get(), l);
    EXPECT_FALSE(orphan->isValid());
    delete scene->removeChild(orphan);

    // A new body for the same module: found though the index was built before.
    Body* second = body(dst, 400.0f, 0.0f);
    Cable* again = new Cable(scene.get(), l);
    ASSERT_TRUE(again->isValid());
    EXPECT_EQ(again->target->getParent(), second);

    // After a reset nothing of the old scene is found.
    scene->reset(root.get());
    EXPECT_EQ(scene->findConnector(scene->getChildren().begin(), scene->getChildren().end(), dst->uidRef(), 0, 0),
              nullptr);
}

TEST(ModuleNodeOrderTest, NewNodesGoBeforeTheFirstGreaterLabelAndDeletedGroupsTakeTheirNodes)
{
    ModuleNodeOrder order;
    int rootNode, a, b, c, group, inner;
    void* root = &rootNode;
    EXPECT_EQ(order.before(root, "x"), nullptr);
    order.insert(root, "Gain 2", &b);
    order.insert(root, "Gain 10", &a);
    order.insert(root, "Gain", &c);
    EXPECT_EQ(order.before(root, "Gain 1"), &a);   // byte order: "Gain 1" < "Gain 10"
    EXPECT_EQ(order.before(root, "Gain 10"), &b);  // after an equal label
    EXPECT_EQ(order.before(root, "Gain 3"), nullptr);
    EXPECT_EQ(order.before(root, "A"), &c);
    // The place among the parent's nodes: Gain, Gain 10, Gain 2.
    const std::pair<const char*, size_t> places[] = {{"A", 0}, {"Gain", 1}, {"Gain 1", 1}, {"Gain 10", 2}, {"Gain 3", 3}};
    for (const auto& [label, index] : places)
        EXPECT_EQ(order.spotFor(root, label).index, index) << label;
    EXPECT_EQ(order.count(root), 3u);

    order.insert(root, "Group", &group);
    order.insert(&group, "Inner", &inner);
    EXPECT_TRUE(order.holds(&inner));
    order.erase(&group);
    EXPECT_FALSE(order.holds(&group));
    EXPECT_FALSE(order.holds(&inner));
    EXPECT_EQ(order.before(&group, "A"), nullptr);
    EXPECT_EQ(order.before(root, "Gz"), nullptr);
    order.erase(&b);
    EXPECT_EQ(order.before(root, "Gain 10"), nullptr);
    EXPECT_EQ(order.count(root), 2u);
    EXPECT_EQ(order.spotFor(root, "Gain 10").index, 2u);
}

} // namespace
} // namespace tarvik::test
