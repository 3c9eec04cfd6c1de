#pragma once
#include "osc/server/OSCCallbackPool.h"
#include "osc/server/OSCContainer.h"
#include "osc/packet/OSCTimeTag.h"
#include "util/threads/MutexOLD.h"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvik {

// One received datagram: up to 10000 bytes and its sender.
struct OSCPacketBuffer {
    static constexpr size_t kCapacity = 10000;
    uint8_t data[kCapacity];
    size_t length = 0;
    int32_t references = 0;
    OSCPacketBuffer* nextFree = nullptr;
    bool senderValid = false;
    sockaddr_in sender{};
};

// The receive memory and the message queue of the OSC server: fixed pools of
// 100 packet buffers, 200 queued items and 100 callback nodes, and a queue
// of 1000 slots; and the lock "OSCO" that guards the address space. A
// datagram is cut into messages in place (bundles after the messages of the
// enclosing bundle) and each message is dispatched in the address space and
// its callbacks run, all under "OSCO". Nothing is allocated per datagram.
//
// The server and its receive thread share it (shared pointer), so a thread
// that does not stop in time never sees freed memory.
//
// Threads: takeBuffer, giveBuffer and processDatagram on the receive thread
// only; setRoot and lock on any thread (the server's GUI thread edits the
// tree while holding lock()).
class OSCReceiver {
public:
    static constexpr size_t kPacketBuffers = 100;
    static constexpr size_t kQueuedItems = 200;
    static constexpr size_t kQueueSlots = 1000;

    OSCReceiver();
    OSCReceiver(const OSCReceiver&) = delete;
    OSCReceiver& operator=(const OSCReceiver&) = delete;

    // "OSCO": held around every dispatch and every change of the tree.
    MutexOLD& lock() { return lock_; }
    // The address space to dispatch into (not owned), or null; the caller
    // holds lock().
    void setRoot(OSCContainer* root) { root_ = root; }
    OSCContainer* root() const { return root_; }

    // A free packet buffer, or null when every buffer is in use.
    OSCPacketBuffer* takeBuffer();
    void giveBuffer(OSCPacketBuffer* buffer);
    // Cuts and dispatches the datagram in the buffer (length and sender
    // set), then gives the buffer back. Holds "OSCO" throughout.
    void processDatagram(OSCPacketBuffer* buffer);
    // Messages whose address no method took, monitored or not; any thread.
    uint64_t nonProcessedCount() const { return nonProcessed_.load(std::memory_order_relaxed); }
    void addNonProcessed(uint64_t count) { nonProcessed_.fetch_add(count, std::memory_order_relaxed); }

private:
    struct QueuedItem {
        OSCTimeTag timeTag;
        OSCPacketBuffer* buffer = nullptr;
        bool bundle = false;
        const uint8_t* data = nullptr;
        size_t length = 0;
        QueuedItem* nextFree = nullptr;
    };

    QueuedItem* takeItem();
    void releaseItem(QueuedItem* item);
    bool enqueue(OSCPacketBuffer* buffer, bool bundle, const uint8_t* data, size_t length);
    void runQueue();
    void runMessage(const QueuedItem& item);

    MutexOLD lock_{"OSCO"};
    OSCContainer* root_ = nullptr;
    std::atomic<uint64_t> nonProcessed_{0};
    std::unique_ptr<std::array<OSCPacketBuffer, kPacketBuffers>> buffers_;
    OSCPacketBuffer* freeBuffers_ = nullptr;
    std::array<QueuedItem, kQueuedItems> items_;
    QueuedItem* freeItems_ = nullptr;
    std::array<QueuedItem*, kQueueSlots> queue_{};
    size_t queueHead_ = 0;
    size_t queueCount_ = 0;
    OSCCallbackPool callbacks_;
};

} // namespace tarvik
