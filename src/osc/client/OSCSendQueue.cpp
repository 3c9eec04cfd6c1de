#include "osc/client/OSCSendQueue.h"

#include <cstring>

namespace tarvik {

namespace {

size_t roundUpToPowerOfTwo(size_t n)
{
    size_t p = 2;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

OSCSendQueue::OSCSendQueue(size_t capacity)
{
    const size_t size = roundUpToPowerOfTwo(capacity);
    cells_ = std::make_unique<Cell[]>(size);
    mask_ = size - 1;
    for (size_t i = 0; i < size; ++i)
        cells_[i].sequence.store(i, std::memory_order_relaxed);
}

OSCSendQueue::~OSCSendQueue() = default;

bool OSCSendQueue::push(const uint8_t* data, size_t length, const std::shared_ptr<OSCServerSocket>& socket)
{
    if (!data || length == 0 || length > kPacketBytes || !socket) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    size_t pos = enqueuePos_.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        cell = &cells_[pos & mask_];
        const size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(pos);
        if (difference == 0) {
            if (enqueuePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (difference < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = enqueuePos_.load(std::memory_order_relaxed);
        }
    }
    std::memcpy(cell->request.data, data, length);
    cell->request.length = static_cast<uint32_t>(length);
    cell->request.socket = socket;
    cell->sequence.store(pos + 1, std::memory_order_release);
    wake();
    return true;
}

bool OSCSendQueue::pop(Request& out)
{
    size_t pos = dequeuePos_.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        cell = &cells_[pos & mask_];
        const size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(pos + 1);
        if (difference == 0) {
            if (dequeuePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (difference < 0) {
            return false;
        } else {
            pos = dequeuePos_.load(std::memory_order_relaxed);
        }
    }
    out.length = cell->request.length;
    std::memcpy(out.data, cell->request.data, out.length);
    out.socket = std::move(cell->request.socket);
    cell->sequence.store(pos + mask_ + 1, std::memory_order_release);
    return true;
}

void OSCSendQueue::clear()
{
    Request dropped;
    while (pop(dropped))
        dropped.socket.reset();
}

void OSCSendQueue::wake()
{
    if (!wakePending_.exchange(true, std::memory_order_acq_rel))
        wakeUp_.release();
}

void OSCSendQueue::waitForWork(std::chrono::milliseconds timeout)
{
    if (wakeUp_.try_acquire_for(timeout))
        wakePending_.store(false, std::memory_order_release);
}

uint64_t OSCSendQueue::beginGeneration()
{
    const uint64_t generation = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
    wake();
    return generation;
}

void OSCSendQueue::endGeneration()
{
    generation_.fetch_add(1, std::memory_order_acq_rel);
    wake();
}

} // namespace tarvik
