#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// Parameters a module moves while it processes: process() writes the value
// straight into the parameter (its relaxed atomics) and marks the id here;
// the module then queues one module command (kCommand) while marks wait, and
// the GUI thread, running that command, takes the marks and refreshes the
// window and tells the listeners. Announcing never runs on the processing
// thread, where it would allocate and call into the GUI.
//
// Threads: mark and shouldPost on the processing thread; take on the GUI
// thread. Marks are atomics (release on mark, acquire on take).
class ParameterAnnouncer {
public:
    static constexpr const char* kCommand = "MIDIUTIL_announce";

    // Ids 0 .. ids-1 can be marked; others are ignored.
    explicit ParameterAnnouncer(int32_t ids);

    void mark(int32_t id);
    // True once per batch of marks: the caller then queues kCommand.
    bool shouldPost();
    // Calls f(id) for every marked id in ascending order and clears the
    // marks; a mark made meanwhile waits for the next command.
    template <class F>
    void take(F f)
    {
        posted_.store(false, std::memory_order_release);
        for (int32_t w = 0; w < words_; ++w) {
            uint64_t bits = marks_[size_t(w)].exchange(0, std::memory_order_acquire);
            for (int32_t b = 0; bits != 0; ++b, bits >>= 1)
                if (bits & 1)
                    f(w * 64 + b);
        }
    }

private:
    int32_t ids_;
    int32_t words_;
    std::unique_ptr<std::atomic<uint64_t>[]> marks_;
    std::atomic<bool> posted_{false};
    std::atomic<bool> marked_{false};
};

} // namespace tarvik
