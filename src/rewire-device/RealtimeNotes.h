#pragma once
#include <atomic>
#include <cstdint>

namespace tarvik {
inline namespace rwdev {

// Log lines that the audio thread has to say: it raises a note with up to
// two numbers (the latest raise wins, the count tells how often), and the
// main thread writes the lines at its next idle pass. The audio thread thus
// never writes to the log file.
//
// Threads: note() on the audio thread (lock-free, no allocation); flush()
// on the mixer's main thread.
class RealtimeNotes {
public:
    enum Kind : int32_t {
        BailOut,            // n, C
        SwitchBuffSize,     // n
        NoSharedBlock,      // "what the heck am i doing here?!?!?"
        TooManyMidiIn,      // events
        ExchangeFailed,     // iteration
        HostSyncFailed,     // reason code
        AdapterSyncFailed,  // reason code
        FirstAudio,
        NoMoreTargets,
        LastAudio,
        Count
    };

    void note(Kind kind, int64_t a = 0, int64_t b = 0);
    // Writes one line per raised note and clears them.
    void flush();

private:
    struct Slot {
        std::atomic<int64_t> a{0};
        std::atomic<int64_t> b{0};
        std::atomic<uint32_t> raised{0};
    };
    Slot slots_[Count];
};

} // namespace rwdev
} // namespace tarvik
