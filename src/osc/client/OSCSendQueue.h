#pragma once
#include "osc/server/OSCServerSocket.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <semaphore>

namespace tarvik {

// The bounded queue of finished OSC packets between the senders (any
// thread, real-time ones included) and the OSC send thread. push copies the
// packet into a free slot without a lock and without allocating; when every
// slot is taken the packet is dropped and counted. Packets leave in the
// order in which their senders claimed a slot.
//
// It also says which send thread is the current one (a generation number),
// so that whoever stops the thread never touches the thread object itself; a
// thread that was asked to end and is late never blocks a new one, since
// taking packets is safe for several takers.
//
// Threads: any thread (several senders and send threads at once).
class OSCSendQueue {
public:
    static constexpr size_t kPacketBytes = 1024;

    struct Request {
        uint32_t length = 0;
        uint8_t data[kPacketBytes];
        std::shared_ptr<OSCServerSocket> socket;
    };

    // capacity is rounded up to a power of two (at least 2).
    explicit OSCSendQueue(size_t capacity = 1024);
    ~OSCSendQueue();
    OSCSendQueue(const OSCSendQueue&) = delete;
    OSCSendQueue& operator=(const OSCSendQueue&) = delete;

    // Queues a copy of the packet for the socket and wakes the send thread;
    // false when the packet is too long or the queue is full.
    bool push(const uint8_t* data, size_t length, const std::shared_ptr<OSCServerSocket>& socket);
    // Takes the oldest packet; false when there is none.
    bool pop(Request& out);
    // Drops every queued packet.
    void clear();
    uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

    // Waits until work or a stop request arrives, at most the time given.
    void waitForWork(std::chrono::milliseconds timeout);
    void wake();

    // A new send thread's generation; every earlier thread is asked to end.
    uint64_t beginGeneration();
    // Asks the current send thread to end.
    void endGeneration();
    // Whether a thread of that generation should go on.
    bool isCurrent(uint64_t generation) const { return generation_.load(std::memory_order_acquire) == generation; }

private:
    struct Cell {
        std::atomic<size_t> sequence;
        Request request;
    };

    std::unique_ptr<Cell[]> cells_;
    size_t mask_;
    alignas(64) std::atomic<size_t> enqueuePos_{0};
    alignas(64) std::atomic<size_t> dequeuePos_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<bool> wakePending_{false};
    std::counting_semaphore<1> wakeUp_{0};
    std::atomic<uint64_t> generation_{0};
};

} // namespace tarvik
