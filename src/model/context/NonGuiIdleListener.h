#pragma once

namespace tarvik {

// Periodic housekeeping that is not drawing (clearing buffers after a reset,
// taking over pending files). Called on the GUI thread by a NonGuiIdleList
// pass, with the list's lock held: return quickly, never wait for the audio
// thread, and never add to or remove from the list that runs the call.
class NonGuiIdleListener {
public:
    virtual ~NonGuiIdleListener() = default;
    virtual void onNonGuiIdle() = 0;
};

} // namespace tarvik
