/*
 * Lines up or spreads out the selected module bodies. The constructor records each body's place
 * under its module's UID and part number, and Do computes from those records, not from present
 * positions, so a redo starts from the same numbers. Changes go to the module's stored geometry
 * and, through moveBody, to the bodies in the scene; modules no longer found are skipped.
 */
#include "editor/commands/modules/AlignCommand.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

// The table runs parallel to the menu ids from AlignLeft to DistributeVertically, so both must
// keep the same order: AlignLeft + 2 gives Top. An id outside that range gives Left.
int32_t AlignCommand::modeOfMenuId(int id)
{
    static const int32_t modes[] = {Left, Right, Top, Bottom, CenterHorizontally, CenterVertically,
                                    DistributeHorizontally, DistributeVertically};
    return id >= CanvasMenuIds::AlignLeft && id <= CanvasMenuIds::DistributeVertically ? modes[id - CanvasMenuIds::AlignLeft] : Left;
}

AlignCommand::AlignCommand(const std::vector<GLObject*>& selection, NodletInstance* instance, int32_t mode)
    : CommandBase(_("Align Selection"), instance), mode_(mode)
{
    for (GLObject* object : selection) {
        auto* body = dynamic_cast<Body*>(object);
        if (!body || !body->module)
            continue;
        NodletRect rect = body->module->getGeometry(size_t(body->part));
        const Key key{body->module->getUID(), body->part};
        // Two records of one place: saved_ takes the body's size on the canvas for the arithmetic,
        // geometry_ the module's own rectangle, which Undo puts back last.
        saved_[key] = {rect.x, rect.y, float(body->width), float(body->height)};
        geometry_[key] = {rect.x, rect.y, rect.w, rect.h};
    }
}

void AlignCommand::setGeometry(Nodlet* module, int32_t part, const Place& place)
{
    module->setGeometry(NodletRect{place[0], place[1], place[2], place[3]}, size_t(part));
}

// Does nothing without a scene, so callers also store the rectangle through setGeometry.
void AlignCommand::moveBody(const Key& key, float x, float y) const
{
    Nodlet* module = findNodletByUID(key.first);
    Scene* s = scene();
    if (!module || !s)
        return;
    std::vector<Body*> bodies;
    s->bodiesOf(module, bodies);
    for (Body* body : bodies) {
        if (body->part != key.second)
            continue;
        // Copied before setPosition changes it, as the pins are shifted by the difference: a body
        // going from x 10 to 35 moves them by 25.
        const Vec3f was = body->position;
        body->setPosition(x, y, 0.0);
        for (GLObject* pin : body->getChildren())
            pin->translateBy(Vec3f{x - was.x, y - was.y, -was.z});
        module->setGeometry(NodletRect{x, y, 0.0f, 0.0f}, size_t(key.second));
    }
}

bool AlignCommand::Do()
{
    markModified();
    if (saved_.empty()) {
        requestRedraw();
        return true;
    }
    float minX = saved_.begin()->second[0], maxRight = minX + saved_.begin()->second[2];
    float minY = saved_.begin()->second[1], maxY = minY, maxTop = minY + saved_.begin()->second[3];
    for (const auto& [key, p] : saved_) {
        minX = std::min(minX, p[0]);
        maxRight = std::max(maxRight, p[0] + p[2]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
        maxTop = std::max(maxTop, p[1] + p[3]);
    }
    switch (mode_) {
    case CenterHorizontally:
    case Top:
    case Bottom: {
        const float y = mode_ == Top ? maxY : mode_ == Bottom ? minY : (minY + maxTop) * 0.5f;
        // Bodies of one module now share a y, so a later one that overlaps the first moves 25
        // along x: first at 40, second at 60 and 100 wide gives 85. A second body at 140 would
        // only touch and stays.
        std::map<std::string, float> firstX;
        for (const auto& [key, p] : saved_) {
            float x = p[0];
            auto first = firstX.find(key.first);
            if (first == firstX.end()) {
                firstX[key.first] = x;
            } else {
                // The second body of a split device is moved off the first.
                const float fx = first->second, w = p[2];
                if (fx == x || (fx > x && fx < x + w) || (x > fx && x < fx + w))
                    x += 25.0f;
            }
            if (!findNodletByUID(key.first))
                continue;
            moveBody(key, x, y);
            setGeometry(findNodletByUID(key.first), key.second, {x, y, p[2], p[3]});
        }
        break;
    }
    case CenterVertically:
    case Left:
    case Right:
        for (const auto& [key, p] : saved_) {
            // Right and centre allow for each body's own width. With x 0 width 100 and x 50 width
            // 200, the right edge is 250: Right gives 150 and 50, CenterVertically 75 and 25.
            const float x = mode_ == Left ? minX : mode_ == Right ? maxRight - p[2] : (minX + maxRight - p[2]) * 0.5f;
            Nodlet* module = findNodletByUID(key.first);
            if (!module)
                continue;
            setGeometry(module, key.second, {x, p[1], p[2], p[3]});
            moveBody(key, x, p[1]);
        }
        break;
    case DistributeHorizontally:
    case DistributeVertically: {
        const bool horizontal = mode_ == DistributeHorizontally;
        const int axis = horizontal ? 0 : 1;
        std::vector<std::pair<Key, Place>> order(saved_.begin(), saved_.end());
        std::stable_sort(order.begin(), order.end(), [axis](const auto& a, const auto& b) {
            return std::trunc(a.second[axis]) < std::trunc(b.second[axis]);
        });
        float running = float(std::trunc(order.front().second[axis]));
        for (const auto& [key, p] : order) {
            Place now = p;
            now[axis] = running;
            // The gap is 20 along x and 50 along y: widths 100 and 80 starting at 10 give x 10 and
            // 130. It advances before the lookup, so a module no longer found still keeps its
            // space.
            running += horizontal ? 20.0f + p[2] : 50.0f + p[3];
            Nodlet* module = findNodletByUID(key.first);
            if (!module)
                continue;
            setGeometry(module, key.second, now);
            moveBody(key, now[0], now[1]);
        }
        break;
    }
    default:
        break;
    }
    requestRedraw();
    return true;
}

bool AlignCommand::Undo()
{
    restoreModified();
    // The constructor gives saved_ and geometry_ the same keys, so each lookup in geometry_ below
    // finds its entry.
    for (const auto& [key, p] : saved_) {
        Nodlet* module = findNodletByUID(key.first);
        if (!module)
            continue;
        setGeometry(module, key.second, p);
        moveBody(key, p[0], p[1]);
        // The rectangle exactly as it was, so the saved patch is too.
        setGeometry(module, key.second, geometry_[key]);
    }
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
