/*
 * Reads the host clock in seconds and accumulates bounded time steps until a period is full.
 */
#include "engine/idle/IntervalTimer.h"

#include "platform/hosttime/PHostTime.h"

namespace tarvik {

double hostSeconds()
{
    return double(PHostTimeNanos()) * 1e-9;
}

IntervalTimer::IntervalTimer(double periodSeconds, double nowSeconds)
    : period(periodSeconds), lastTime(nowSeconds), now(nowSeconds)
{
}

bool IntervalTimer::advance(double nowSeconds, double& firedSum)
{
    double t = nowSeconds;
    now = t;
    if (t < lastTime) {
        now = lastTime;
        t = lastTime;
    }
    double delta = t - lastTime;
    lastDelta = delta;
    lastTime = t;
    // Capping the step keeps the sum below two periods: with period 0.1 and 0.08 accumulated, a
    // 0.5 s stall fires with 0.18.
    if (delta > period) {
        delta = period;
        lastDelta = period;
    }
    double sum = accumulated + delta;
    if (sum >= period) {
        accumulated = 0.0;
        firedSum = sum;
        return true;
    }
    accumulated = sum;
    return false;
}

} // namespace tarvik
