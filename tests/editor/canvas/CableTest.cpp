/*
 * Checks the geometry of cables as plain functions on four control points, then live cables and
 * pins in a scene without OpenGL. The geometry tests build pins with no scene and pass their
 * control points to the strip, point and box functions. The scene tests make modules and bodies
 * before the cable, because a cable is valid only if it finds both pins of its link.
 */
#include "editor/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class CableTest : public SceneFixture {
protected:
    void TearDown() override
    {
        // The step count is static and would carry over into later tests, so it is put back to 30
        // before the scene goes.
        Cable::setSteps(30);
        SceneFixture::TearDown();
    }
    // An output pin and an input pin of 8 x 8 at the given lower-left corners.
    static Cable::ControlPoints between(float x1, float y1, float x2, float y2)
    {
        Connector out(nullptr, 1, 0, 0, 0, 8.0, 8.0, {x1, y1, 0.0f});
        Connector in(nullptr, 0, 0, 0, 0, 8.0, 8.0, {x2, y2, 0.0f});
        return Cable::controlPointsOf(out, in);
    }
};

TEST_F(CableTest, TangentsFollowTheHeightDifferenceUpTo120)
{
    // The tangent is the distance between the two pins' lower edges, cut to a whole number and
    // capped at 120. From 100 to 20.5 it is 79.5, so 79; from -10 to 190 it is 200, so 120, which
    // shows that the sign does not matter. The pin's height of 8 is not part of it.
    struct Case {
        float sourceY, targetY;
        float tangent;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {100.0f, 20.5f, 79.0f}, {-10.0f, 190.0f, 120.0f}, {300.0f, 100.0f, 120.0f}};
    for (const Case& c : cases) {
        Cable::ControlPoints p = between(0.0f, c.sourceY, 50.0f, c.targetY);
        // The output is left at its lower edge going down, the input entered
        // at its upper edge from above; both at the pin's middle.
        EXPECT_FLOAT_EQ(p[0].x, 4.0f);
        EXPECT_FLOAT_EQ(p[0].y, c.sourceY);
        EXPECT_FLOAT_EQ(p[1].y, c.sourceY - c.tangent) << c.sourceY << " -> " << c.targetY;
        EXPECT_FLOAT_EQ(p[3].x, 54.0f);
        EXPECT_FLOAT_EQ(p[3].y, c.targetY + 8.0f);
        EXPECT_FLOAT_EQ(p[2].y, c.targetY + 8.0f + c.tangent);
    }
}

TEST_F(CableTest, StripHasStepsPlusOnePointsFromEndToEnd)
{
    Cable::ControlPoints p = between(0.0f, 100.0f, 60.0f, 0.0f);
    std::vector<Vec3f> strip = Cable::stripPoints(p, 30, 1.0f / 30.0f);
    ASSERT_EQ(strip.size(), 31u);
    EXPECT_FLOAT_EQ(strip.front().x, p[0].x);
    EXPECT_NEAR(strip.back().x, p[3].x, 1e-4);
    EXPECT_NEAR(strip.back().y, p[3].y, 1e-4);
    // x runs monotonically between the ends.
    for (size_t i = 1; i < strip.size(); ++i)
        EXPECT_GE(strip[i].x, strip[i - 1].x);
    EXPECT_EQ(Cable::stripPoints(p, 1, 1.0f).size(), 2u);
}

TEST_F(CableTest, PointHitsOnStraightAndCurvedCables)
{
    // A horizontal straight cable from (4, 0) to (104, 8): ends at the same
    // height m = 0, the input's top at 8.
    Cable::ControlPoints flat = between(0.0f, 0.0f, 100.0f, 0.0f);
    Cable::ControlPoints level{Vec3f{0.0f, 50.0f, 0.0f}, Vec3f{0.0f, 50.0f, 0.0f}, Vec3f{100.0f, 50.0f, 0.0f},
                               Vec3f{100.0f, 50.0f, 0.0f}};
    // A downward cable, nearly vertical (2 units apart in x).
    Cable::ControlPoints steep = between(0.0f, 200.0f, 2.0f, 0.0f);
    struct Case {
        const char* what;
        const Cable::ControlPoints* p;
        int32_t steps;
        int32_t a, b;
        bool hit;
    } cases[] = {
        {"straight: midpoint", &level, 1, 50, 50, true},
        {"straight: 4 beside", &level, 1, 50, 54, true},
        {"straight: 5 beside", &level, 1, 50, 55, false},
        {"straight: past the end", &level, 1, 110, 50, false},
        {"straight: slanted midpoint", &flat, 1, 54, 4, true},
        {"curved: on the curve", &steep, 30, 5, 100, true},
        {"curved: 4 above the curve", &steep, 30, 5, 104, true},
        {"curved: outside the box", &steep, 30, 40, 100, false},
        {"curved: flat midpoint", &flat, 30, 54, 4, true},
        {"curved: 6 beside flat", &flat, 30, 54, 10, false},
    };
    // The margin shows around the level cable at y = 50: 54 still hits, 55 does not. The flat
    // cable runs from (4, 0) to (104, 8), so its middle is (54, 4) with 1 step as with 30, and the
    // point at y = 10 is 6 away.
    for (const Case& c : cases) {
        // A nearly vertical cable is found within 4 units in y of its curve.
        EXPECT_EQ(Cable::curveHit(*c.p, c.steps, 1.0f / float(c.steps), c.a, c.b), c.hit) << c.what;
    }
}

TEST_F(CableTest, BoxHitsTheCurveOrWrapsAStraightCable)
{
    Cable::ControlPoints p = between(0.0f, 100.0f, 100.0f, 0.0f);  // (4,100) to (104,8)
    Cable::ControlPoints level{Vec3f{0.0f, 50.0f, 0.0f}, Vec3f{0.0f, 50.0f, 0.0f}, Vec3f{100.0f, 50.0f, 0.0f},
                               Vec3f{100.0f, 50.0f, 0.0f}};
    // The height difference of 100 is also the tangent, so the inner points are at y = 0 and y =
    // 108. Halfway the curve is at y = (100 + 3 * 0 + 3 * 108 + 8) / 8 = 54, which is inside this
    // box.
    EXPECT_TRUE(Cable::curveInBox(p, 30, 1.0f / 30.0f, 40, 40, 70, 70));
    EXPECT_FALSE(Cable::curveInBox(p, 30, 1.0f / 30.0f, 200, 40, 300, 70));
    EXPECT_TRUE(Cable::curveInBox(level, 1, 1.0f, -10, 40, 200, 60));   // wholly inside
    // Both ends, x = 0 and x = 100, are outside this box, so looking at the end points alone would
    // miss the cable; the segment between them has to be tested.
    EXPECT_TRUE(Cable::curveInBox(level, 1, 1.0f, 40, 40, 60, 60));     // crossing
    // The box starts 1 unit above the cable and misses it: unlike a point hit, a box gets no
    // margin of 4.
    EXPECT_FALSE(Cable::curveInBox(level, 1, 1.0f, 40, 51, 60, 60));    // above
}

TEST_F(CableTest, CableJoinsThePinsOfItsLinkAndTellsWhatItIs)
{
    auto* src = module("Src", 0, 2);
    auto* dst = module("Dst", 2, 0);
    src->getConnectors(1)[1].name = "right";
    dst->getConnectors(0)[0].name = "left";
    Body* from = body(src, 0.0f, 100.0f);
    Body* to = body(dst, 0.0f, 0.0f);
    Cable* c = cable(GroupFixture::link(*src, 1, *dst, 0));
    ASSERT_TRUE(c->isValid());
    EXPECT_EQ(c->source, pin(from, 1, 1));
    EXPECT_EQ(c->target, pin(to, 0, 0));
    EXPECT_EQ(c->sourceBody, from);
    EXPECT_EQ(c->source->cables.at(c->id), c);
    EXPECT_EQ(c->normalColour, skinColour("cable.sample.color"));
    EXPECT_EQ(c->statusText(), "Src - right to Dst - left");
    EXPECT_EQ(scene->findCable(c->link), c);

    delete scene->removeChild(c);
    EXPECT_TRUE(pin(from, 1, 1)->cables.empty());
}

TEST_F(CableTest, LinkWithoutBothPinsGivesAnInvalidCable)
{
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    body(src);
    body(dst);
    struct Case {
        // The first link names a target module that does not exist; the second asks for output 3
        // of a module whose single output has index 0.
        Link link;
    } cases[] = {{{src->uidRef(), 0, "UID_missing", 0}}, {{src->uidRef(), 3, dst->uidRef(), 0}}};
    for (const Case& c : cases) {
        LogCapture log;
        Cable made(scene.get(), c.link);
        EXPECT_FALSE(made.isValid());
        EXPECT_TRUE(log.contains("Cable ctor src or dst is 0"));
        // The cable is a local with the scene as its parent, so it is detached before its scope
        // ends.
        scene->removeChild(&made);
    }
}

TEST_F(CableTest, UnnamedPinShowsItsTypeAndDirection)
{
    auto* synth = add<CanvasModule>(*root, "Synth", "com.tarvik.test.Synth", 0, 1, 1, 0);
    synth->getConnectors(0)[0].name.clear();
    Body* b = body(synth);
    Connector* midiIn = nullptr;
    for (GLObject* child : b->getChildren())
        if (auto* p = dynamic_cast<Connector*>(child); p && p->signalType == SignalMIDI)
            midiIn = p;
    ASSERT_NE(midiIn, nullptr);
    midiIn->setHover(true);
    EXPECT_EQ(status.back(), "MIDI input");
}

TEST_F(CableTest, GroupPinsAreNamedFromTheGroupsOppositeList)
{
    pins(*root, 1, 1);
    root->getConnectors(0)[0].name = "In L";
    root->getConnectors(1)[0].name = "Out L";
    // Inside the group its input is a source (direction 1).
    Connector source(scene.get(), root.get(), 1, 0, 0, 8.0, 8.0, 0, {});
    Connector sink(scene.get(), root.get(), 0, 0, 0, 8.0, 8.0, 0, {});
    EXPECT_EQ(source.statusText(), "In L");
    EXPECT_EQ(sink.statusText(), "Out L");
    scene->removeChild(&source);
    scene->removeChild(&sink);
}

TEST_F(CableTest, HoverGrowsOnceAndTheLockKeepsThePinAsItIs)
{
    useSkin({{"connector.hover.delta", "2"}});
    Body* b = body(module("Tone", 1, 0), 0.0f, 0.0f);
    Connector* in = pin(b, 0, 0);
    Vec3f at = in->position;
    double w = in->width;
    in->setHover(true);
    in->setHover(true);
    // The delta of 2 is added on both sides: the width grows by 4 and the left edge moves by 2.
    // The second setHover(true) must add nothing, or leaving the pin would not restore its width.
    EXPECT_DOUBLE_EQ(in->width, w + 4.0);
    EXPECT_FLOAT_EQ(in->position.x, at.x - 2.0f);
    in->setHover(false);
    EXPECT_DOUBLE_EQ(in->width, w);
    in->hoverLock = true;
    in->setHover(true);
    EXPECT_FALSE(in->hovered);
    EXPECT_DOUBLE_EQ(in->width, w);
}

TEST_F(CableTest, SelectedCableKeepsItsPinsEnlargedUntilDeselected)
{
    useSkin({{"connector.hover.delta", "2"}});
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    body(src, 0.0f, 100.0f);
    body(dst);
    Cable* c = cable(GroupFixture::link(*src, 0, *dst, 0));
    double w = c->source->width;
    c->setSelected(true);
    EXPECT_DOUBLE_EQ(c->source->width, w + 4.0);
    EXPECT_DOUBLE_EQ(c->target->width, w + 4.0);
    // Hovering over the pin and leaving it must not undo the growth that the selection holds.
    c->target->setHover(true);
    c->target->setHover(false);
    EXPECT_DOUBLE_EQ(c->target->width, w + 4.0);
    c->setSelected(false);
    EXPECT_DOUBLE_EQ(c->source->width, w);
    EXPECT_DOUBLE_EQ(c->target->width, w);
    EXPECT_EQ(status.back(), "");
}

TEST_F(CableTest, DeletedBodyLeavesTheCableWithoutItsPin)
{
    auto* src = module("Src", 0, 1);
    auto* dst = module("Dst", 1, 0);
    Body* from = body(src, 0.0f, 100.0f);
    body(dst);
    Cable* c = cable(GroupFixture::link(*src, 0, *dst, 0));
    // Taken off the scene by hand, so the scene's own sweep does not see it.
    ASSERT_EQ(scene->GLObject::removeChild(from), from);
    delete from;
    // Deleting the body takes its pins along, and the cable has to drop its pointers to both,
    // since the calls below still use it.
    EXPECT_EQ(c->source, nullptr);
    EXPECT_EQ(c->sourceBody, nullptr);
    LogCapture log;
    std::vector<GLObject*> found;
    c->render(0);
    c->hit(0, 0, found);
    c->hitBox(-500, -500, 500, 500, found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(log.contains("Cable::render has no src or dst!!!"));
    EXPECT_TRUE(log.contains("Cable::hit has no src or dst!!!"));
    EXPECT_TRUE(log.contains("Cable::hitBox has no src or dst!!!"));
    c->updateFromSkin();  // no source to take colours from: nothing breaks
    EXPECT_FALSE(c->isValid());
}

} // namespace
} // namespace tarvik::test
