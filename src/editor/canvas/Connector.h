#pragma once
#include "editor/canvas/gl/GLObject.h"

#include <map>

namespace tarvik {

class Cable;
class Nodlet;

// One pin on the canvas: a small square in its signal type's colour on the
// upper edge of its body (an input, direction 0) or below the lower edge (an
// output, direction 1), or one of the shown group's own pins along the edges
// of the view (fixed). It knows the cables attached to it; both sides forget
// each other when either is destroyed.
//
// GUI thread only.
class Connector : public GLObject {
public:
    // A pin of a body (the parent); a pin made directly under the scene
    // belongs to the scene's shown group.
    Connector(GLObject* parent, int32_t direction, int32_t signalType, int32_t index, int32_t channel,
              double width, double height, const Vec3f& position);
    // A pin of the shown group itself.
    Connector(Scene* scene, Nodlet* group, int32_t direction, int32_t signalType, int32_t index, double width,
              double height, int32_t channel, const Vec3f& position);
    // Clears the attached cables' pointers to this pin.
    ~Connector() override;

    // Forgets a cable; a pin that is not fixed then shrinks back quietly.
    void removeCable(int32_t cableId);
    void addCable(Cable* cable);

    void setSelected(bool on) override;
    // Grows by the skin's hover delta on every side while hovered (unless
    // locked) and shows the pin's name in the status line (unless quiet).
    void setHover(bool on) override;
    void updateFromSkin() override;
    void render(unsigned mode) override;
    void renderFixed(unsigned mode, float ratio) override;
    void hit(int32_t x, int32_t y, std::vector<GLObject*>& found) override;
    void hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found) override;

    // The status text of the pin: its name, or the signal type's word and
    // the direction ("MIDI " + "input").
    std::string statusText() const;
    // True for the shown group's own pins (made under the scene).
    bool isGroupPin() const;

    double width;
    double height;
    int32_t direction;
    int32_t signalType;
    int32_t index;
    int32_t channel;
    Nodlet* module;
    std::map<int32_t, Cable*> cables;  // not owned, by cable id
    bool hoverLock = false;
    bool quiet = false;
    double scale = 1.0;

private:
    void finishConstruction();
};

} // namespace tarvik
