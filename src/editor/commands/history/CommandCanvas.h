#pragma once

namespace tarvik {

class NodletGroup;
class Scene;

// What the editing commands need of the canvas that shows the patch: its
// scene, the group it shows, its redraw request and its paste count. The
// patch canvas implements it; headless tests hand in a canvas of their own
// over a scene without OpenGL. Commands reach it through the instance's
// canvas link (a canvas that is not one of these gets no bodies or cables).
//
// GUI thread only.
class CommandCanvas {
public:
    virtual ~CommandCanvas() = default;

    virtual Scene* commandScene() = 0;
    virtual NodletGroup* shownGroup() = 0;
    // Shows another group (the scene is refilled).
    virtual void showGroup(NodletGroup* group) = 0;
    // A full redraw of the canvas.
    virtual void requestFullRedraw() = 0;
    // 0 after a cut, 1 after a copy, plus 1 after each paste.
    virtual int currentPasteCount() const = 0;
    virtual double commandBackingScale() const = 0;
    // The system arrow cursor on the canvas.
    virtual void showArrowCursor() {}
    // The main window's "Parent" button: enabled while the shown group has
    // an owner group.
    virtual void enableParentButton(bool enabled) { (void)enabled; }
};

} // namespace tarvik
