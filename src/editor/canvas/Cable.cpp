/*
 * Draws a link between an output pin and an input pin as a cubic curve and tells whether a point
 * or a selection box touches it. findPins() turns the link's module ids and pin numbers into pin
 * pointers, from which colours, status text and geometry are then read. Drawing, bounds and hit
 * tests share the same four control points, so what can be picked follows what is drawn. The
 * number of line pieces is one setting for all cables; at 1 a cable is a straight line and the hit
 * tests switch to segment tests.
 */
#include "editor/canvas/Cable.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/CanvasText.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "model/module/Nodlet.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvik {

namespace {

int32_t cableSteps = 30;
// Kept equal to 1 / cableSteps, so that the last step lands on the curve's end; change both
// through setSteps().
float cableStep = 1.0f / 30.0f;

// L(x, y) of the line through p0 and p3.
double sideOf(const Vec3f& p0, const Vec3f& p3, double x, double y)
{
    // The sign tells the side and 0 means on the line. For p0 = (0, 0) and p3 = (10, 0) the result
    // is -10y: a point at y = 3 gives -30, one at y = -3 gives 30.
    return (double(p3.y) - p0.y) * x - (double(p3.x) - p0.x) * y + (double(p3.x) * p0.y - double(p0.x) * p3.y);
}

// Works for horizontal and vertical edges only. First the edge's ends must not lie on the same
// side of the line, then the segment's ends must not lie on the same side of the edge. The segment
// (0, 0) to (10, 10) meets the edge (4, 5) to (6, 5): the sides are -10 and 10, and -5 * 5 is not
// above 0.
bool meetsEdge(const Vec3f& p0, const Vec3f& p3, double ex1, double ey1, double ex2, double ey2)
{
    double l1 = sideOf(p0, p3, ex1, ey1);
    double l2 = sideOf(p0, p3, ex2, ey2);
    if (l1 * l2 > 0.0)
        return false;
    if (ey1 == ey2)  // horizontal edge: the segment's ends on both sides of its line
        return (double(p0.y) - ey1) * (double(p3.y) - ey1) <= 0.0;
    return (double(p0.x) - ex1) * (double(p3.x) - ex1) <= 0.0;
}

} // namespace

int32_t Cable::steps()
{
    return cableSteps;
}

float Cable::stepSize()
{
    return cableStep;
}

void Cable::setSteps(int32_t n)
{
    // The lower limit of 1 keeps the division below from meeting zero and leaves at least one line
    // piece to draw.
    cableSteps = std::max(1, n);
    cableStep = 1.0f / float(cableSteps);
}

void Cable::readStepsSetting()
{
    int32_t n = 30;
    readConfigIntValue("GL.cableSteps", n);
    setSteps(n);
}

Cable::Cable(Scene* scene, const Link& link)
    : GLObject(scene, Vec3f{}), link(link), scene(scene)
{
    normalColour = {0.3f, 0.3f, 1.0f, 1.0f};
    findPins();
    // Only a cable with both pins registers itself with them. Otherwise it is marked invalid and
    // keeps the preset colour, since the skin colours depend on the source pin.
    if (source && target) {
        if (Nodlet* listener = findNodletByUID(link.listenerUID))
            setContext(listener->getContext());
        else if (Nodlet* producer = findNodletByUID(link.producerUID))
            setContext(producer->getContext());
        source->addCable(this);
        target->addCable(this);
        updateFromSkin();
        scale = scene->getScale();
    } else {
        valid = false;
        Log::error("Cable ctor src or dst is 0");
    }
}

// Uses the pin pointers as the last findPins() left them, so those pins must still exist when the
// cable is destroyed.
Cable::~Cable()
{
    if (source)
        source->removeCable(id);
    if (target)
        target->removeCable(id);
}

// Direction 1 asks for an output pin and 0 for an input pin. A body pointer stays null when the
// pin is missing or its parent is not a Body, and render() allows for that.
void Cable::findPins()
{
    const std::vector<GLObject*>& all = scene->getChildren();
    source = scene->findConnector(all.begin(), all.end(), link.producerUID, 1, link.producerOutput);
    target = scene->findConnector(all.begin(), all.end(), link.listenerUID, 0, link.listenerInput);
    sourceBody = source ? dynamic_cast<Body*>(source->getParent()) : nullptr;
    targetBody = target ? dynamic_cast<Body*>(target->getParent()) : nullptr;
}

// Looks the pins up again on every call, so it also refreshes the pointers. It can clear valid but
// does not set it again, even if both pins are found later.
bool Cable::isValid()
{
    findPins();
    if (!source || !target)
        valid = false;
    return valid;
}

void Cable::updateFromSkin()
{
    GLObject::updateFromSkin();
    // Without its source pin the cable keeps the colours it has.
    if (!source)
        return;
    std::string key = std::string("cable.") + signalWord(source->signalType) + ".color";
    normalColour = skinColour(key);
    selectedColour = skinColour(key + ".selected");
    hoverColour = skinColour(key + ".hover");
    stipple = skinStipple(source->signalType);
}

void Cable::setSelected(bool on)
{
    selected = on;
    if (!valid)
        return;
    for (GLObject* child : children)
        child->setSelected(on);
    // Selecting a cable also shows its two pins as hovered, except fixed ones. The lock is
    // released before the hover is taken away and set only after it is given, and quiet is up just
    // for the setHover() call.
    for (Connector* pin : {source, target}) {
        if (!pin || pin->fixed)
            continue;
        if (!on)
            pin->hoverLock = false;
        pin->quiet = true;
        pin->setHover(on);
        pin->quiet = false;
        pin->hoverLock = on;
    }
}

// Gives the producer's module and pin, then the listener's, in the form "Osc - out to Echo - in".
// The text is empty if a pin or its module is missing.
std::string Cable::statusText() const
{
    if (!source || !target || !source->module || !target->module)
        return {};
    return source->module->getName() + " - " +
           pinName(source->module, source->direction, source->index, source->isGroupPin()) + translated(" to ") +
           target->module->getName() + " - " +
           pinName(target->module, target->direction, target->index, target->isGroupPin());
}

void Cable::setHover(bool on)
{
    hovered = on;
    showStatus(on ? statusText() : std::string());
}

// Lets the curve leave an output pin downward and enter an input pin from above, each handle
// straight below or above its end. For an output at y 200 and an input of height 10 at y 100, the
// reach is 100: the ends are at 200 and 110, the handles at 100 and 210. The reach stops at 120,
// and is 0 for pins at equal height, which gives a straight line.
Cable::ControlPoints Cable::controlPointsOf(const Connector& from, const Connector& to)
{
    float m = float(std::min(std::abs(int32_t(std::trunc(from.position.y - to.position.y))), 120));
    auto end = [m](const Connector& pin, Vec3f& onPin, Vec3f& handle) {
        float offset = pin.direction == 1 ? 0.0f : float(pin.height);
        float tangent = pin.direction == 1 ? -m : m;
        onPin = {pin.position.x + float(pin.width) / 2.0f, pin.position.y + offset, 0.0f};
        handle = {onPin.x, onPin.y + tangent, 0.0f};
    };
    ControlPoints p;
    end(from, p[0], p[1]);
    // The handle of the second pin goes to p[2] and its end to p[3], so the points stay in curve
    // order.
    end(to, p[3], p[2]);
    return p;
}

bool Cable::controlPoints(ControlPoints& out) const
{
    if (!source || !target)
        return false;
    out = controlPointsOf(*source, *target);
    return true;
}

// Evaluates the same cubic Bezier that render() leaves to the GL evaluator. At t = 0.5 the weights
// are 0.125, 0.375, 0.375 and 0.125.
Vec3f Cable::pointAt(const ControlPoints& p, float t)
{
    float u = 1.0f - t;
    float b0 = u * u * u;
    float b1 = 3.0f * u * u * t;
    float b2 = 3.0f * u * t * t;
    float b3 = t * t * t;
    return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
            b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y, 0.0f};
}

std::vector<Vec3f> Cable::stripPoints(const ControlPoints& p, int32_t steps, float step)
{
    std::vector<Vec3f> out;
    // Both ends are included, so 30 steps give 31 points.
    for (int32_t i = 0; i <= steps; ++i)
        out.push_back(pointAt(p, float(i) * step));
    return out;
}

// True only if the segment meets an edge; one lying wholly inside the box gives false, and
// curveInBox() tests that case itself.
bool Cable::segmentMeetsBox(const Vec3f& p0, const Vec3f& p3, double x1, double y1, double x2, double y2)
{
    return meetsEdge(p0, p3, x1, y1, x2, y1)      // lower
           || meetsEdge(p0, p3, x1, y1, x1, y2)   // left
           || meetsEdge(p0, p3, x1, y2, x2, y2)   // upper
           || meetsEdge(p0, p3, x2, y1, x2, y2);  // right
}

bool Cable::curveHit(const ControlPoints& p, int32_t steps, float step, int32_t a, int32_t b)
{
    (void)step;
    if (steps == 1)
        return segmentMeetsBox(p[0], p[3], a - 4.0, b - 4.0, a + 4.0, b + 4.0);
    // The two ends bound x because each handle shares the x of its end. In y the handles can reach
    // past the ends, so all four points count. A nearly vertical curve has its range widened by 2
    // on each side, which leaves some width to hit.
    double minX = std::min(p[0].x, p[3].x);
    double maxX = std::max(p[0].x, p[3].x);
    if (maxX - minX < 4.0) {
        minX -= 2.0;
        maxX += 2.0;
    }
    double minY = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    double maxY = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (a < minX || a > maxX || b < minY || b > maxY)
        return false;
    float lo = 0.0f;
    float hi = 1.0f;
    // With the ends at most 3 apart, x hardly changes along the curve, so the search halves t by y
    // instead. It goes to smaller t when the point is below b, which takes the curve to run
    // downward from p[0] to p[3].
    if (std::fabs(p[0].x - p[3].x) <= 3.0f) {
        for (int round = 0; round < 9; ++round) {
            float t = (lo + hi) / 2.0f;
            float y = pointAt(p, t).y;
            if (b >= y - 4.0f && b <= y + 4.0f)
                return true;
            if (y < b)
                hi = t;
            else
                lo = t;
        }
        return false;
    }
    // x moves one way from end to end, so halving t finds the place at the mouse's x. For ends at
    // x 0 and 100 and a = 75, the tries give 50, 84.4, 68.4 and 76.8; the last is within 2, and y
    // alone then decides.
    bool rising = p[0].x < p[3].x;
    for (int round = 0; round < 9; ++round) {
        float t = (lo + hi) / 2.0f;
        Vec3f at = pointAt(p, t);
        if (a >= at.x - 2.0f && a <= at.x + 2.0f)
            return b >= at.y - 4.0f && b <= at.y + 4.0f;
        if ((at.x < a) == rising)
            lo = t;
        else
            hi = t;
    }
    return false;
}

bool Cable::curveInBox(const ControlPoints& p, int32_t steps, float step, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2)
{
    double minX = std::min(p[0].x, p[3].x);
    double maxX = std::max(p[0].x, p[3].x);
    double minY = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    double maxY = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (steps == 1) {
        if (segmentMeetsBox(p[0], p[3], x1, y1, x2, y2))
            return true;
        return x1 <= minX && maxX <= x2 && y1 <= minY && maxY <= y2;
    }
    // Cheap overlap test in each direction before any points are computed. It expects ordered
    // corners, x1 below x2 and y1 below y2.
    bool xs = (x1 < minX && x2 > minX) || (minX < x1 && x1 < maxX);
    bool ys = (y1 < minY && y2 > minY) || (minY < y1 && y1 < maxY);
    if (!xs || !ys)
        return false;
    // The curve counts as inside the box as soon as one of its sampled points is; it need not be
    // enclosed.
    for (const Vec3f& at : stripPoints(p, steps, step))
        if (x1 <= at.x && at.x <= x2 && y1 <= at.y && at.y <= y2)
            return true;
    return false;
}

void Cable::render(unsigned mode)
{
    (void)mode;
    ControlPoints p;
    if (!controlPoints(p)) {
        Log::error("Cable::render has no src or dst!!!");
        return;
    }
    GLfloat points[12];
    for (int i = 0; i < 4; ++i) {
        points[i * 3] = p[size_t(i)].x;
        points[i * 3 + 1] = p[size_t(i)].y;
        points[i * 3 + 2] = 0.0f;
    }
    // Four control points with a stride of 3 floats, over t from 0 to 1, match the layout of the
    // array filled above.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, 4, points);
    glEnable(GL_MAP1_VERTEX_3);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, GLushort(stipple & 0xFFFF));
    glLineWidth(float((selected ? 2.5 : 2.0) * scale));
    bool defective = (sourceBody && !sourceBody->module->isEnabled()) ||
                     (targetBody && !targetBody->module->isEnabled());
    // No colour is set for a cable between enabled modules, so it is drawn in whatever colour is
    // current on entry.
    if (defective)
        glColor3f(defectiveColour[0], defectiveColour[1], defectiveColour[2]);
    int32_t n = steps();
    float step = stepSize();
    glBegin(GL_LINE_STRIP);
    for (int32_t i = 0; i <= n; ++i)
        glEvalCoord1f(float(i) * step);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_MAP1_VERTEX_3);
}

bool Cable::drawnBox(Vec3f& low, Vec3f& high) const
{
    ControlPoints p;
    if (!controlPoints(p))
        return false;
    // A Bezier curve stays within the hull of its control points, so their box surely holds it,
    // though it can be larger than the curve.
    low = high = p[0];
    for (const Vec3f& point : p) {
        low = {std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z)};
    }
    return true;
}

void Cable::hit(int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    GLObject::hit(x, y, found);
    ControlPoints p;
    if (!controlPoints(p)) {
        Log::error("Cable::hit has no src or dst!!!");
        return;
    }
    if (curveHit(p, steps(), stepSize(), x, y))
        found.push_back(this);
}

void Cable::hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found)
{
    GLObject::hitBox(x1, y1, x2, y2, found);
    ControlPoints p;
    if (!controlPoints(p)) {
        Log::error("Cable::hitBox has no src or dst!!!");
        return;
    }
    if (curveInBox(p, steps(), stepSize(), x1, y1, x2, y2))
        found.push_back(this);
}

} // namespace tarvik
