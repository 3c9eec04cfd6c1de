#pragma once
#include "editor/canvas/gl/GLMath.h"
#include "editor/canvas/gl/SkinColours.h"
#include "model/module/Contextual.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class NodletInstance;
class Scene;

// The base of every object of the canvas's scene graph: the scene root,
// module bodies, pins and cables. Positions are scene coordinates in canvas
// units (y upwards), never relative to the parent. A parent owns its
// children and deletes them with itself; removeChild only detaches.
//
// GUI thread only; nothing is locked.
class GLObject : public Contextual {
public:
    // Appends itself to the parent's children when a parent is given; takes
    // the next id of the process-wide counter. The context is set by the
    // derived constructors.
    GLObject(GLObject* parent, const Vec3f& position);
    ~GLObject() override;
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    // Keeps the instance too (null when the context is not one).
    void setContext(NodletContext* context) override;

    virtual void setSelected(bool on) { selected = on; }
    virtual bool isValid() { return valid; }
    virtual void setHover(bool on) { hovered = on; }
    // Outline and defective colours from the skin, then every child.
    virtual void updateFromSkin();
    // Detaches the first occurrence of the child and returns it; null when
    // it is not a child. The child is not deleted.
    virtual GLObject* removeChild(GLObject* child);
    // Moves this object only.
    virtual void translate(double dx, double dy, double dz);
    // Moves this object and its whole subtree.
    virtual void translateBy(const Vec3f& vector);
    // Places this object only.
    virtual void setPosition(double x, double y, double z);
    // Places this object and moves its subtree by the same difference.
    virtual void moveTo(const Vec3f& point);
    // Draws in the object's own frame (its position is the origin).
    virtual void render(unsigned mode) { (void)mode; }
    // What a frame brings up to date before it decides whether the object is
    // drawn at all (a body's layout, which its pins and cables follow).
    virtual void prepareFrame() {}
    // The box the object and its subtree draw in (scene units, low <= high),
    // so that a frame leaves out what lies outside the view; false where it
    // is not known: drawn in every frame.
    virtual bool drawnBox(Vec3f& low, Vec3f& high) const
    {
        (void)low;
        (void)high;
        return false;
    }
    virtual void renderFixed(unsigned mode, float ratio);
    // Append what the point or box (canvas units, x1 <= x2, y1 <= y2)
    // concerns: the children first, then the object itself. Never clear.
    virtual void hit(int32_t x, int32_t y, std::vector<GLObject*>& found);
    virtual void hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found);
    virtual void syncColour();

    // Post-order: each child's subtree first, then the object when selected.
    static void collectSelected(GLObject* object, std::vector<GLObject*>& out);
    // The drawing walk: children first, then the object in its colour at its
    // position. ratio is not 1.0 only on the first frame after a zoom change.
    static void drawTree(GLObject* object, unsigned mode, float ratio);
    // What the drawing walk does to the subtree's positions, without drawing:
    // for a subtree a frame leaves out.
    static void followRatio(GLObject* object, float ratio);

    // The colour the drawing walk draws the object in: selected, else
    // hover, else normal.
    const RGBA& currentColour() const;
    // The position the drawing walk translates to. A fixed object divides
    // its stored position by a ratio other than 1.0 first and keeps it.
    Vec3f framePosition(float ratio);

    // The hit rules of rectangles (bodies, pins) at a lower-left corner: a
    // point hits with the bounds included; a box must overlap strictly on
    // both axes.
    static bool rectHit(const Vec3f& corner, double width, double height, int32_t x, int32_t y);
    static bool rectInBox(const Vec3f& corner, double width, double height, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
    // The children's hits, then this object's own rectangle at its position.
    void hitWithRect(double width, double height, int32_t x, int32_t y, std::vector<GLObject*>& found);
    void hitBoxWithRect(double width, double height, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        std::vector<GLObject*>& found);

    // The scene at the root of this object's tree, or null.
    Scene* rootScene() const;
    // Writes the canvas's status text (the main window's status line) when
    // the scene has somewhere to show it.
    void showStatus(const std::string& text) const;

    const std::vector<GLObject*>& getChildren() const { return children; }
    GLObject* getParent() const { return parent; }
    NodletInstance* getInstance() const { return instance; }
    // The id the next object will get.
    static int32_t nextId();

    int32_t id;
    bool selected = false;
    bool hovered = false;
    bool valid = true;
    bool fixed = false;
    Vec3f position;
    RGBA normalColour{0.0f, 0.0f, 0.0f, 0.0f};
    RGBA selectedColour{1.0f, 1.0f, 0.6f, 1.0f};
    RGBA hoverColour{0.8f, 0.8f, 0.8f, 1.0f};
    RGBA outlineColour{0.2f, 0.2f, 0.2f, 1.0f};
    RGBA defectiveColour{};

protected:
    std::vector<GLObject*> children;  // owned
    GLObject* parent;
    NodletInstance* instance = nullptr;
};

} // namespace tarvik
