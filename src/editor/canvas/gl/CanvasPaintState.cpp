/*
 * Tells the canvas window whether to draw, replay or skip a paint, from its public marks and a
 * paced gate. The marks for redraw and forced repaint are only read here, so they hold until the
 * window clears them.
 */
#include "editor/canvas/gl/CanvasPaintState.h"

#include <limits>

namespace tarvik {

double CanvasPaintState::periodFor(int32_t perSecond)
{
    return perSecond == 0 ? std::numeric_limits<double>::infinity() : 1.0 / double(perSecond);
}

// gate is declared before clock_, so clock has not been moved from yet when it is called.
CanvasPaintState::CanvasPaintState(int32_t maxFPS, SecondsClock clock)
    : gate(periodFor(maxFPS), clock()), clock_(std::move(clock))
{
}

bool CanvasPaintState::admit(bool redrawRequested)
{
    if (needsRedraw || redrawRequested || forcedRepaint)
        return true;
    double sum = 0.0;
    return gate.advance(clock_(), sum);
}

CanvasPaintState::Paint CanvasPaintState::decide(bool redrawRequested, bool frameKept)
{
    const bool asked = needsRedraw || redrawRequested || forcedRepaint;
    if (!admit(redrawRequested))
        return Paint::Skip;
    return asked || !frameKept ? Paint::Draw : Paint::Replay;
}

CanvasPaintState::IdleWork CanvasPaintState::idle(bool redrawRequested)
{
    IdleWork work;
    work.refresh = redrawRequested || needsRedraw;
    // While a menu is up the mark stays set, for a later tick.
    if (menusStale && !contextMenuShown) {
        work.rebuildMenus = true;
        menusStale = false;
    }
    return work;
}

} // namespace tarvik
