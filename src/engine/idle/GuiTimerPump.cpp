/*
 * Runs a fixed-rate loop on the calling thread that asks the predicate, checks the deadline, ticks
 * the timer if one exists, then sleeps until the next tick is due.
 */
#include "engine/idle/GuiTimerPump.h"

#include "engine/idle/HostGUITimer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvik {

bool GuiTimerPump::runUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(HostGUITimer::kTickSeconds));
    const auto end = Clock::now()
                   + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    auto next = Clock::now();
    for (;;) {
        if (done && done())
            return true;
        if (Clock::now() >= end)
            return false;
        if (HostGUITimer* timer = HostGUITimer::existing())
            timer->onTimer();
        next += tick;
        // After a slow tick the schedule restarts from now, so missed ticks are not made up in a
        // burst.
        if (next < Clock::now())
            next = Clock::now();
        std::this_thread::sleep_until(std::min(next, end));
    }
}

void GuiTimerPump::runFor(double seconds)
{
    // Without a predicate the deadline is the only way out.
    runUntil(nullptr, seconds);
}

} // namespace tarvik
