#pragma once
#include <functional>

namespace tarvik {

// Seconds of a monotonic clock. The GUI timer and the idle lists read the
// host clock; tests hand in a clock of their own.
using SecondsClock = std::function<double()>;

// The host clock (CLOCK_MONOTONIC) in seconds. Any thread.
double hostSeconds();

// Turns irregular ticks into a bounded accumulated interval: each advance
// adds the time since the previous one, but never more than one period (a
// stall counts as one period) and nothing when the clock went backwards;
// the interval fires once the sum reaches the period and starts again at 0.
//
// Threads: the thread that advances it (the GUI thread); no lock.
class IntervalTimer {
public:
    IntervalTimer(double periodSeconds, double nowSeconds);

    // Advances to nowSeconds; true when the interval fired, with the
    // accumulated seconds in firedSum.
    bool advance(double nowSeconds, double& firedSum);

    double period;
    double lastTime;
    double accumulated = 0.0;
    double lastDelta = 0.0;
    double now;
};

} // namespace tarvik
