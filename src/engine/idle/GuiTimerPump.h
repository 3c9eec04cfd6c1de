#pragma once
#include <functional>

namespace tarvik {

// Drives the GUI timer where no toolkit does: the calling thread (the GUI
// thread of a headless run, or a test's) calls HostGUITimer::onTimer every
// HostGUITimer::kTickSeconds, as the toolkit's main-loop timer does in the
// application, so instance events, idle lists and the dispatch queue run.
//
// Threads: the GUI thread only.
class GuiTimerPump {
public:
    // Ticks until done answers true (asked before each tick) or timeout
    // seconds have passed; true when done answered true.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Ticks for the given time.
    static void runFor(double seconds);
};

} // namespace tarvik
