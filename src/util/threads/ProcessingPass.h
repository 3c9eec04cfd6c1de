#pragma once

namespace tarvik {

// Marks the calling thread as running a patch's processing while alive: a
// block of an instance, or a worker's pass over its modules. What modules
// change from there (a modulator moving a parameter, say) is the patch
// playing, not an edit of the user's. Passes nest.
//
// Threads: the thread that built it; real-time safe.
class ProcessingPass {
public:
    ProcessingPass();
    ~ProcessingPass();
    ProcessingPass(const ProcessingPass&) = delete;
    ProcessingPass& operator=(const ProcessingPass&) = delete;

    // Whether the calling thread is inside a pass.
    static bool active();
};

} // namespace tarvik
