#include "engine/queues/InstanceEventQueue.h"

namespace tarvik {

// A bounded multi-producer ring with one sequence number per cell: a cell is
// free for ticket t when its sequence equals t, and holds t's record once it
// equals t + 1. Producers claim tickets with a compare-and-swap; a poster
// that is interrupted between claim and publish only delays the consumer.

InstanceEventQueue::InstanceEventQueue(size_t capacity)
{
    size_t size = 2;
    while (size < capacity)
        size <<= 1;
    mask_ = size - 1;
    cells_ = std::make_unique<Cell[]>(size);
    for (size_t i = 0; i < size; ++i)
        cells_[i].sequence.store(i, std::memory_order_relaxed);
}

InstanceEventQueue::~InstanceEventQueue() = default;

bool InstanceEventQueue::push(const InstanceEvent& event, Note note)
{
    size_t pos = enqueuePos_.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
        cell = &cells_[pos & mask_];
        size_t sequence = cell->sequence.load(std::memory_order_acquire);
        intptr_t difference = intptr_t(sequence) - intptr_t(pos);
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
    cell->event = event;
    cell->note = note;
    cell->sequence.store(pos + 1, std::memory_order_release);
    return true;
}

void InstanceEventQueue::pushUnbounded(const InstanceEvent& event, Note note)
{
    std::lock_guard<std::mutex> guard(listMutex_);
    list_.emplace_back(event, note);
}

bool InstanceEventQueue::pop(InstanceEvent& event, Note& note)
{
    size_t pos = dequeuePos_.load(std::memory_order_relaxed);
    Cell* cell = &cells_[pos & mask_];
    size_t sequence = cell->sequence.load(std::memory_order_acquire);
    if (sequence != pos + 1) {
        std::lock_guard<std::mutex> guard(listMutex_);
        if (list_.empty())
            return false;
        event = list_.front().first;
        note = list_.front().second;
        list_.pop_front();
        return true;
    }
    dequeuePos_.store(pos + 1, std::memory_order_relaxed);
    event = cell->event;
    note = cell->note;
    cell->sequence.store(pos + mask_ + 1, std::memory_order_release);
    return true;
}

uint64_t InstanceEventQueue::takeDropped()
{
    return dropped_.exchange(0, std::memory_order_relaxed);
}

} // namespace tarvik
