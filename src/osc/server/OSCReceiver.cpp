/*
 * Takes a datagram apart and runs its messages without recursion, by means of a ring queue.
 * processDatagram queues the whole datagram as one item; runQueue then takes items from the head,
 * queues the elements of a bundle at the tail and hands a plain message to runMessage, which
 * collects the matching callbacks and calls them. Items point into the packet buffer instead of
 * copying it, so the buffer goes back to its free list only after the queue has run empty. Buffers
 * and items are kept in singly linked free lists that are threaded through the pooled objects
 * themselves.
 */
#include "osc/server/OSCReceiver.h"

#include "osc/server/OSCAddressSpace.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/OSCMonitor.h"
#include "osc/packet/OSCPacket.h"
#include "util/threads/MutexLocker.h"

#include <string>
#include <vector>

namespace tarvik {

OSCReceiver::OSCReceiver() : buffers_(std::make_unique<std::array<OSCPacketBuffer, kPacketBuffers>>())
{
    for (OSCPacketBuffer& buffer : *buffers_) {
        buffer.nextFree = freeBuffers_;
        freeBuffers_ = &buffer;
    }
    for (QueuedItem& item : items_) {
        item.nextFree = freeItems_;
        freeItems_ = &item;
    }
}

OSCPacketBuffer* OSCReceiver::takeBuffer()
{
    OSCPacketBuffer* buffer = freeBuffers_;
    if (buffer) {
        freeBuffers_ = buffer->nextFree;
        buffer->nextFree = nullptr;
        // Only the bookkeeping is reset; the data bytes keep their old content, so length must be
        // set before the buffer is processed.
        buffer->references = 0;
        buffer->length = 0;
        buffer->senderValid = false;
    }
    return buffer;
}

void OSCReceiver::giveBuffer(OSCPacketBuffer* buffer)
{
    if (!buffer)
        return;
    buffer->nextFree = freeBuffers_;
    freeBuffers_ = buffer;
}

OSCReceiver::QueuedItem* OSCReceiver::takeItem()
{
    QueuedItem* item = freeItems_;
    if (item) {
        freeItems_ = item->nextFree;
        item->nextFree = nullptr;
    }
    return item;
}

void OSCReceiver::releaseItem(QueuedItem* item)
{
    if (item->buffer)
        --item->buffer->references;
    item->buffer = nullptr;
    item->nextFree = freeItems_;
    freeItems_ = item;
}

bool OSCReceiver::enqueue(OSCPacketBuffer* buffer, bool bundle, const uint8_t* data, size_t length)
{
    // Both limits are tested before anything changes, so a false answer leaves queue and reference
    // count as they were. The callers go on with the next element then.
    if (queueCount_ >= kQueueSlots)
        return false;
    QueuedItem* item = takeItem();
    if (!item)
        return false;
    item->timeTag = OSCTimeTag::immediately();
    item->buffer = buffer;
    item->bundle = bundle;
    item->data = data;
    item->length = length;
    ++buffer->references;
    // The tail follows from head and count: with head 998 and count 3 the item goes to slot 1001 %
    // 1000 = 1.
    queue_[(queueHead_ + queueCount_) % kQueueSlots] = item;
    ++queueCount_;
    return true;
}

void OSCReceiver::processDatagram(OSCPacketBuffer* buffer)
{
    if (!buffer)
        return;
    MutexLocker locker(lock_);
    // OSC packets are multiples of four bytes long; a datagram of another length, or one for which
    // the lock was not obtained, goes straight to giveBuffer.
    if (locker && buffer->length % 4 == 0) {
        const bool bundle = OSCPacket::isBundle(buffer->data, buffer->length);
        if (!bundle || buffer->length >= OSCPacket::kBundleHeader) {
            // Every time tag is "immediately": the queue is first in, first out.
            if (bundle)
                enqueue(buffer, true, buffer->data + OSCPacket::kBundleHeader,
                        buffer->length - OSCPacket::kBundleHeader);
            else
                enqueue(buffer, false, buffer->data, buffer->length);
            runQueue();
        }
    }
    giveBuffer(buffer);
}

void OSCReceiver::runQueue()
{
    while (queueCount_ > 0) {
        // The slot is freed before the elements are queued, but the item itself is kept until the
        // end of the turn, because releaseItem clears the buffer pointer that enqueue still needs.
        QueuedItem* item = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % kQueueSlots;
        --queueCount_;
        if (item->bundle) {
            OSCPacket::Elements elements(item->data, item->length);
            const uint8_t* element = nullptr;
            size_t size = 0;
            while (elements.next(element, size)) {
                // An inner bundle joins the tail like any element: a bundle of A, (B, C), D runs
                // A, D, B, C.
                const bool inner = OSCPacket::isBundle(element, size);
                if (inner && size < OSCPacket::kBundleHeader)
                    continue;
                if (inner)
                    enqueue(item->buffer, true, element + OSCPacket::kBundleHeader, size - OSCPacket::kBundleHeader);
                else
                    enqueue(item->buffer, false, element, size);
            }
        } else {
            runMessage(*item);
        }
        releaseItem(item);
    }
}

void OSCReceiver::runMessage(const QueuedItem& item)
{
    const char* address = nullptr;
    const uint8_t* arguments = nullptr;
    size_t argumentLength = 0;
    if (!OSCPacket::splitMessage(item.data, item.length, address, arguments, argumentLength))
        return;
    OSCCallbackNode* list = nullptr;
    // The tree is searched without the leading slash, while callbacks and monitor get the full
    // address.
    if (address[0] == '/' && root_)
        list = OSCAddressSpace::dispatch(address + 1, root_, callbacks_);
    const sockaddr_in* sender = item.buffer->senderValid ? &item.buffer->sender : nullptr;
    if (!list) {
        nonProcessed_.fetch_add(1, std::memory_order_relaxed);
        OSCMonitor* monitor = OSCMonitor::existing();
        // Without a listening monitor only the count is kept, and no text is built.
        if (!monitor || !monitor->isEnabled())
            return;
        std::string line = OSCMonitor::senderPrefix(sender) + address;
        std::vector<OSCArgument> args;
        OSCArgumentReader::readArguments(argumentLength, arguments, args);
        for (const OSCArgument& a : args)
            OSCArgumentReader::argumentToText(line, a);
        monitor->addNonProcessedLine(line);
        return;
    }
    while (list) {
        OSCCallbackNode* node = list;
        list = node->next;
        // The node's fields are copied out first, since the pool may reuse the node as soon as it
        // is given back.
        const OSCMethodCallback callback = node->callback;
        void* userData = node->userData;
        callbacks_.give(node);
        if (callback)
            callback(address, userData, argumentLength, arguments, item.timeTag, sender);
    }
}

} // namespace tarvik
