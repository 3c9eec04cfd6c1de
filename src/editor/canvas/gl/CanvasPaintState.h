#pragma once
#include "engine/idle/IntervalTimer.h"

#include <cstdint>

namespace tarvik {

// The canvas window's painting and idle discipline, without a window: the
// paint gate that paces unforced paints, the full-redraw and forced-repaint
// marks, the pending OpenGL set-up and the stale context menus.
//
// GUI thread only.
class CanvasPaintState {
public:
    // maxFPS 0 never lets an unforced paint through; the clock gives seconds.
    CanvasPaintState(int32_t maxFPS, SecondsClock clock);

    // The gate's period for a rate per second (infinite for 0).
    static double periodFor(int32_t perSecond);

    // The start of a paint: true when it may go on. A full-redraw mark, the
    // instance's redraw request or a forced repaint bypass the gate.
    bool admit(bool redrawRequested);

    // What a paint does. A full-redraw mark, the instance's redraw request
    // or a forced repaint draw the scene. Any other paint is the window
    // system's (the canvas uncovered, a window moved off it): nothing in the
    // scene changed since the last frame, so the kept frame is put back when
    // there is one of the viewport's size, else the scene is drawn; the gate
    // paces these paints as admit does.
    enum class Paint { Skip, Draw, Replay };
    Paint decide(bool redrawRequested, bool frameKept);

    // What an idle tick does: refresh the window when a redraw is asked
    // for; rebuild the context menus when they are stale and none is up
    // (clearing the mark).
    struct IdleWork {
        bool refresh = false;
        bool rebuildMenus = false;
    };
    IdleWork idle(bool redrawRequested);

    IntervalTimer gate;
    bool needsRedraw = true;
    bool forcedRepaint = false;
    bool glSetupPending = true;
    bool menusStale = false;
    bool contextMenuShown = false;

private:
    SecondsClock clock_;
};

} // namespace tarvik
