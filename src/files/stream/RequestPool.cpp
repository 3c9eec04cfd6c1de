/*
 * Passes spare requests between threads through an array of atomic pointers in which null marks a
 * free slot; whichever exchange succeeds on a slot owns the request, so no two callers take the
 * same one.
 */
#include "files/stream/RequestPool.h"

#include "files/stream/IORequest.h"

namespace tarvik {

IORequest* RequestPool::take()
{
    for (std::atomic<IORequest*>& slot : slots_) {
        if (slot.load(std::memory_order_relaxed)) {
            // The load above only skips empty slots cheaply; this exchange decides, and yields
            // null when another thread emptied the slot first.
            if (IORequest* request = slot.exchange(nullptr, std::memory_order_acq_rel))
                return request;
        }
    }
    return nullptr;
}

bool RequestPool::put(IORequest* request)
{
    for (std::atomic<IORequest*>& slot : slots_) {
        IORequest* empty = nullptr;
        if (!slot.load(std::memory_order_relaxed) &&
            slot.compare_exchange_strong(empty, request, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

size_t RequestPool::size() const
{
    size_t count = 0;
    for (const std::atomic<IORequest*>& slot : slots_)
        count += slot.load(std::memory_order_acquire) != nullptr;
    return count;
}

void RequestPool::drain()
{
    for (std::atomic<IORequest*>& slot : slots_)
        IORequest::destroy(slot.exchange(nullptr, std::memory_order_acq_rel));
}

} // namespace tarvik
