/*
 * Checks the object tree under the canvas on bare objects without a scene, then the matrix
 * functions that turn canvas points into window points and back. Roots are locals, and children
 * made with new belong to their parent until removeChild gives them up. The move functions differ
 * in whether children come along.
 */
#include "editor/canvas/gl/GLMath.h"
#include "editor/canvas/gl/GLObject.h"
#include "editor/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

class GLObjectTest : public ::testing::Test {
protected:
    void SetUp() override { useSkin(); }
    void TearDown() override { Skin::destroy(); }
};

TEST_F(GLObjectTest, IdsGrowByOneAcrossClassesAndAreNeverReused)
{
    // The counter is shared by all objects in the process, so ids are compared with the first one
    // and not with fixed numbers. The id of a is not given out again after a is gone.
    int32_t first;
    {
        GLObject a(nullptr, {});
        first = a.id;
    }
    GLObject b(nullptr, {});
    auto* c = new GLObject(&b, {});
    EXPECT_EQ(b.id, first + 1);
    EXPECT_EQ(c->id, first + 2);
    EXPECT_EQ(GLObject::nextId(), first + 3);
}

TEST_F(GLObjectTest, RemoveChildDetachesWithoutDeletingAndIgnoresStrangers)
{
    GLObject root(nullptr, {});
    auto* child = new GLObject(&root, {});
    auto* grandChild = new GLObject(child, {});
    GLObject stranger(nullptr, {});

    EXPECT_EQ(root.removeChild(&stranger), nullptr);
    EXPECT_EQ(root.getChildren().size(), 1u);
    EXPECT_EQ(root.removeChild(child), child);
    EXPECT_TRUE(root.getChildren().empty());
    ASSERT_EQ(child->getChildren().size(), 1u);
    EXPECT_EQ(child->getChildren()[0], grandChild);
    delete child;
}

TEST_F(GLObjectTest, SelectionIsCollectedInPostOrder)
{
    GLObject root(nullptr, {});
    auto* body = new GLObject(&root, {});
    auto* pin = new GLObject(body, {});
    new GLObject(body, {});
    pin->setSelected(true);
    root.setSelected(true);

    std::vector<GLObject*> out;
    GLObject::collectSelected(&root, out);
    // Children come before their parent, and the starting object itself is included.
    EXPECT_EQ(out, (std::vector<GLObject*>{pin, &root}));
    body->setSelected(true);
    out.clear();
    GLObject::collectSelected(&root, out);
    EXPECT_EQ(out, (std::vector<GLObject*>{pin, body, &root}));
}

TEST_F(GLObjectTest, SelectedColourWinsOverHover)
{
    GLObject o(nullptr, {});
    // Addresses are compared, so the test tells the states apart even if the skin gives two of
    // them the same colour.
    EXPECT_EQ(&o.currentColour(), &o.normalColour);
    o.setHover(true);
    EXPECT_EQ(&o.currentColour(), &o.hoverColour);
    o.setSelected(true);
    EXPECT_EQ(&o.currentColour(), &o.selectedColour);
}

TEST_F(GLObjectTest, FixedObjectsAreDividedByTheZoomRatioOnce)
{
    GLObject o(nullptr, {10.0f, -6.0f, 0.0f});
    o.fixed = true;
    Vec3f at = o.framePosition(1.0f);
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    at = o.framePosition(2.0f);
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.y, -3.0f);
    // The division is written back: 10 / 2 = 5 is returned and is now the stored position too.
    EXPECT_FLOAT_EQ(o.position.x, 5.0f);

    GLObject loose(nullptr, {10.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(loose.framePosition(2.0f).x, 10.0f);
}

TEST_F(GLObjectTest, MoveToCarriesTheSubtreeAndTranslateMovesOneObject)
{
    GLObject o(nullptr, {4.0f, 0.0f, 0.0f});
    auto* child = new GLObject(&o, {5.0f, 5.0f, 0.0f});
    // The move is 10 - 4 = 6, and the child goes from 5 to 11 by the same 6.
    o.moveTo({10.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(o.position.x, 10.0f);
    EXPECT_FLOAT_EQ(child->position.x, 11.0f);
    EXPECT_FLOAT_EQ(child->position.y, 5.0f);

    // Neither of these two calls touches the child, while translateBy below moves both objects.
    o.translate(1.0, 2.0, 0.0);
    o.setPosition(0.0, 0.0, 0.0);
    EXPECT_FLOAT_EQ(child->position.x, 11.0f);
    o.translateBy({1.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(o.position.x, 1.0f);
    EXPECT_FLOAT_EQ(child->position.x, 12.0f);
}

TEST(GLMath, UnprojectUndoesProjectThroughTheCanvasMatrices)
{
    // An 800 x 600 viewport, zoom 1.5, view offset (30, -20).
    Viewport view{0, 0, 800, 600};
    Mat4f projection = Mat4f::ortho(-400.0f, 400.0f, -300.0f, 300.0f, -1.0f, 1.0f);
    Mat4f modelView = Mat4f::scale(1.5f, 1.5f, 1.5f) * Mat4f::translation(30.0f, -20.0f, 0.0f);

    Vec3f window = project({0.0f, 0.0f, 0.0f}, modelView, projection, view);
    // The offset is applied before the zoom and so is scaled by it: 1.5 * 30 = 45 and 1.5 * -20 =
    // -30 from the viewport's middle at (400, 300).
    EXPECT_FLOAT_EQ(window.x, 400.0f + 45.0f);
    EXPECT_FLOAT_EQ(window.y, 300.0f - 30.0f);

    for (Vec3f p : {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{-120.5f, 77.0f, 0.0f}, Vec3f{500.0f, -400.0f, 0.0f}}) {
        Vec3f back;
        ASSERT_TRUE(unproject(project(p, modelView, projection, view), modelView, projection, view, back));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // The lower-left corner of the window is the lower-left of the view.
    Vec3f corner;
    ASSERT_TRUE(unproject({0.0f, 0.0f, 0.0f}, Mat4f::identity(), projection, view, corner));
    EXPECT_FLOAT_EQ(corner.x, -400.0f);
    EXPECT_FLOAT_EQ(corner.y, -300.0f);
}

TEST(GLMath, UnprojectRefusesSingularMatricesAndEmptyViewports)
{
    // The 7s show that a refused call leaves the output alone.
    Vec3f out{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(unproject({1.0f, 1.0f, 0.0f}, Mat4f::scale(0.0f, 1.0f, 1.0f), Mat4f::identity(),
                           Viewport{0, 0, 10, 10}, out));
    EXPECT_FALSE(unproject({1.0f, 1.0f, 0.0f}, Mat4f::identity(), Mat4f::identity(), Viewport{}, out));
    EXPECT_FLOAT_EQ(out.x, 7.0f);
}

} // namespace
} // namespace tarvik::test
