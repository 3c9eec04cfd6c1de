#pragma once
#include "util/threads/ThreadDetached.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

class OSCSendQueue;

// The OSC send thread: takes finished packets off the send queue and sends
// each with one sendto to its server socket, so no sender ever waits on the
// network. With monitoring on it also writes the outgoing monitor lines
// (server name, " : ", address and arguments), so senders build no text.
// It wakes when a packet is queued, and at least every 2000 ms.
//
// The thread object deletes itself when it ends (ThreadDetached). It holds
// only the shared queue: the client stops it by ending its generation on
// the queue and waits for the acknowledgement, never touching the object.
//
// Threads: constructed on the GUI thread (it starts itself); Entry on the
// send thread.
class OSCClientThread : public ThreadDetached {
public:
    OSCClientThread(std::shared_ptr<OSCSendQueue> queue, std::shared_ptr<std::atomic<int>> acknowledgement);
    ~OSCClientThread() override;

protected:
    void* Entry() override;

private:
    std::shared_ptr<OSCSendQueue> queue_;
    std::shared_ptr<std::atomic<int>> acknowledgement_;
    uint64_t generation_ = 0;
};

} // namespace tarvik
