/*
 * Owns the view of one group: it sets up OpenGL, draws the child objects and answers searches and
 * hit tests over them. initGL has to run with a current context before setViewport or a frame has
 * any effect. A frame is beginFrame, then drawSome until it returns true, then endFrame, which
 * lays the radar, the group path and the gesture marks over the children. The hovered object, the
 * insert candidates, the gesture and the pin index all refer to children, so reset and
 * removeChildren drop those references before the children go.
 */
#include "editor/canvas/Scene.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/SortedSet.h"
#include "editor/canvas/gl/FtglFonts.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/skin/Skin.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace tarvik {

namespace {

void colour3(const RGBA& c)
{
    glColor3f(c[0], c[1], c[2]);
}

// Any two opposite corners will do, in either order. Colour, width and stipple are those current
// at the call.
void lineLoop(float x0, float y0, float x1, float y1)
{
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// The UTF-8 text of the characters 0x20 to 0xFE, to warm the glyph cache.
std::string latin1Characters()
{
    std::string out;
    for (unsigned c = 0x20; c <= 0xFE; ++c) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Characters from 0x80 up take two bytes in UTF-8: 0xE9 becomes 0xC3 (0xC0 | 3)
            // followed by 0xA9 (0x80 | 0x29).
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

Scene::Scene(NodletInstance* instance, NodletGroup* group, SceneHost& host)
    : GLObject(nullptr, Vec3f{}), group_(group), instance_(instance), host_(host)
{
    Log::info("Scene ctor");
    updateFromSkin();
}

Scene::~Scene()
{
    Log::info("Scene dtor in");
    fonts_.reset();
    Log::info("Scene dtor out");
}

// Callers divide by the zoom, so a scene without a group answers 1.0 rather than 0.
double Scene::getZoom() const
{
    return group_ ? group_->zoom : 1.0;
}

void Scene::applyClearColour() const
{
    glClearColor(backgroundColour_[0], backgroundColour_[1], backgroundColour_[2], 1.0f);
}

void Scene::updateFromSkin()
{
    backgroundColour_ = skinColour("background.color");
    // Without OpenGL set up there is no context to give the colour to;
    // initGL gives it.
    if (!notReady_)
        applyClearColour();
    radarTextColour_ = skinColour("radar.font.color");
    radarFrameColour_ = skinColour("radar.box.color");
    radarContentColour_ = skinColour("radar.content.color");
    selectionBoxColour_ = skinColour("selectionbox.color");
    GLObject::updateFromSkin();
}

// Loads and sizes all faces in a local object and installs it at the end. A face that fails is
// logged and the rest go on; a standard exception is logged too, so fonts_ is still set
// afterwards, which initGL relies on when it renders through it.
void Scene::initFonts()
{
    Log::info("Scene initFonts in");
    fonts_.reset();
    int32_t fontSize = 12;
    int32_t italicSize = 12;
    int32_t hudSize = 12;
    readConfigIntValue("GL.fontSize", fontSize);
    readConfigIntValue("GL.italicSize", italicSize);
    readConfigIntValue("GL.hudSize", hudSize);
    auto fonts = std::make_unique<FtglFonts>();
    Skin* skin = Skin::instance();
    try {
        // Indexed by face value, so the order must match CanvasFonts::Face. Each of the four files
        // appears twice, once for the plain face and once for its 2x face, and in the second half
        // state comes before hud.
        const std::string* files[CanvasFonts::kFaceCount] = {
            &skin->bodyFont(), &skin->groupsFont(), &skin->hudFont(),   &skin->stateFont(),
            &skin->bodyFont(), &skin->groupsFont(), &skin->stateFont(), &skin->hudFont()};
        int errors[CanvasFonts::kFaceCount];
        for (int face = 0; face < CanvasFonts::kFaceCount; ++face)
            errors[face] = fonts->load(CanvasFonts::Face(face), *files[face]);
        Log::info("Loading Fonts...");
        static const std::pair<CanvasFonts::Face, const char*> kLoadErrors[] = {
            {CanvasFonts::Normal, "Unable to load font: "},
            {CanvasFonts::Hud, "Unable to load hud font: "},
            {CanvasFonts::Italic, "Unable to load italic font: "},
            {CanvasFonts::State, "Unable to load state font: "},
            {CanvasFonts::Normal2x, "Unable to load font2x: "},
            {CanvasFonts::Italic2x, "Unable to load italic font2x: "},
            {CanvasFonts::State2x, "Unable to load state font2x: "},
            {CanvasFonts::Hud2x, "Unable to load hud font2x: "},
        };
        for (const auto& [face, line] : kLoadErrors)
            if (errors[face] != 0)
                Log::error("%s%s", line, files[face]->c_str());
    } catch (const std::exception&) {
        Log::error("Major problem when loading fonts");
    }
    Log::info("Setting Fonts sizes...");
    try {
        double s = scale_;
        // Sizes grow with the scale: at scale 2 a fontSize of 12 gives 24 for Normal and 48 for
        // Normal2x. The state font has no setting and starts from 10.
        const struct {
            CanvasFonts::Face face;
            double size;
            const char* error;
        } kSizes[] = {
            {CanvasFonts::Italic, italicSize * s, "Unable to set italic font size"},
            {CanvasFonts::Normal, fontSize * s, "Unable to set font size"},
            {CanvasFonts::Hud, hudSize * s, "Unable to set hud font size"},
            {CanvasFonts::State, 10 * s, "Unable to set state font size"},
            {CanvasFonts::Normal2x, 2 * s * fontSize, "Unable to set font2x size"},
            {CanvasFonts::Italic2x, 2 * s * italicSize, "Unable to set italic font2x size"},
            {CanvasFonts::State2x, 20 * s, "Unable to set state font2x size"},
            {CanvasFonts::Hud2x, 2 * s * hudSize, "Unable to set hud font2x size"},
        };
        // A negative size is raised to 0 first, because converting a negative double to unsigned
        // is undefined. Fractions are cut off, so 12.5 becomes 12.
        for (const auto& entry : kSizes)
            if (!fonts->setSize(entry.face, unsigned(std::max(0.0, entry.size))))
                Log::error("%s", entry.error);
    } catch (const std::exception&) {
        Log::error("Major problem when setting font size");
    }
    fonts_ = std::move(fonts);
    Log::info("Scene initFonts out");
}

// Does its work once; later calls return at the first test. It needs a current OpenGL context,
// since it changes state and queries the driver directly.
void Scene::initGL()
{
    if (!notReady_)
        return;
    Log::info("Entering OpenGL scene init");
    applyClearColour();
    radarTextColour_ = skinColour("radar.font.color");
    glDisable(GL_DEPTH_TEST);
    // Texturing stays on while the glyphs are rendered and the images loaded, and is switched off
    // again below so that pins and lines are drawn in plain colours.
    glEnable(GL_TEXTURE_2D);
    // setViewport is ignored until this method has finished, so the viewport in force is read back
    // here to give the first frame one.
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    viewport_ = {view[0], view[1], view[2], view[3]};
    // glGetString may return null, which must not reach a %s format.
    auto glString = [](GLenum name) {
        const GLubyte* text = glGetString(name);
        return text ? reinterpret_cast<const char*>(text) : "";
    };
    Log::info("OpenGL Version: %s", glString(GL_VERSION));
    Log::info("OpenGL Vendor: %s", glString(GL_VENDOR));
    Log::info("OpenGL Renderer: %s", glString(GL_RENDERER));
    Log::info("OpenGL Extensions: %s", glString(GL_EXTENSIONS));
    int32_t antialiased = 1;
    readConfigIntValue("GL.antialiasedlines", antialiased);
    if (antialiased != 0) {
        glEnable(GL_LINE_SMOOTH);
        Log::info("Using OpenGL Antialiased Lines");
    } else {
        glDisable(GL_LINE_SMOOTH);
        Log::info("Not using OpenGL Antialiased Lines");
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    initFonts();
    fonts_->render(CanvasFonts::Normal, latin1Characters());
    Log::info("Loading Textures...");
    Skin::instance()->loadImages();
    glDisable(GL_TEXTURE_2D);
    Log::info("Exiting OpenGL scene init");
    // Cleared last, so no frame can begin with fonts or images half loaded.
    notReady_ = false;
}

// Puts the origin in the middle of the view with one unit per window pixel and y pointing up: a
// width of 800 spans -400 to 400.
void Scene::storeViewport(const Viewport& viewport)
{
    viewport_ = viewport;
    float w = float(viewport.width);
    float h = float(viewport.height);
    projection_ = Mat4f::ortho(-w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, -1.0f, 1.0f);
}

void Scene::setViewport(int width, int height)
{
    if (notReady_)
        return;
    // The given size is multiplied by the scale and cut to whole pixels: 801 at scale 1.5 gives
    // 1201.
    Viewport view{0, 0, int(std::trunc(scale_ * width)), int(std::trunc(scale_ * height))};
    glViewport(view.x, view.y, view.width, view.height);
    storeViewport(view);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.m.data());
    // Reads viewport_, so it must come after storeViewport.
    layoutGroupPins();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Puts the group's own pins in one row along the top and one along the bottom edge. Inside the
// group its inputs act as sources, so the pins of direction 1 are centred by the size of list 0
// and the others by that of list 1. At zoom 1, three pins in a row stand at x = -20, 0 and 20.
void Scene::layoutGroupPins()
{
    if (!group_)
        return;
    double z = getZoom();
    double h = viewport_.height;
    double nIn = double(group_->getConnectors(0).size());
    double nOut = double(group_->getConnectors(1).size());
    int k = 0;
    int j = 0;
    for (GLObject* child : children) {
        auto* pin = dynamic_cast<Connector*>(child);
        if (!pin)
            continue;
        if (pin->direction == 1) {
            pin->position.x = float((k * 20 * z - 10 * (nIn - 1) / z) / z);
            // Dividing by the zoom cancels it in the drawing: for a height of 600 at zoom 2 this
            // is 140, shown 280 pixels above the centre and so 20 below the top edge.
            pin->position.y = float((h / 2 - 20) / z);
            ++k;
        } else {
            pin->position.x = float((j * 20 * z - 10 * (nOut - 1) / z) / z);
            pin->position.y = float((-h / 2 + 20) / z);
            ++j;
        }
    }
}

Scene::Bounds Scene::computeContentBounds() const
{
    Bounds b;
    // One position alone has no extent, so a single child gets a box of 15 units a side.
    if (children.size() == 1) {
        const Vec3f& p = children.front()->position;
        return {p.x, p.x + 15.0, p.y, p.y + 15.0};
    }
    for (GLObject* child : children) {
        double x = child->position.x;
        double y = child->position.y;
        if (x < b.minX)
            b.minX = x;
        else if (x >= b.maxX)
            b.maxX = x;
        if (y < b.minY)
            b.minY = y;
        else if (y >= b.maxY)
            b.maxY = y;
    }
    return b;
}

std::string Scene::groupPath() const
{
    if (!group_)
        return {};
    std::string path = group_->getName();
    // Each outer name goes in front, so the outermost group comes first: C inside B inside A gives
    // "A / B / C".
    for (NodletGroup* outer = group_->getParentGroup(); outer; outer = outer->getParentGroup())
        path = outer->getName() + " / " + path;
    return path;
}

// Takes window pixels counted from the lower left corner. After endFrame has set modelView_ the
// result carries the zoom but not the pan: in an 800 x 600 view at zoom 2 the point (800, 600)
// gives (200, 150).
Vec3f Scene::unprojectPoint(float x, float y) const
{
    Vec3f out;
    unproject({x, y, 0.0f}, modelView_, projection_, viewport_, out);
    return out;
}

void Scene::draw()
{
    if (!beginFrame())
        return;
    drawSome({});
    endFrame();
}

// Returns false, with nothing drawn, when OpenGL is not set up or no group is shown; drawSome and
// endFrame must then be left out, as draw does.
bool Scene::beginFrame()
{
    if (notReady_ || !group_)
        return false;
    float z = float(getZoom());
    glClear(GL_COLOR_BUFFER_BIT);
    storeViewport(viewport_);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.m.data());
    glMatrixMode(GL_MODELVIEW);
    // The pan is applied before the zoom, so it counts in scene units: at zoom 2 with a pan of 10,
    // x = 5 lands 30 pixels right of the centre.
    Mat4f viewMatrix = Mat4f::scale(z, z, z) * Mat4f::translation(position.x, position.y, 0.0f);
    glLoadMatrixf(viewMatrix.m.data());

    frameRatio_ = 1.0f;
    // The ratio differs from 1 for a single frame after a zoom change: going from 1.0 to 1.5 gives
    // 1.5 once.
    if (zoomChanged) {
        frameRatio_ = float(getZoom() / previousZoom);
        zoomChanged = false;
    }
    drawnLastFrame_ = 0;
    nextChild_ = 0;
    return true;
}

// Draws from nextChild_ on and returns true when the list is done. goOn is asked only after a
// child was really drawn and while others remain; an empty goOn draws everything in one go. After
// false, the next call resumes where this one stopped.
bool Scene::drawSome(const std::function<bool()>& goOn)
{
    // What lies outside the view is not drawn: a redraw costs what is shown,
    // however large the group. The next child is found by its place in the
    // list: children taken out between two parts cost this frame a few
    // objects, and the change that took them asks for the next frame.
    while (nextChild_ < children.size()) {
        GLObject* child = children[nextChild_++];
        if (cablesHidden_ && dynamic_cast<Cable*>(child))
            continue;
        child->prepareFrame();
        if (outsideView(*child)) {
            // A child out of view still has to take the ratio, because the next frame starts again
            // from 1 and the change would be lost to it.
            followRatio(child, frameRatio_);
            continue;
        }
        drawTree(child, GL_RENDER, frameRatio_);
        ++drawnLastFrame_;
        if (goOn && nextChild_ < children.size() && !goOn())
            return false;
    }
    return true;
}

// The pan is left out of the matrix from here on, as the overlays belong to the window and not to
// the scene. modelView_ must be set before the three drawing calls, which unproject through it,
// and contentBounds before drawRadar reads it.
void Scene::endFrame()
{
    const float z = float(getZoom());
    modelView_ = Mat4f::scale(z, z, z);
    glLoadMatrixf(modelView_.m.data());
    contentBounds = computeContentBounds();
    drawRadar();
    drawGroupPath();
    drawOverlays();
}

// In doubt the child counts as visible: without a box, without a viewport, or with a zoom that is
// not above zero, which includes NaN.
bool Scene::outsideView(const GLObject& child) const
{
    Vec3f low, high;
    if (!child.drawnBox(low, high) || viewport_.width <= 0 || viewport_.height <= 0)
        return false;
    const double z = getZoom();
    if (!(z > 0.0))
        return false;
    // A window point p shows the scene point p / zoom - position (the
    // projection centres the view); pins, names and badges reach out of a
    // box by at most the margin, in window pixels.
    const double halfWidth = (viewport_.width / 2.0 + kCullMargin) / z;
    const double halfHeight = (viewport_.height / 2.0 + kCullMargin) / z;
    // Leaving the margin aside, a view 800 wide at zoom 2 with a pan of 50 shows x from -250 to
    // 150.
    const double left = -halfWidth - position.x, right = halfWidth - position.x;
    const double bottom = -halfHeight - position.y, top = halfHeight - position.y;
    return high.x < left || low.x > right || high.y < bottom || low.y > top;
}

// Draws a frame of 40 pixels a side, times the scale, in the lower right corner, standing for the
// visible area, and in it the box of the content. The content box is not clipped, so it reaches
// beyond the frame when the content reaches beyond the view.
void Scene::drawRadar()
{
    float s = float(scale_);
    float w = float(viewport_.width);
    float h = float(viewport_.height);
    float z = float(getZoom());
    Vec3f v0 = unprojectPoint(0.0f, 0.0f);
    Vec3f v1 = unprojectPoint(w, h);
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    viewport_ = {view[0], view[1], view[2], view[3]};
    Vec3f a = unprojectPoint(w - 50.0f * s, 10.0f * s);
    Vec3f b = unprojectPoint(w - 10.0f * s, 50.0f * s);
    radarFrame[0] = a.x;
    radarFrame[1] = a.y;
    radarFrame[2] = b.x;
    radarFrame[3] = b.y;
    glLineWidth(1.3f * s);
    colour3(radarFrameColour_);
    lineLoop(a.x, a.y, b.x, b.y);

    // Maps scene units to radar units so that the whole view fills the frame. With a width of 800,
    // zoom 2 and scale 1 the view spans 400 units and sx is 0.5 * 40 / 400 = 0.05; 400 units then
    // give 20, which the zoom draws as 40 pixels.
    double sx = (1.0 / z) * (40.0 / (double(v1.x) - v0.x)) * s;
    double sy = (1.0 / z) * (40.0 / (double(v1.y) - v0.y)) * s;
    // v0 lacks the pan, so it is added here to get the distance from the left edge of the visible
    // area.
    radarContent[0] = (contentBounds.minX - v0.x + position.x) * sx + a.x;
    radarContent[1] = (contentBounds.maxX - v0.x + position.x) * sx + a.x;
    radarContent[2] = (contentBounds.minY - v0.y + position.y) * sy + a.y;
    radarContent[3] = (contentBounds.maxY - v0.y + position.y) * sy + a.y;
    const RGBA& c = radarContentColour_;
    glColor4f(c[0], c[1], c[2], c[3]);
    lineLoop(float(radarContent[0]), float(radarContent[2]), float(radarContent[1]), float(radarContent[3]));
    glBegin(GL_QUADS);
    glVertex2f(float(radarContent[0]), float(radarContent[2]));
    glVertex2f(float(radarContent[1]), float(radarContent[2]));
    glVertex2f(float(radarContent[1]), float(radarContent[3]));
    glVertex2f(float(radarContent[0]), float(radarContent[3]));
    glEnd();
}

void Scene::drawGroupPath()
{
    if (!fonts_)
        return;
    float z = float(getZoom());
    Vec3f p = unprojectPoint(float(viewport_.x) + 10.0f, 10.0f);
    const RGBA& c = radarTextColour_;
    glColor4f(c[0], c[1], c[2], c[3]);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Under an identity matrix the unprojected point is multiplied by the zoom again, which keeps
    // place and text size the same at every zoom. The 2x face at half scale gives the normal hud
    // size. The pop restores the matrix drawOverlays needs.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(z * p.x, z * p.y, 0.0f);
    glScalef(0.5f, 0.5f, 1.0f);
    fonts_->render(CanvasFonts::Hud2x, groupPath());
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

void Scene::drawOverlays()
{
    float h = float(viewport_.height);
    if (gestureMode == RubberBand) {
        // Mouse positions count down from the top and unprojectPoint counts up from the bottom,
        // hence h - y. dragX and dragY are offsets from the press point, not positions.
        Vec3f c1 = unprojectPoint(float(pressX), h - float(pressY));
        Vec3f c2 = unprojectPoint(float(pressX + dragX), h - float(dragY) - float(pressY));
        glEnable(GL_LINE_STIPPLE);
        // The two patterns are each other's complement, so a change of blinkPhase swaps dashes and
        // gaps. The factor 5 makes every bit five pixels long.
        glLineStipple(5, blinkPhase == 0 ? 0xAAAA : 0x5555);
        glLineWidth(float(scale_));
        colour3(selectionBoxColour_);
        lineLoop(c1.x, c1.y, c2.x, c2.y);
        glDisable(GL_LINE_STIPPLE);
    } else if (gestureMode == DraggingCable) {
        Vec3f from = unprojectPoint(float(currentX), h - float(currentY));
        Vec3f to = unprojectPoint(float(pressX), h - float(pressY));
        colour3(rubberCableColour);
        glBegin(GL_LINES);
        glVertex2f(from.x, from.y);
        glVertex2f(to.x, to.y);
        glEnd();
    }
}

// Deletes all children and shows another group, or none when given null. hoveredObject is only set
// to null here, without a setHover call, since the object is about to be deleted.
void Scene::reset(NodletGroup* group)
{
    Log::info("Scene::reset in");
    group_ = group;
    hoveredObject = nullptr;
    insertCandidates.clear();
    candidateMap.clear();
    insertMode = false;
    forgetGesture();
    for (GLObject* child : children)
        delete child;
    children.clear();
    pinIndex_.forget();
    Log::info("Scene::reset out");
}

void Scene::forgetHovered()
{
    // Only an object found in the tree is touched: one deleted elsewhere is
    // never dereferenced.
    if (hoveredObject && holds(hoveredObject))
        hoveredObject->setHover(false);
    hoveredObject = nullptr;
}

// Walks the whole tree with its own stack and only compares addresses, so the pointer asked about
// may already be dangling.
bool Scene::holds(const GLObject* object) const
{
    std::vector<const GLObject*> open(children.begin(), children.end());
    while (!open.empty()) {
        const GLObject* next = open.back();
        open.pop_back();
        if (next == object)
            return true;
        open.insert(open.end(), next->getChildren().begin(), next->getChildren().end());
    }
    return false;
}

// Hands the child back to the caller without deleting it; null means it was not a direct child of
// the scene.
GLObject* Scene::removeChild(GLObject* child)
{
    std::vector<GLObject*> removed = removeChildren({child});
    return removed.empty() ? nullptr : removed.front();
}

// Returns the doomed objects that were direct children, in the order of the child list, undeleted.
// Unknown objects are ignored and a repeated one is returned once. The hover ends even when
// nothing is removed.
std::vector<GLObject*> Scene::removeChildren(const std::vector<GLObject*>& doomed)
{
    forgetHovered();
    ++removalPasses_;
    SortedSet<GLObject*> going;
    going.reserve(doomed.size());
    for (GLObject* object : doomed)
        going.add(object);
    going.seal();
    std::vector<GLObject*> removed;
    SortedSet<const GLObject*> bodies;
    // These views point into the uids of the removed modules, which must stay alive until the last
    // erase below.
    SortedSet<std::string_view> uids;
    SortedSet<int32_t> cableIds;
    for (GLObject* child : children) {
        if (!going.count(child))
            continue;
        removed.push_back(child);
        if (auto* cable = dynamic_cast<Cable*>(child))
            cableIds.add(cable->id);
        if (auto* body = dynamic_cast<Body*>(child)) {
            bodies.add(body);
            uids.add(body->module->uidRef());
            // A gesture holding the body's pins ends with them.
            for (GLObject* pin : body->getChildren())
                if (pin == grabbedPin || std::find(pressedPins.begin(), pressedPins.end(), pin) != pressedPins.end())
                    forgetGesture();
        }
    }
    if (removed.empty())
        return removed;
    bodies.seal();
    uids.seal();
    cableIds.seal();
    pinIndex_.forget();
    std::erase_if(insertCandidates, [&](Cable* cable) {
        return going.count(cable) || bodies.count(cable->sourceBody) || bodies.count(cable->targetBody);
    });
    // This reads the parent of each candidate pin, so it has to happen while the pins still exist;
    // the caller may delete the bodies only after the return.
    std::erase_if(candidateMap, [&](const auto& entry) {
        return cableIds.count(entry.first) || bodies.count(entry.second->getParent());
    });
    // A removed body takes the cables naming its module with it.
    std::erase_if(children, [&](GLObject* object) {
        if (going.count(object))
            return true;
        // The cast is spared when no body was removed, since only a removed body draws cables
        // along.
        auto* cable = uids.empty() ? nullptr : dynamic_cast<Cable*>(object);
        return cable && (uids.count(cable->link.producerUID) || uids.count(cable->link.listenerUID));
    });
    return removed;
}

// Hidden cables are passed over just as in drawSome, so what is not shown cannot be hit.
void Scene::hit(int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    for (GLObject* child : children)
        if (!(cablesHidden_ && dynamic_cast<Cable*>(child)))
            child->hit(x, y, found);
}

void Scene::hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found)
{
    for (GLObject* child : children)
        if (!(cablesHidden_ && dynamic_cast<Cable*>(child)))
            child->hitBox(x1, y1, x2, y2, found);
}

namespace {

// The pin of `uid` with that direction and index that the child is or holds.
Connector* pinOf(GLObject* child, const std::string& uid, int32_t direction, int32_t index)
{
    // A pin directly under the scene is checked through its own module, which may be null. For the
    // pins of a body the body's module decides, so one uid comparison rules out all of them.
    if (auto* pin = dynamic_cast<Connector*>(child)) {
        if (pin->module && pin->module->uidRef() == uid && pin->direction == direction && pin->index == index)
            return pin;
    } else if (auto* body = dynamic_cast<Body*>(child)) {
        if (body->module->uidRef() != uid)
            return nullptr;
        for (GLObject* bodyChild : body->getChildren()) {
            auto* bodyPin = dynamic_cast<Connector*>(bodyChild);
            if (bodyPin && bodyPin->direction == direction && bodyPin->index == index)
                return bodyPin;
        }
    }
    return nullptr;
}

} // namespace

// direction is compared with the value stored in the pin, so an input of the shown group is found
// with direction 1. The first match wins; null means there is none.
Connector* Scene::findConnector(Children first, Children last, const std::string& uid, int32_t direction,
                                int32_t index) const
{
    // Over every child the index answers; a child it could not know yet (one
    // still being made when it was taken in) is found by the walk below.
    if (first == children.begin() && last == children.end())
        for (GLObject* candidate : pinIndex_.candidates(children, uid))
            if (Connector* pin = pinOf(candidate, uid, direction, index))
                return pin;
    for (auto it = first; it != last; ++it)
        if (Connector* pin = pinOf(*it, uid, direction, index))
            return pin;
    return nullptr;
}

Cable* Scene::findCable(const Link& link) const
{
    ++searchPasses_;
    for (GLObject* child : children)
        if (auto* cable = dynamic_cast<Cable*>(child); cable && cable->link == link)
            return cable;
    return nullptr;
}

// Appends to out without clearing it and looks only at the given range. Bodies are compared by
// module address, not by uid.
void Scene::findBodies(Children first, Children last, Nodlet* module, std::vector<Body*>& out) const
{
    ++searchPasses_;
    for (auto it = first; it != last; ++it)
        if (auto* body = dynamic_cast<Body*>(*it); body && body->module == module)
            out.push_back(body);
}

// Does the same over all children by way of the pin index instead of a full walk. Null must be
// turned away first, as the uid is read from the module.
void Scene::bodiesOf(const Nodlet* module, std::vector<Body*>& out) const
{
    if (!module)
        return;
    for (GLObject* candidate : pinIndex_.candidates(children, module->uidRef()))
        if (auto* body = dynamic_cast<Body*>(candidate); body && body->module == module)
            out.push_back(body);
}

// The selection is gathered before anything changes, because setSelected may alter parents and
// children as well, as it does for a pin.
void Scene::deselectAll()
{
    std::vector<GLObject*> selection;
    collectSelected(this, selection);
    for (GLObject* object : selection)
        object->setSelected(false);
}

int Scene::selectionCount()
{
    std::vector<GLObject*> selection;
    collectSelected(this, selection);
    return int(selection.size());
}

// Only bodies count; a selected cable adds nothing.
int Scene::selectedBodyCount()
{
    std::vector<GLObject*> selection;
    collectSelected(this, selection);
    return int(std::count_if(selection.begin(), selection.end(),
                             [](GLObject* object) { return dynamic_cast<Body*>(object) != nullptr; }));
}

} // namespace tarvik
