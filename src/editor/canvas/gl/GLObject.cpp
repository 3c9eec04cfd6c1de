/*
 * Keeps the tree of canvas objects and runs the recursive walks over it: moving, hit testing,
 * collecting the selection, refreshing colours and drawing. Positions are absolute, so a method
 * that moves a subtree shifts every node in it, and drawing translates separately for each object
 * instead of nesting transforms. Drawing, hit testing and selection visit children before their
 * parent. A zoom change reaches fixed objects through framePosition, which rewrites the stored
 * position, so within one frame a subtree goes through either drawTree or followRatio, and only
 * once.
 */
#include "editor/canvas/gl/GLObject.h"

#include "editor/canvas/Scene.h"
#include "engine/NodletInstance.h"

#include <GL/gl.h>

#include <algorithm>

namespace tarvik {

namespace {
// Ids start at 0 and count up over the whole process; deleting an object does not free its id.
int32_t idCounter = 0;
} // namespace

GLObject::GLObject(GLObject* parent, const Vec3f& position)
    : id(idCounter++), position(position), defectiveColour(skinColour("defective.color")), parent(parent)
{
    if (parent)
        parent->children.push_back(this);
}

GLObject::~GLObject()
{
    // This destructor does not take the object out of its parent's list. An object deleted on its
    // own therefore has to be detached with removeChild first, or the parent would delete it a
    // second time.
    for (GLObject* child : children)
        delete child;
    children.clear();
}

int32_t GLObject::nextId()
{
    return idCounter;
}

void GLObject::setContext(NodletContext* context)
{
    Contextual::setContext(context);
    instance = dynamic_cast<NodletInstance*>(context);
}

void GLObject::updateFromSkin()
{
    outlineColour = skinColour("outline.color");
    defectiveColour = skinColour("defective.color");
    for (GLObject* child : children)
        child->updateFromSkin();
}

GLObject* GLObject::removeChild(GLObject* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return nullptr;
    // From here the caller owns the child, since the destructor deletes only what is still in the
    // list.
    children.erase(it);
    return child;
}

void GLObject::translate(double dx, double dy, double dz)
{
    position.x += float(dx);
    position.y += float(dy);
    position.z += float(dz);
}

void GLObject::translateBy(const Vec3f& vector)
{
    position.x += vector.x;
    position.y += vector.y;
    position.z += vector.z;
    for (GLObject* child : children)
        child->translateBy(vector);
}

void GLObject::setPosition(double x, double y, double z)
{
    position = {float(x), float(y), float(z)};
}

void GLObject::moveTo(const Vec3f& point)
{
    // Taken before position is overwritten: a move from x 10 to x 25 shifts every descendant by
    // 15.
    Vec3f delta{point.x - position.x, point.y - position.y, point.z - position.z};
    position = point;
    for (GLObject* child : children)
        child->translateBy(delta);
}

void GLObject::renderFixed(unsigned mode, float ratio)
{
    (void)ratio;
    render(mode);
}

void GLObject::hit(int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    for (GLObject* child : children)
        child->hit(x, y, found);
}

void GLObject::hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found)
{
    for (GLObject* child : children)
        child->hitBox(x1, y1, x2, y2, found);
}

void GLObject::syncColour()
{
    for (GLObject* child : children)
        child->syncColour();
}

void GLObject::collectSelected(GLObject* object, std::vector<GLObject*>& out)
{
    for (GLObject* child : object->children)
        collectSelected(child, out);
    if (object->selected)
        out.push_back(object);
}

const RGBA& GLObject::currentColour() const
{
    if (selected)
        return selectedColour;
    if (hovered)
        return hoverColour;
    return normalColour;
}

Vec3f GLObject::framePosition(float ratio)
{
    // The division is stored, not just returned: x 100 at ratio 2.0 becomes 50, and a second call
    // with the same ratio would make it 25.
    if (ratio != 1.0f && fixed) {
        position.x /= ratio;
        position.y /= ratio;
        position.z /= ratio;
    }
    return position;
}

void GLObject::drawTree(GLObject* object, unsigned mode, float ratio)
{
    // The children are drawn before this object's translation is applied, because their positions
    // do not build on it.
    for (GLObject* child : object->children)
        drawTree(child, mode, ratio);
    const RGBA& colour = object->currentColour();
    glColor3f(colour[0], colour[1], colour[2]);
    bool scaled = ratio != 1.0f && object->fixed;
    Vec3f at = object->framePosition(ratio);
    glTranslatef(at.x, at.y, at.z);
    if (scaled)
        object->renderFixed(mode, ratio);
    else
        object->render(mode);
    // Undone by the opposite translation, not by a matrix stack, so render and renderFixed must
    // leave the modelview matrix as they found it.
    glTranslatef(-at.x, -at.y, -at.z);
}

void GLObject::followRatio(GLObject* object, float ratio)
{
    if (ratio == 1.0f)
        return;
    for (GLObject* child : object->children)
        followRatio(child, ratio);
    object->framePosition(ratio);
}

bool GLObject::rectHit(const Vec3f& corner, double width, double height, int32_t x, int32_t y)
{
    return corner.x <= x && x <= corner.x + width && corner.y <= y && y <= corner.y + height;
}

bool GLObject::rectInBox(const Vec3f& corner, double width, double height, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2)
{
    // With a corner at 10 and width 20, a box from 5 to 12 passes by the first test and one from
    // 15 to 40 by the second; one from 30 to 40 only touches the edge and fails.
    bool xs = (x1 < corner.x && x2 > corner.x) || (corner.x < x1 && x1 < corner.x + width);
    bool ys = (y1 < corner.y && y2 > corner.y) || (corner.y < y1 && y1 < corner.y + height);
    return xs && ys;
}

void GLObject::hitWithRect(double width, double height, int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    // The qualified call runs the base walk over the children. An unqualified one would dispatch
    // to an override, which would recurse without end if it calls this helper.
    GLObject::hit(x, y, found);
    if (rectHit(position, width, height, x, y))
        found.push_back(this);
}

void GLObject::hitBoxWithRect(double width, double height, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              std::vector<GLObject*>& found)
{
    GLObject::hitBox(x1, y1, x2, y2, found);
    if (rectInBox(position, width, height, x1, y1, x2, y2))
        found.push_back(this);
}

Scene* GLObject::rootScene() const
{
    const GLObject* object = this;
    while (object->parent)
        object = object->parent;
    return dynamic_cast<Scene*>(const_cast<GLObject*>(object));
}

void GLObject::showStatus(const std::string& text) const
{
    if (Scene* scene = rootScene())
        scene->showStatus(text);
}

} // namespace tarvik
