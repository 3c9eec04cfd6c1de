#pragma once
#include "model/context/NodletContext.h"

#include <atomic>

namespace tarvik {

// The edge of a real-time thread (device callback, system timer, DSP worker,
// offline renderer): runs one block's work so that an exception ends the
// block, never the thread. The modules the failed pull had claimed were
// released while the exception unwound through them, so the next block
// evaluates them again.
class ThreadEdge {
public:
    // Runs work; true when it returned. On an exception: sets crashed and,
    // the first time it is set, posts InstanceEvent::Crash on the context (when
    // given); returns false. Never logs, allocates or throws. The calling
    // real-time thread; crashed is read by any thread.
    template <class Work>
    static bool run(std::atomic<bool>& crashed, NodletContext* context, Work&& work) noexcept
    {
        try {
            work();
            return true;
        } catch (...) {
            if (!crashed.exchange(true, std::memory_order_acq_rel) && context) {
                try {
                    context->pushEvent(InstanceEvent::Crash, nullptr);
                } catch (...) {
                    // The flag alone still stops the driver's next blocks.
                }
            }
            return false;
        }
    }
};

} // namespace tarvik
