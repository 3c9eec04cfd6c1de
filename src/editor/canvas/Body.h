#pragma once
#include "editor/canvas/gl/CanvasFonts.h"
#include "editor/canvas/gl/GLObject.h"

#include <string>
#include <vector>

namespace tarvik {

class DSPAdapter;
class DataRecorder;
class Nodlet;
class NodletGroup;
class PolyphonicNodlet;

// One status badge at the left of a body.
struct BodyBadge {
    std::string text;
    RGBA colour;
    int dy;  // line above the body's lower edge, in units of scale
};

// The box of one module of the shown group: a gradient with an outline, the
// module's name, a picture for a muted or bypassed module, status badges and
// one pin per input above it and per output below it. A device module with
// both inputs and outputs is shown as two bodies (part 0 the inputs, part 1
// the outputs). Moves are written to the module's geometry list, so the
// layout is saved with the patch.
//
// GUI thread only.
class Body : public GLObject {
public:
    // The only way the canvas makes bodies: returns the body of part 0 and,
    // for a split module, also makes the body of part 1 under the scene.
    static Body* create(Scene* scene, Nodlet* module, const Vec3f& position, double width, double height);
    // Whether the module is shown as an inputs body and an outputs body.
    static bool isSplit(Nodlet* module);
    // The name the body shows: the two bodies of an audio device say which
    // way the sound goes ("Output: " on the one the patch plays into,
    // "Input: " on the one the device's sound comes from) before the
    // module's name; any other body shows the name alone.
    std::string label() const;

    Body(Scene* scene, Nodlet* module, const Vec3f& position, int32_t part, double width, double height);

    // Recomputes the width from the pin counts and the name's advance.
    void layout();
    void setColour(const RGBA& colour);
    void resetColour();
    // The badges the body shows now, in drawing order.
    std::vector<BodyBadge> badges() const;
    // The status text while hovered: "Echo ( Delay )", or the name alone
    // when the type's name is empty or already in the name.
    static std::string hoverText(const std::string& name, const std::string& typeName);

    void setSelected(bool on) override;
    void setHover(bool on) override;
    void updateFromSkin() override;
    void translate(double dx, double dy, double dz) override;
    void translateBy(const Vec3f& vector) override;
    void setPosition(double x, double y, double z) override;
    void moveTo(const Vec3f& point) override;
    void render(unsigned mode) override;
    // Lays the body out again when it is new or its name or mode changed.
    void prepareFrame() override;
    // Its rectangle; pins, badges and the name stay within the margin the
    // frame adds around it.
    bool drawnBox(Vec3f& low, Vec3f& high) const override;
    void hit(int32_t x, int32_t y, std::vector<GLObject*>& found) override;
    void hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found) override;
    void syncColour() override;

    double width;
    double height;
    Nodlet* module;
    RGBA fontColour{};
    RGBA topColour{};
    RGBA bottomColour{};
    RGBA activeBadgeColour{};
    RGBA inactiveBadgeColour{};
    int32_t part;
    int32_t shownMode = 0;
    std::string shownName;
    Scene* scene;
    bool needsLayout = true;
    NodletGroup* group = nullptr;
    PolyphonicNodlet* polyphonicAdapter = nullptr;
    DSPAdapter* dspAdapter = nullptr;
    DataRecorder* recorder = nullptr;
    bool customColour = false;

private:
    void writeGeometry(float x, float y, float w, float h);
    // Draws with a double-size face at half scale, unzoomed, at zoom x
    // (view offset + position) + (dx, dy).
    void drawText(CanvasFonts::Face face, const std::string& text, float dx, float dy) const;
};

} // namespace tarvik
