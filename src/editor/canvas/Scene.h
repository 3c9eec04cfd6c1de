#pragma once
#include "editor/canvas/gl/CanvasFonts.h"
#include "editor/canvas/gl/GLObject.h"
#include "editor/canvas/ScenePinIndex.h"
#include "editor/canvas/SceneHost.h"
#include "model/module/Link.h"

#include <wx/event.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxCommand;

namespace tarvik {

class Body;
class Cable;
class CommandCanvas;
class Connector;
class Nodlet;
class NodletGroup;

// The root of the canvas's scene graph and the OpenGL renderer of one
// canvas window. Its children are the bodies of the shown group's modules,
// the group's own pins and the cables. The view offset is the scene's own
// position; the zoom belongs to the shown group. It owns the canvas fonts,
// keeps the projection and viewport, lays the group's pins out along the
// edges of the view and draws each frame with the radar overview, the group
// path and the gesture overlays.
//
// GUI thread only; initGL, setViewport and draw need the canvas's OpenGL
// context to be current.
class Scene : public GLObject {
public:
    enum GestureMode : int32_t {
        Idle = 0,
        MovingSelection = 1,
        DraggingCable = 2,
        RubberBand = 3,
        ObjectPressed = 4,
        CableReleased = 5,
        CableGrabbed = 6,
    };
    using Children = std::vector<GLObject*>::const_iterator;
    // Content bounds of the children's positions.
    struct Bounds {
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
    };

    Scene(NodletInstance* instance, NodletGroup* group, SceneHost& host);
    ~Scene() override;

    // Loads and sizes the eight fonts from the skin's font files.
    void initFonts();
    // OpenGL set-up on the first paint (only while not ready).
    void initGL();
    // After every size change (window points); nothing while not ready.
    void setViewport(int width, int height);
    // Stores the viewport in backing pixels and its centred projection.
    void storeViewport(const Viewport& viewport);
    // Places the shown group's fixed pins along the upper and lower edges.
    void layoutGroupPins();
    // One frame; nothing while not ready or without a shown group. Top-level
    // children outside the view are left out.
    void draw();
    // The same frame in parts, so that the window's events are served
    // between them: beginFrame clears the view and sets the matrices (false,
    // and no frame, while not ready or without a shown group); each drawSome
    // draws the next top-level children in the scene's order while goOn
    // (asked after each child drawn; none: all) answers true, and answers
    // whether all are drawn; endFrame draws the radar, the group path and
    // the overlays. The OpenGL state stays between the parts.
    bool beginFrame();
    bool drawSome(const std::function<bool()>& goOn);
    void endFrame();
    // Whether a frame leaves the top-level child out: its drawn box lies
    // wholly outside the view widened by kCullMargin window pixels (an object
    // whose box is not known is always drawn).
    bool outsideView(const GLObject& child) const;
    static constexpr double kCullMargin = 300.0;
    // The top-level children the last frame drew.
    size_t drawnLastFrame() const { return drawnLastFrame_; }
    // Empties the scene for another group (view, fonts and readiness stay).
    void reset(NodletGroup* group);

    // A removed body takes the cables naming its module out with it.
    GLObject* removeChild(GLObject* child) override;
    // Takes all these children out in one pass over the scene (a removed
    // body's cables with it, as removeChild does) and answers those taken,
    // in the scene's order, for the caller to delete.
    std::vector<GLObject*> removeChildren(const std::vector<GLObject*>& doomed);
    // How many removals (of one child or of many) the scene has made.
    uint64_t removalPasses() const { return removalPasses_; }
    void updateFromSkin() override;
    // Hidden cables are not hit.
    void hit(int32_t x, int32_t y, std::vector<GLObject*>& found) override;
    void hitBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<GLObject*>& found) override;

    Connector* findConnector(Children first, Children last, const std::string& uid, int32_t direction,
                             int32_t index) const;
    Cable* findCable(const Link& link) const;
    void findBodies(Children first, Children last, Nodlet* module, std::vector<Body*>& out) const;
    // The scene's bodies of the module, in the scene's order, found through
    // the index of bodies and pins by UID (no walk over every child).
    void bodiesOf(const Nodlet* module, std::vector<Body*>& out) const;
    // How many walks over all the scene's children its look-ups have made:
    // findCable, findBodies and the index reading every child again after
    // a removal.
    uint64_t searchPasses() const { return searchPasses_ + pinIndex_.fullReads(); }
    void deselectAll();
    int selectionCount();
    int selectedBodyCount();

    // The extent of the children's positions (the origin always inside; a
    // single child spans 15 units from its position).
    Bounds computeContentBounds() const;
    // "A / B / C": the enclosing groups' names, outermost first.
    std::string groupPath() const;
    // Window point (origin bottom left) to model point through the last
    // frame's matrices; (0, 0) before the first frame.
    Vec3f unprojectPoint(float x, float y) const;

    NodletGroup* getGroup() const { return group_; }
    double getZoom() const;
    double getScale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    bool isReady() const { return !notReady_; }
    const Viewport& getViewport() const { return viewport_; }
    const Mat4f& getProjection() const { return projection_; }
    const Mat4f& getModelView() const { return modelView_; }
    CanvasFonts* getFonts() const { return fonts_.get(); }
    // Tests and other renderers hand in their own fonts.
    void setFonts(std::unique_ptr<CanvasFonts> fonts) { fonts_ = std::move(fonts); }
    // The main window's "Hide Cables": hidden cables are neither drawn nor hit.
    void setCablesHidden(bool hidden) { cablesHidden_ = hidden; }
    bool cablesHidden() const { return cablesHidden_; }
    // Hover texts go to the host (the main window's status line).
    void showStatus(const std::string& text) const { host_.showSceneStatus(text); }

    // Gesture state, kept by the canvas's mouse handling.
    int32_t pressX = 0, pressY = 0;
    int32_t currentX = 0, currentY = 0;
    int32_t dragX = 0, dragY = 0;
    int32_t blinkPhase = 0;
    int32_t gestureMode = Idle;
    GLObject* hoveredObject = nullptr;
    std::vector<Cable*> insertCandidates;
    std::map<int32_t, Connector*> candidateMap;
    Connector* grabbedPin = nullptr;
    std::vector<Connector*> pressedPins;
    RGBA rubberCableColour{};
    bool insertMode = false;
    bool pullOutPending = false;
    bool zoomChanged = false;
    double previousZoom = 1.0;

    // Gestures (SceneGestures.cpp)
    // Press, release and double-click: selection, band, radar, the cable
    // release and the double-click actions.
    void onMouse(const wxMouseEvent& event);
    // Applies an event to hit objects according to the gesture mode.
    void handleHits(const std::vector<GLObject*>& list, const wxMouseEvent& event);
    // The object a press at the event's point acts on: the last of the
    // objects hit there (a body over its own pins inside its box), null on
    // empty canvas.
    GLObject* topHitAt(const wxMouseEvent& event);
    // Motion with a button held; true when something visible changed.
    bool onDrag(const wxMouseEvent& event);
    // Motion without a button; true when the hover mark changed or objects
    // were handled.
    bool onHover(const wxMouseEvent& event);
    // previous zoom := zoom, marked changed, zoom + step floored at 0.25.
    void zoomStep(double step);
    // The model point of a window point in backing pixels (origin top left)
    // through the last frame's matrices, with the viewport height given.
    Vec3f scenePoint(int32_t px, int32_t py, double height) const;
    // Frames the view for the zoom without drawing (what a frame keeps for
    // unprojection); renderers without OpenGL call it after a zoom change.
    void storeModelView();
    // Ready without OpenGL: a viewport of the size (backing pixels) and the
    // view matrices a frame would keep (renderers without OpenGL, tests).
    void readyWithoutGL(int width, int height);
    // Shift or Ctrl (Command) held.
    static bool toggleHeld(const wxMouseEvent& event);

    // Keys and find (SceneKeys.cpp)
    // bits: 1 turns Up and Down into zoom steps, 8 allows select-all. True
    // when handled; the caller redraws.
    bool onKeyDown(int32_t bits, int32_t key);
    // Selects the bodies whose module (or a module inside the group, at any
    // depth) has a name containing the text (case-sensitive); redraws.
    void selectByName(const std::string& text);

    // Computed by every frame.
    Bounds contentBounds;
    double radarContent[4] = {};  // x0, x1, y0, y1
    double radarFrame[4] = {};    // x0, y0, x1, y1

private:
    void applyClearColour() const;
    // The scene forgets its hovered object and takes the object's hover mark
    // off while it is still in the scene, so that no object stays marked
    // once the scene no longer tracks it.
    void forgetHovered();
    bool holds(const GLObject* object) const;
    // Gesture helpers (SceneGestures.cpp, SceneCables.cpp).
    CommandCanvas* commandCanvas() const;
    NodletGroup* currentGroup() const;
    void submit(wxCommand* command) const;
    void bandRelease(const wxMouseEvent& event);
    void radarNavigate(double u, double v);
    void doubleClickBody(Body* body, const wxMouseEvent& event);
    void renamePin(Connector* pin);
    void moveSelection(const wxMouseEvent& event, int32_t cx, int32_t cy);
    void setHovered(GLObject* object);
    void clearCandidates();
    // Forgets a cable gesture whose pins are leaving the scene.
    void forgetGesture();
    bool pinPress(Connector* pin);
    bool grab(int32_t cx, int32_t cy);
    void cableRelease(GLObject* target, const wxMouseEvent& event);
    void channelBundle(const Connector& producer, const Connector& listener);
    void insertDecision(const std::vector<GLObject*>& selection);
    bool insertionSearch(Connector* output);
    void insertIntoCandidates();
    void pullOut();
    void rubberColour(int32_t signalType);
    bool linkExists(const Link& link) const;
    static Link recordOf(const Connector& producer, const Connector& listener);

    void drawRadar();
    void drawGroupPath();
    void drawOverlays();

    bool notReady_ = true;
    // Filled as cables look their pins up (findConnector).
    mutable ScenePinIndex pinIndex_;
    uint64_t removalPasses_ = 0;
    mutable uint64_t searchPasses_ = 0;
    size_t drawnLastFrame_ = 0;
    // The frame being drawn in parts: the next child and the zoom ratio.
    size_t nextChild_ = 0;
    float frameRatio_ = 1.0f;
    NodletGroup* group_;
    NodletInstance* instance_;
    SceneHost& host_;
    RGBA backgroundColour_{};
    RGBA radarTextColour_{};
    RGBA radarFrameColour_{};
    RGBA radarContentColour_{};
    RGBA selectionBoxColour_{};
    Viewport viewport_;
    Mat4f projection_ = Mat4f::identity();
    Mat4f modelView_ = Mat4f::identity();
    std::unique_ptr<CanvasFonts> fonts_;
    double scale_ = 1.0;
    bool cablesHidden_ = false;
};

} // namespace tarvik
