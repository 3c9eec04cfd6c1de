#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// Hands a text of at most N - 1 characters from one writer thread to one
// reader thread without a lock: three buffers, the writer fills its own and
// swaps it with the middle one, the reader swaps the middle one in when it
// holds something new. Neither side ever waits and the reader never sees a
// text that is still being written; texts written between two takes are
// skipped, only the newest is read.
//
// Threads: buffer and publish on the writer's thread (the processing
// thread); take on the reader's (the GUI thread's idle pass).
template <size_t N>
class TextHandOver {
public:
    TextHandOver() = default;
    TextHandOver(const TextHandOver&) = delete;
    TextHandOver& operator=(const TextHandOver&) = delete;

    // The writer's buffer, to be filled (NUL-terminated) before publish.
    char* buffer() { return texts_[back_]; }
    static constexpr size_t capacity() { return N; }
    void publish() { back_ = middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & kIndex; }

    // The newest published text, or null when nothing was published since
    // the last take. Stays valid until the next take.
    const char* take()
    {
        if (!(middle_.load(std::memory_order_relaxed) & kFresh))
            return nullptr;
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        return texts_[front_];
    }

private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;
    char texts_[3][N] = {};
    uint8_t back_ = 0;
    std::atomic<uint8_t> middle_{1};
    uint8_t front_ = 2;
};

} // namespace tarvik
