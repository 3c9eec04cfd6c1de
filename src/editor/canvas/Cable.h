#pragma once
#include "editor/canvas/gl/GLObject.h"
#include "model/module/Link.h"

#include <array>

namespace tarvik {

class Body;
class Connector;

// One link record of the shown group, drawn as a cubic Bezier curve from the
// producer's output pin to the listener's input pin in the colour and
// stipple of the source pin's signal type. A cable whose pins cannot both be
// found is invalid; its creator removes it.
//
// GUI thread only.
class Cable : public GLObject {
public:
    // The four control points P0..P3.
    using ControlPoints = std::array<Vec3f, 4>;

    // Finds both pins on the scene and attaches itself to them.
    Cable(Scene* scene, const Link& link);
    // Detaches from the pins that are still there.
    ~Cable() override;

    void setSelected(bool on) override;
    // Finds both pins again; a cable that lost one stays invalid for good.
    bool isValid() override;
    void setHover(bool on) override;
    void updateFromSkin() override;
    void render(unsigned mode) override;
    // The box of the four control points, which holds the whole curve.
    bool drawnBox(Vec3f& low, Vec3f& high) const override;
    void hit(int32_t x, int32_t y, std::vector<GLObject*>& found) override;
    void hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found) override;

    // "Src - pin to Dst - pin"; empty while a pin is missing.
    std::string statusText() const;
    // False while a pin is missing.
    bool controlPoints(ControlPoints& out) const;

    // The process-wide number of segments of every cable (30 curved, 1
    // straight) and its reciprocal. The application sets it at start-up
    // from "GL.cableSteps" and when the preferences are applied.
    static int32_t steps();
    static float stepSize();
    static void setSteps(int32_t n);
    // setSteps from the setting "GL.cableSteps" (default 30).
    static void readStepsSetting();

    // The curve's geometry, for drawing and hit tests.
    static ControlPoints controlPointsOf(const Connector& from, const Connector& to);
    static Vec3f pointAt(const ControlPoints& p, float t);
    // The points of the drawn line strip: B(i x step) for i = 0 .. steps.
    static std::vector<Vec3f> stripPoints(const ControlPoints& p, int32_t steps, float step);
    // Whether the segment p0-p3 meets an edge of the box (x1 <= x2, y1 <= y2).
    static bool segmentMeetsBox(const Vec3f& p0, const Vec3f& p3, double x1, double y1, double x2, double y2);
    // The point hit and the box hit with the given resolution.
    static bool curveHit(const ControlPoints& p, int32_t steps, float step, int32_t a, int32_t b);
    static bool curveInBox(const ControlPoints& p, int32_t steps, float step, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2);

    Connector* source = nullptr;
    Connector* target = nullptr;
    Body* sourceBody = nullptr;
    Body* targetBody = nullptr;
    Link link;
    uint32_t stipple = 0;
    double scale = 1.0;
    Scene* scene;

private:
    void findPins();
};

} // namespace tarvik
