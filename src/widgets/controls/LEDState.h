#pragma once

namespace tarvik {

// The state of an LED: mode 0 lit, 1 unlit (new LEDs), 2 lit while the
// blink flag is set, 3 and 4 lit until the timer (milliseconds) runs out;
// the repaint flag asks for a repaint on the next tick. Pure state, GUI
// thread.
class LEDState {
public:
    enum Mode { Lit = 0, Unlit = 1, Blink = 2, Timed = 3, Flash = 4 };

    // A flash of 50 ms (a "LED" row whose parameter turned true).
    void flash();
    // Lit for the given time (clip and MIDI activity lamps: 500 ms after the
    // last trigger).
    void flashFor(double milliseconds);
    // A gate: lit for true, unlit for false.
    void gate(bool on);
    // One GUI tick of elapsed milliseconds; true when the LED must be
    // repainted now (the repaint flag is cleared then).
    bool tick(double elapsed);
    bool isLit() const;

    int mode = Unlit;
    bool blinkOn = false;
    double timer = 0.0;
    bool repaint = false;
};

} // namespace tarvik
