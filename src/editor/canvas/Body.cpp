/*
 * Builds and draws the boxes that stand for modules on the canvas and keeps each in step with its
 * module. create() prepares the stored rectangles and then makes one body or two; the constructor
 * reads those rectangles to settle the position and the pin rows. On drawing, render() first goes
 * through prepareFrame(), which refreshes the width, mode and name that the rest of the drawing
 * reads. The move methods go through GLObject and then write the stored rectangle of their own
 * part, so the two bodies of a split module keep separate entries.
 */
#include "editor/canvas/Body.h"

#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/DataRecorder.h"
#include "model/module/Nodlet.h"
#include "model/registry/UnknownNodlet.h"
#include "model/sync/SyncSource.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "widgets/skin/Skin.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

// Matches by substring, so a longer type id that contains either word also counts as duplex.
bool isDuplexType(const std::string& type)
{
    return type.find("SlaveDuplex") != std::string::npos || type.find("AudioDuplex") != std::string::npos;
}

// Converting a negative double to an unsigned integer is undefined in C++, so zero, negative
// values and NaN all give 0 here.
uint32_t truncated(double value)
{
    return value > 0.0 ? uint32_t(value) : 0u;
}

void colourOf(const RGBA& c)
{
    glColor4f(c[0], c[1], c[2], c[3]);
}

} // namespace

bool Body::isSplit(Nodlet* module)
{
    const std::string& type = module->getTypeId();
    if (isDuplexType(type) || type.find("com.tarvik.OSCMIDI") != std::string::npos)
        return true;
    // An unknown module is judged by the type id it has saved, so it keeps its two bodies when
    // that type was a duplex one.
    if (type.find("com.tarvik.UnknownNodlet") != std::string::npos)
        if (auto* unknown = dynamic_cast<UnknownNodlet*>(module))
            return isDuplexType(unknown->getSavedTypeId());
    return false;
}

std::string Body::label() const
{
    std::string type = module->getTypeId();
    if (type.find("com.tarvik.UnknownNodlet") != std::string::npos)
        if (auto* unknown = dynamic_cast<UnknownNodlet*>(module))
            type = unknown->getSavedTypeId();
    // The prefix depends on the duplex types alone: a com.tarvik.OSCMIDI module is split as well,
    // but both its bodies show the plain name.
    if (!isDuplexType(type))
        return module->getName();
    return (part == 0 ? "Output: " : "Input: ") + module->getName();
}

Body* Body::create(Scene* scene, Nodlet* module, const Vec3f& position, double width, double height)
{
    if (!isSplit(module))
        return new Body(scene, module, position, 0, width, height);
    // Both rectangles must be stored before the bodies are made, because the constructor tells a
    // split module by its two rectangles. With fewer than two, each body would get the input row
    // and the output row.
    size_t n = module->getGeometries().size();
    // A single stored rectangle becomes part 1 unchanged, and part 0 is put 50 below it: a stored
    // y of 200 gives 150 for part 0 and 200 for part 1. With none stored, the parts go 50 below
    // and 50 above the given position.
    if (n == 1) {
        NodletRect rect = module->getGeometry(0);
        rect.y -= 50.0f;
        module->setGeometry(rect, 0);
        rect.y += 50.0f;
        module->setGeometry(rect, 1);
    } else if (n == 0) {
        module->setGeometry({position.x, position.y - 50.0f, float(width), float(height)}, 0);
        module->setGeometry({position.x, position.y + 50.0f, float(width), float(height)}, 1);
    }
    Body* inputs = new Body(scene, module, position, 0, width, height);
    new Body(scene, module, position, 1, width, height);
    return inputs;
}

// shownName is initialised by label(), which reads module and part. This works because both are
// declared before shownName in the class; moving them after it would make label() read
// uninitialised members.
Body::Body(Scene* scene, Nodlet* module, const Vec3f& position, int32_t part, double width, double height)
    : GLObject(scene, position), width(width), height(height), module(module), part(part),
      shownName(label()), scene(scene)
{
    setContext(module->getContext());
    double s = scene->getScale();
    Skin* skin = Skin::instance();
    double sIn = std::trunc(skin->inSpacing() * s);
    double sOut = std::trunc(skin->outSpacing() * s);
    size_t rects = module->getGeometries().size();
    // A stored rectangle wins over the position passed in, but only its x and y are used; the size
    // comes from the arguments until layout() recomputes the width.
    if (size_t(part) < rects) {
        NodletRect rect = module->getGeometry(size_t(part));
        this->position.x = rect.x;
        this->position.y = rect.y;
    }
    float x = this->position.x;
    float y = this->position.y;
    if (rects < 2 || part == 0) {
        const std::vector<PinInfo> pins = module->getConnectors(0);
        // Pins are squares of side sIn set at twice that distance, standing on the upper edge.
        // With sIn = 8 they start at x, x + 16 and x + 32.
        for (size_t i = 0; i < pins.size(); ++i) {
            auto* pin = new Connector(this, 0, pins[i].type, int32_t(i), pins[i].indexInType, sIn, sIn,
                                      {x + float(i * 2 * sIn), float(y + height), 0.0f});
            pin->scale = s;
        }
    }
    if (rects < 2 || part == 1) {
        const std::vector<PinInfo> pins = module->getConnectors(1);
        // Output pins hang below the body: starting at y - sOut with height sOut, their tops touch
        // its lower edge.
        for (size_t i = 0; i < pins.size(); ++i) {
            auto* pin = new Connector(this, 1, pins[i].type, int32_t(i), pins[i].indexInType, sOut, sOut,
                                      {x + float(i * 2 * sOut), float(y - sOut), 0.0f});
            pin->scale = s;
        }
    }
    needsLayout = true;
    updateFromSkin();
    // The casts are done once here and give null for a module of another kind. group picks the
    // italic face for the name; the other three choose the badge in badges().
    group = dynamic_cast<NodletGroup*>(module);
    polyphonicAdapter = dynamic_cast<PolyphonicNodlet*>(module);
    dspAdapter = dynamic_cast<DSPAdapter*>(module);
    recorder = dynamic_cast<DataRecorder*>(module);
    // This has to follow updateFromSkin(), which fills topColour and bottomColour from the skin
    // and would overwrite the module's own colour.
    if (module->hasCustomBodyColour()) {
        const float* c = module->getCustomBodyColour();
        setColour({c[0], c[1], c[2], c[3]});
    }
}

void Body::layout()
{
    double s = scene->getScale();
    Skin* skin = Skin::instance();
    double nIn = double(module->getConnectors(0).size());
    double nOut = double(module->getConnectors(1).size());
    CanvasFonts* fonts = scene->getFonts();
    double advance = fonts ? fonts->advance(CanvasFonts::Normal, label()) : 0.0;
    // The widest of the input row, the output row and the name decides. With scale 1, three inputs
    // at spacing 10 need 60 and a name advance of 72.6 needs 5 + 72 = 77, so the width becomes 77
    // + 5 = 82. The rows count double because the gaps are as wide as the pins.
    uint32_t widest = std::max({truncated(2 * nIn * skin->inSpacing() * s),
                                truncated(2 * nOut * skin->outSpacing() * s),
                                truncated(5 * s + double(truncated(advance)))});
    width = double(widest) + 5 * s;
}

std::vector<BodyBadge> Body::badges() const
{
    std::vector<BodyBadge> out;
    char text[32];
    if (module->hasFlags(Nodlet::FlagSyncSource)) {
        auto* source = dynamic_cast<SyncSource*>(module);
        std::snprintf(text, sizeof text, "m%d", source ? int(source->getSourceNumber()) : 0);
        out.push_back({text, activeBadgeColour, 0});
    }
    // A module that can follow a source but has none shows a bare "s" in the inactive colour; one
    // that follows source 2 shows "s2".
    if (module->hasFlags(Nodlet::FlagSyncable)) {
        if (SyncSource* followed = module->getSyncSource()) {
            std::snprintf(text, sizeof text, "s%d", int(followed->getSourceNumber()));
            out.push_back({text, activeBadgeColour, 10});
        } else {
            out.push_back({"s", inactiveBadgeColour, 10});
        }
    }
    // The three kinds share the line at 18, so at most one of them is shown: polyphony comes
    // before the DSP settings, and those before the recording mark.
    if (polyphonicAdapter) {
        std::snprintf(text, sizeof text, "p(%d)", int(polyphonicAdapter->getPolyphony()));
        out.push_back({text, activeBadgeColour, 18});
    } else if (dspAdapter) {
        if (dspAdapter->isResampling()) {
            double factor = dspAdapter->getRateFactor();
            // Factors up to 1 keep four decimals, as 0.5 gives "dsp(0.5000x)"; larger ones are cut
            // to an integer, as 4.0 gives "dsp(4x)".
            if (factor <= 1.0)
                std::snprintf(text, sizeof text, "dsp(%.4fx)", factor);
            else
                std::snprintf(text, sizeof text, "dsp(%dx)", int(factor));
        } else {
            DSPInfo* inner = dspAdapter->getInnerSettings();
            std::snprintf(text, sizeof text, "dsp(%d)", inner ? int(inner->bufferSize) : 0);
        }
        out.push_back({text, activeBadgeColour, 18});
    } else if (recorder && recorder->isRecording()) {
        out.push_back({"rec", {1.0f, 0.0f, 0.0f, 1.0f}, 18});
    }
    return out;
}

std::string Body::hoverText(const std::string& name, const std::string& typeName)
{
    if (typeName.empty() || name.find(typeName) != std::string::npos)
        return name;
    return name + " ( " + typeName + " )";
}

void Body::setSelected(bool on)
{
    selected = on;
    for (GLObject* child : children)
        child->setSelected(on);
}

void Body::setHover(bool on)
{
    hovered = on;
    showStatus(on ? hoverText(module->getName(), module->getInstanceName()) : std::string());
}

void Body::updateFromSkin()
{
    GLObject::updateFromSkin();
    fontColour = skinColour("body.font.color");
    hoverColour = skinColour("body.color.hover");
    selectedColour = skinColour("body.color.selected");
    topColour = skinColour("body.color.top");
    bottomColour = skinColour("body.color.bottom");
    activeBadgeColour = skinColour("body.status.active.font.color");
    inactiveBadgeColour = skinColour("body.status.inactive.font.color");
}

// Derives the lower colour from the given one. If the skin's own body is flat, the custom one is
// flat too; otherwise each channel is multiplied by the colour's luminance. Pure red has luminance
// 0.299, so its lower edge is (0.299, 0, 0), while white stays white. Alpha is kept.
void Body::setColour(const RGBA& c)
{
    topColour = c;
    if (skinColour("body.color.top") == skinColour("body.color.bottom")) {
        bottomColour = c;
    } else {
        float l = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        bottomColour = {l * c[0], l * c[1], l * c[2], c[3]};
    }
    customColour = true;
}

void Body::resetColour()
{
    topColour = skinColour("body.color.top");
    bottomColour = skinColour("body.color.bottom");
    customColour = false;
}

// Acts only when customColour and the module disagree on whether there is a custom colour, so
// repeated calls change nothing once they agree.
void Body::syncColour()
{
    if (customColour && !module->hasCustomBodyColour()) {
        resetColour();
    } else if (!customColour && module->hasCustomBodyColour()) {
        const float* c = module->getCustomBodyColour();
        setColour({c[0], c[1], c[2], c[3]});
    }
}

void Body::writeGeometry(float x, float y, float w, float h)
{
    module->setGeometry({x, y, w, h}, size_t(part));
}

void Body::translate(double dx, double dy, double dz)
{
    GLObject::translate(dx, dy, dz);
    // The offset is added to the stored rectangle rather than taken from position, which keeps the
    // stored width and height.
    NodletRect rect = module->getGeometry(size_t(part));
    writeGeometry(rect.x + float(dx), rect.y + float(dy), rect.w, rect.h);
}

void Body::translateBy(const Vec3f& vector)
{
    GLObject::translateBy(vector);
    // Written after the base call, so that the stored rectangle gets the position as the move left
    // it.
    writeGeometry(position.x, position.y, 0.0f, 0.0f);
}

void Body::setPosition(double x, double y, double z)
{
    GLObject::setPosition(x, y, z);
    writeGeometry(float(x), float(y), 0.0f, 0.0f);
}

void Body::moveTo(const Vec3f& point)
{
    GLObject::moveTo(point);
    writeGeometry(point.x, point.y, 0.0f, 0.0f);
}

void Body::drawText(CanvasFonts::Face face, const std::string& text, float dx, float dy) const
{
    CanvasFonts* fonts = scene->getFonts();
    if (!fonts)
        return;
    float zoom = float(scene->getZoom());
    glPushMatrix();
    // Loading the identity drops the transform in force, so the translation has to include the
    // scene offset itself. With zoom 2, scene offset 10, body x 30 and dx 5, the text starts at 2
    // * 40 + 5 = 85. dx and dy are not zoomed here; callers multiply them beforehand.
    glLoadIdentity();
    glTranslatef(zoom * (scene->position.x + position.x) + dx, zoom * (scene->position.y + position.y) + dy, 0.0f);
    glScalef(0.5f * zoom, 0.5f * zoom, 1.0f);
    fonts->render(face, text);
    glPopMatrix();
}

// Must run before width, shownMode or shownName are used for drawing. layout() measures label()
// afresh and not shownName, so the order of the assignments below does not affect it.
void Body::prepareFrame()
{
    if (needsLayout) {
        layout();
        needsLayout = false;
    }
    const int32_t mode = module->getProcessingMode();
    const std::string name = label();
    if (mode != shownMode || name != shownName)
        layout();
    shownMode = mode;
    shownName = name;
}

bool Body::drawnBox(Vec3f& low, Vec3f& high) const
{
    low = position;
    high = {position.x + float(width), position.y + float(height), position.z};
    return true;
}

void Body::render(unsigned mode)
{
    (void)mode;
    prepareFrame();
    const int32_t mode_ = shownMode;

    float w = float(width);
    float h = float(height);
    float s = float(scene->getScale());
    bool enabled = module->isEnabled();
    const RGBA* lower = &defectiveColour;
    const RGBA* upper = &defectiveColour;
    // Hover hides selection, and both hide the disabled state; the defective colour shows only on
    // a disabled body that is neither hovered nor selected.
    if (hovered) {
        lower = upper = &hoverColour;
    } else if (selected) {
        lower = upper = &selectedColour;
    } else if (enabled) {
        lower = &bottomColour;
        upper = &topColour;
    }
    // The lower two vertices take one colour and the upper two the other, and smooth shading
    // blends between them. Coordinates start at the body's own corner, whereas drawText() works
    // out its place from the scene.
    glBegin(GL_QUADS);
    colourOf(*lower);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(w, 0.0f);
    colourOf(*upper);
    glVertex2f(w, h);
    glVertex2f(0.0f, h);
    glEnd();

    if (mode_ != Nodlet::ModeProcess) {
        glEnable(GL_TEXTURE_2D);
        // Any mode other than ModeProcess and ModeMute gets the passthrough picture.
        glBindTexture(GL_TEXTURE_2D, mode_ == Nodlet::ModeMute ? Skin::muteTexture() : Skin::passthroughTexture());
        // With GL_MODULATE the texture is multiplied by the current colour, so without white it
        // would be tinted by the gradient's last colour.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(w + 1.0f, h - 20.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(w + 20.0f, h - 20.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(w + 20.0f, h);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(w + 1.0f, h);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

    glLineWidth(0.7f * s);
    glColor3f(outlineColour[0], outlineColour[1], outlineColour[2]);
    glBegin(GL_LINE_LOOP);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glVertex2f(w, h);
    glVertex2f(0.0f, h);
    glEnd();

    colourOf(fontColour);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    float zoom = float(scene->getZoom());
    drawText(group ? CanvasFonts::Italic2x : CanvasFonts::Normal2x, shownName, zoom * 5.0f * s,
             zoom * 5.0f * s);
    CanvasFonts* fonts = scene->getFonts();
    // Badges end 2 units left of the body whatever their length: an advance of 24 starts the text
    // at -26. The advance is measured with the State face, since drawText() shrinks State2x by
    // half.
    for (const BodyBadge& badge : badges()) {
        float advance = fonts ? float(truncated(fonts->advance(CanvasFonts::State, badge.text))) : 0.0f;
        glColor3f(badge.colour[0], badge.colour[1], badge.colour[2]);
        drawText(CanvasFonts::State2x, badge.text, zoom * (-2.0f - advance), zoom * float(badge.dy) * s);
    }
    // Texturing is switched off again so that untextured shapes drawn later are not affected.
    glDisable(GL_TEXTURE_2D);
}

void Body::hit(int32_t x, int32_t y, std::vector<GLObject*>& found)
{
    hitWithRect(width, height, x, y, found);
}

void Body::hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found)
{
    hitBoxWithRect(width, height, x1, y1, x2, y2, found);
}

} // namespace tarvik
