/*
 * Keeps the state of a pin and draws it as an outlined square in its own local coordinates. Both
 * constructors end in finishConstruction, which takes the module's context and the skin colours.
 * Cables register by id through addCable and leave through removeCable, while the destructor
 * clears the pointers of the cables still attached. Hovering changes the stored position and size
 * themselves, so drawing and hit tests follow without further work.
 */
#include "editor/canvas/Connector.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/CanvasText.h"
#include "editor/canvas/Scene.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "widgets/skin/Skin.h"

#include <GL/gl.h>

namespace tarvik {

namespace {

// A parent that is neither a body nor a scene gives null; the pin then gets no context, and
// pinName answers with an empty name.
Nodlet* moduleOfParent(GLObject* parent)
{
    if (auto* body = dynamic_cast<Body*>(parent))
        return body->module;
    if (auto* scene = dynamic_cast<Scene*>(parent))
        return scene->getGroup();
    return nullptr;
}

} // namespace

Connector::Connector(GLObject* parent, int32_t direction, int32_t signalType, int32_t index, int32_t channel,
                     double width, double height, const Vec3f& position)
    : GLObject(parent, position), width(width), height(height), direction(direction), signalType(signalType),
      index(index), channel(channel), module(moduleOfParent(parent))
{
    finishConstruction();
}

Connector::Connector(Scene* scene, Nodlet* group, int32_t direction, int32_t signalType, int32_t index,
                     double width, double height, int32_t channel, const Vec3f& position)
    : GLObject(scene, position), width(width), height(height), direction(direction), signalType(signalType),
      index(index), channel(channel), module(group)
{
    finishConstruction();
}

void Connector::finishConstruction()
{
    if (module)
        setContext(module->getContext());
    updateFromSkin();
}

Connector::~Connector()
{
    // A pin of direction 1 is the source end of its cables and any other pin the target end, so
    // just that end is cleared. The cables themselves are not deleted.
    for (auto& entry : cables) {
        Cable* cable = entry.second;
        if (direction == 1) {
            cable->source = nullptr;
            cable->sourceBody = nullptr;
        } else {
            cable->target = nullptr;
            cable->targetBody = nullptr;
        }
    }
    cables.clear();
}

bool Connector::isGroupPin() const
{
    return dynamic_cast<Scene*>(parent) != nullptr;
}

void Connector::addCable(Cable* cable)
{
    cables[cable->id] = cable;
}

void Connector::removeCable(int32_t cableId)
{
    cables.erase(cableId);
    if (fixed)
        return;
    // The lock has to go first, because setHover leaves the size alone while it is set.
    hoverLock = false;
    quiet = true;
    setHover(false);
    quiet = false;
}

void Connector::setSelected(bool on)
{
    if (fixed)
        return;
    selected = on;
    // The own flag is set first and the parent is told only if its flag differs. A parent that
    // sets its flag and then passes the state down to its pins therefore does not start an endless
    // round.
    if (parent && parent->selected != on)
        parent->setSelected(on);
    for (GLObject* child : children)
        child->setSelected(on);
}

std::string Connector::statusText() const
{
    std::string name = pinName(module, direction, index, isGroupPin());
    if (!name.empty())
        return name;
    static const char* const kWords[] = {"Sample ", "MIDI ", "Magnitude ", "Frequency ", "Discrete "};
    const char* word = signalType >= 0 && signalType < 5 ? kWords[signalType] : kWords[0];
    return translated(word) + translated(direction == 0 ? "input" : "output");
}

void Connector::setHover(bool on)
{
    if (!hoverLock) {
        double d = Skin::instance()->hoverDelta();
        // Only a change of state alters the geometry, so repeated calls do not add up. With a
        // delta of 2, a 10 x 10 pin at (5, 5) becomes 14 x 14 at (3, 3), which keeps its centre at
        // (10, 10).
        if (on && !hovered) {
            position.x -= float(d);
            position.y -= float(d);
            width += 2 * d;
            height += 2 * d;
        } else if (!on && hovered) {
            width -= 2 * d;
            height -= 2 * d;
            position.x += float(d);
            position.y += float(d);
        }
        hovered = on;
    }
    if (on) {
        if (!quiet)
            showStatus(statusText());
    } else {
        showStatus(std::string());
    }
}

void Connector::updateFromSkin()
{
    GLObject::updateFromSkin();
    std::string key = std::string("connector.") + signalWord(signalType) + ".color";
    normalColour = skinColour(key);
    selectedColour = skinColour(key + ".selected");
    hoverColour = skinColour(key + ".hover");
}

void Connector::render(unsigned mode)
{
    (void)mode;
    float w = float(width);
    float h = float(height);
    // The fill takes whatever colour is current when render is called; only the outline sets its
    // own.
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glVertex2f(w, h);
    glVertex2f(0.0f, h);
    glEnd();
    glLineWidth(float(0.4 * scale));
    glColor3f(outlineColour[0], outlineColour[1], outlineColour[2]);
    glBegin(GL_LINE_LOOP);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glVertex2f(w, h);
    glVertex2f(0.0f, h);
    glEnd();
}

void Connector::renderFixed(unsigned mode, float ratio)
{
    (void)ratio;
    render(mode);
}

void Connector::hit(int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    hitWithRect(width, height, x, y, found);
}

void Connector::hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found)
{
    hitBoxWithRect(width, height, x1, y1, x2, y2, found);
}

} // namespace tarvik
