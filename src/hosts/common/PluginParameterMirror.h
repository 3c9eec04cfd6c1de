#pragma once
#include "util/threads/BoundedSpscQueue.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tarvik {

// The two crossings of a hosted plug-in's parameters between threads.
// - Module to plug-in: while the module processes, a value set on another
//   thread is queued and handed to the plug-in by the next block on the
//   processing thread, so the plug-in never sees a parameter call in the
//   middle of its processing. A full queue tells the caller to send at once.
//   A module that is not pulled runs no block: before its plug-in's values
//   are read back (a save), the waiting ones are handed over at once.
// - Plug-in to module: automation the plug-in sends from inside processing
//   sets the module parameter's value there (an atomic) and queues its id;
//   the GUI thread announces it (links, windows, OSC), which processing may
//   not do.
//
// Threads: queueForPlugin from any non-processing thread (producers share
// one lock); drainForPlugin on the processing thread (it never waits: while
// another thread hands the values over, they wait for the next block);
// flushForPlugin on any other thread; queueFromPlugin on the
// processing thread; drainFromPlugin on the GUI thread; setProcessing where
// processing starts and stops.
class PluginParameterMirror {
public:
    explicit PluginParameterMirror(size_t capacity = 1024);

    void setProcessing(bool on) { processing_.store(on, std::memory_order_release); }
    bool processing() const { return processing_.load(std::memory_order_acquire); }

    bool queueForPlugin(int32_t index, float value);
    // send(index, value) for each queued value in order.
    template <typename F>
    void drainForPlugin(F&& send)
    {
        if (!toConsumers_.try_lock())
            return;
        std::lock_guard<std::mutex> guard(toConsumers_, std::adopt_lock);
        Change c;
        while (toPlugin_.pop(c))
            send(c.index, c.value);
    }
    // The same from a thread that may wait, for every value queued so far.
    template <typename F>
    void flushForPlugin(F&& send)
    {
        std::lock_guard<std::mutex> guard(toConsumers_);
        Change c;
        while (toPlugin_.pop(c))
            send(c.index, c.value);
    }

    bool queueFromPlugin(int32_t id);
    // announce(id) for each queued id in order.
    template <typename F>
    void drainFromPlugin(F&& announce)
    {
        std::lock_guard<std::mutex> guard(fromConsumer_);
        int32_t id = 0;
        while (fromPlugin_.pop(id))
            announce(id);
    }

private:
    struct Change {
        int32_t index = 0;
        float value = 0.0f;
    };
    std::atomic<bool> processing_{false};
    std::mutex toProducers_;  // several setting threads, one queue producer
    std::mutex toConsumers_;  // processing and a flushing thread, one queue consumer
    BoundedSpscQueue<Change> toPlugin_;
    std::mutex fromConsumer_;
    BoundedSpscQueue<int32_t> fromPlugin_;
};

} // namespace tarvik
