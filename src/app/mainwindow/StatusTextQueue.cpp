#include "app/mainwindow/StatusTextQueue.h"

#include <cstring>

namespace tarvik {

// A slot's sequence is its position while free for the writer of that
// position, and position + 1 once written; the reader frees it for the
// writer one lap later (position + kSlots).
StatusTextQueue::StatusTextQueue()
{
    for (size_t i = 0; i < kSlots; ++i)
        slots_[i].sequence.store(i, std::memory_order_relaxed);
}

bool StatusTextQueue::post(const char* text)
{
    size_t position = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = slots_[position % kSlots];
        const size_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (sequence == position) {
            if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        } else if (sequence < position) {
            return false;
        } else {
            position = tail_.load(std::memory_order_relaxed);
        }
    }
    Slot& slot = slots_[position % kSlots];
    const size_t length = text ? strnlen(text, kTextBytes - 1) : 0;
    if (length)
        std::memcpy(slot.text, text, length);
    slot.text[length] = '\0';
    slot.sequence.store(position + 1, std::memory_order_release);
    return true;
}

bool StatusTextQueue::take(std::string& text)
{
    Slot& slot = slots_[head_ % kSlots];
    if (slot.sequence.load(std::memory_order_acquire) != head_ + 1)
        return false;
    text.assign(slot.text);
    slot.sequence.store(head_ + kSlots, std::memory_order_release);
    ++head_;
    return true;
}

} // namespace tarvik
