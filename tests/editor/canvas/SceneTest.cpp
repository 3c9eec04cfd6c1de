/*
 * Drives a Scene built by the shared fixture through its layout, bounds, path, lookup, removal,
 * hit and selection calls, and checks the geometry and object links that result. The tests fill
 * the scene with bodies, pins and cables through the fixture's helpers or by constructing
 * connectors directly, then read back the scene's child list. Pins have to be in the scene before
 * a cable that uses them, because a cable resolves its ends when it is made.
 */
#include "editor/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class SceneTest : public SceneFixture {
protected:
    // The shown group's own pins, as the canvas window makes them.
    void groupPins(uint32_t in, uint32_t out)
    {
        pins(*root, in, out);
        // Seen from inside, a group's inputs feed the modules, so they get direction 1, and its
        // outputs get direction 0.
        for (uint32_t k = 0; k < in; ++k)
            new Connector(scene.get(), root.get(), 1, 0, int32_t(k), 8.0, 8.0, int32_t(k), {});
        for (uint32_t k = 0; k < out; ++k)
            new Connector(scene.get(), root.get(), 0, 0, int32_t(k), 8.0, 8.0, int32_t(k), {});
    }
    std::vector<std::pair<float, float>> pinPlaces(int32_t direction)
    {
        // Places come back in the scene's child order, so the expectations check the order of the
        // pins as well as their positions.
        std::vector<std::pair<float, float>> out;
        for (GLObject* child : scene->getChildren())
            if (auto* p = dynamic_cast<Connector*>(child); p && p->direction == direction)
                out.push_back({p->position.x, p->position.y});
        return out;
    }
};

TEST_F(SceneTest, GroupPinsStandAlongTheEdgesOfTheView)
{
    groupPins(3, 2);
    scene->storeViewport({0, 0, 800, 600});
    scene->layoutGroupPins();
    using Places = std::vector<std::pair<float, float>>;
    // Half the height of 600 is 300, less 20 from the edge gives 280. Pins stand 20 apart and
    // centred on x = 0: three at -20, 0, 20 and two at -10, 10.
    EXPECT_EQ(pinPlaces(1), (Places{{-20.0f, 280.0f}, {0.0f, 280.0f}, {20.0f, 280.0f}}));
    EXPECT_EQ(pinPlaces(0), (Places{{-10.0f, -280.0f}, {10.0f, -280.0f}}));

    root->zoom = 2.0;  // the same pixels from the edges at another zoom
    scene->layoutGroupPins();
    // Pixels are divided by the zoom: (300 - 20) / 2 = 140.
    EXPECT_FLOAT_EQ(pinPlaces(1)[0].second, 140.0f);
    EXPECT_FLOAT_EQ(pinPlaces(0)[1].second, -140.0f);
}

TEST_F(SceneTest, ContentBoundsSpanTheChildrenAndTheOrigin)
{
    body(module("A", 0, 0), 100.0f, 50.0f);
    Scene::Bounds one = scene->computeContentBounds();
    // A lone child gives a box reaching 15 units from its position on both axes, with the origin
    // left out.
    EXPECT_EQ(std::vector<double>({one.minX, one.maxX, one.minY, one.maxY}),
              std::vector<double>({100, 115, 50, 65}));
    body(module("B", 0, 0), -20.0f, 10.0f);
    Scene::Bounds two = scene->computeContentBounds();
    // With two children the 15 units are not added: x runs from B's -20 to A's 100, y from the
    // origin's 0 to A's 50.
    EXPECT_EQ(std::vector<double>({two.minX, two.maxX, two.minY, two.maxY}),
              std::vector<double>({-20, 100, 0, 50}));
}

TEST_F(SceneTest, GroupPathNamesTheEnclosingGroupsOutermostFirst)
{
    root->setInstanceName("A");
    NodletGroup* b = makeGroup(root.get());
    b->setInstanceName("B");
    NodletGroup* c = makeGroup(b);
    c->setInstanceName("C");
    scene->reset(c);
    EXPECT_EQ(scene->groupPath(), "A / B / C");
    scene->reset(root.get());
    EXPECT_EQ(scene->groupPath(), "A");
    // Showing no group is allowed and gives an empty path.
    scene->reset(nullptr);
    EXPECT_EQ(scene->groupPath(), "");
}

TEST_F(SceneTest, RemovingABodyTakesItsCablesAlongWithoutDeleting)
{
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    Body* from = body(src, 0.0f, 100.0f);
    body(dst);
    Cable* gone = cable(GroupFixture::link(*src, 0, *dst, 0));
    auto* otherSrc = module("Src2", 0, 1);
    body(otherSrc, 50.0f, 100.0f);
    Cable* stays = cable(GroupFixture::link(*otherSrc, 0, *dst, 0));

    // The caller owns the removed body and also the cable that hung on its pin.
    EXPECT_EQ(scene->removeChild(from), from);
    const auto& children = scene->getChildren();
    EXPECT_EQ(std::count(children.begin(), children.end(), gone), 0);
    EXPECT_EQ(std::count(children.begin(), children.end(), stays), 1);
    EXPECT_EQ(gone->source->getParent(), from);  // nothing deleted
    // The cable goes first, while the pin its source points to still exists.
    delete gone;
    delete from;

    GLObject stranger(nullptr, {});
    scene->hoveredObject = stays;
    // Removing an object that is no child returns null, yet still clears the hover.
    EXPECT_EQ(scene->removeChild(&stranger), nullptr);
    EXPECT_EQ(scene->hoveredObject, nullptr);
}

TEST_F(SceneTest, PinLookupFindsSplitModulesInputsOnTheInputsBody)
{
    auto* device = module("dev", 2, 2, "com.tarvik.AudioDuplex_0");
    body(device);
    // Put the outputs body first.
    std::vector<GLObject*> order(scene->getChildren().rbegin(), scene->getChildren().rend());
    auto* inputs = dynamic_cast<Body*>(order[1]);
    ASSERT_EQ(inputs->part, 0);
    // Both bodies stand for the same module, so the search has to go on past the outputs body to
    // reach input 1.
    Connector* found = scene->findConnector(order.begin(), order.end(), device->uidRef(), 0, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getParent(), inputs);
    EXPECT_EQ(scene->findConnector(order.begin(), order.end(), device->uidRef(), 0, 5), nullptr);

    std::vector<Body*> bodies;
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), device, bodies);
    EXPECT_EQ(bodies.size(), 2u);
}

TEST_F(SceneTest, GroupPinsCarryTheGroupsUidAndHiddenCablesAreNotHit)
{
    groupPins(1, 0);
    auto* dst = module("Dst", 1, 0);
    body(dst, 0.0f, 0.0f);
    scene->storeViewport({0, 0, 400, 400});
    scene->layoutGroupPins();
    // The producer is the shown group itself, so the source is a pin parented to the scene, not to
    // a body.
    Cable* c = cable(Link{root->uidRef(), 0, dst->uidRef(), 0});
    ASSERT_TRUE(c->isValid());
    EXPECT_EQ(c->source->getParent(), scene.get());

    std::vector<GLObject*> found;
    scene->hitBox(-300, -300, 300, 300, found);
    EXPECT_EQ(std::count(found.begin(), found.end(), c), 1);
    scene->setCablesHidden(true);
    found.clear();
    scene->hitBox(-300, -300, 300, 300, found);
    EXPECT_EQ(std::count(found.begin(), found.end(), c), 0);
}

TEST_F(SceneTest, SelectionHelpersCountAndClearEverything)
{
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    Body* from = body(src, 0.0f, 100.0f);
    body(dst);
    Cable* c = cable(GroupFixture::link(*src, 0, *dst, 0));
    from->setSelected(true);  // with its pin
    c->setSelected(true);
    // The body, its one output pin and the cable make three, of which one is a body.
    EXPECT_EQ(scene->selectionCount(), 3);
    EXPECT_EQ(scene->selectedBodyCount(), 1);
    scene->deselectAll();
    EXPECT_EQ(scene->selectionCount(), 0);
}

} // namespace
} // namespace tarvik::test
