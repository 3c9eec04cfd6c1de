/*
 * Keeps a lamp's mode, countdown and repaint request; the triggers raise the request, and tick
 * hands it out once and clears it.
 */
#include "widgets/controls/LEDState.h"

namespace tarvik {

void LEDState::flash()
{
    // A new trigger restarts the countdown instead of adding to it.
    timer = 50.0;
    mode = Flash;
    repaint = true;
}

void LEDState::flashFor(double milliseconds)
{
    timer = milliseconds;
    mode = Timed;
    repaint = true;
}

void LEDState::gate(bool on)
{
    mode = on ? Lit : Unlit;
    repaint = true;
}

bool LEDState::tick(double elapsed)
{
    if (mode == Timed || mode == Flash) {
        // With 50 ms left and ticks of 20 the timer goes 30, 10, -10, so the lamp turns dark on
        // the third tick.
        timer -= elapsed;
        if (timer <= 0.0) {
            mode = Unlit;
            repaint = true;
        }
    } else if (mode == Blink) {
        timer -= elapsed;
        if (timer <= 0.0) {
            mode = Unlit;
            blinkOn = !blinkOn;
            timer = 1000.0;
            repaint = true;
        }
    }
    const bool now = repaint;
    repaint = false;
    return now;
}

bool LEDState::isLit() const
{
    return mode == Lit || mode == Timed || mode == Flash || (mode == Blink && blinkOn);
}

} // namespace tarvik
