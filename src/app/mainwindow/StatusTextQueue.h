#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <string>

namespace tarvik {

// Texts for the status line handed from any thread (a plug-in failing on
// the audio thread included) to the GUI thread: a bounded lock-free queue of
// fixed-size slots. post never allocates, waits or logs; a text that finds
// the queue full is dropped, a long one is cut at kTextBytes - 1 bytes.
//
// Threads: post from any thread; take on one thread (the GUI thread).
class StatusTextQueue {
public:
    static constexpr size_t kSlots = 16;
    static constexpr size_t kTextBytes = 256;

    StatusTextQueue();
    // False when the queue was full.
    bool post(const char* text);
    // The oldest text, or false when none waits.
    bool take(std::string& text);

private:
    struct Slot {
        std::atomic<size_t> sequence{0};
        char text[kTextBytes];
    };
    std::array<Slot, kSlots> slots_;
    alignas(64) std::atomic<size_t> tail_{0};  // next slot to write
    alignas(64) size_t head_ = 0;              // next slot to read (reader only)
};

} // namespace tarvik
