#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

class Nodlet;
class PxAudioFile;
struct MediaPoolRecord;

// A pooled audio file a module holds: the pool record (one pool reference
// counted for the holder) and its samples. Null record: no file.
struct HeldAudioFile {
    const MediaPoolRecord* record = nullptr;
    PxAudioFile* file = nullptr;
};

// Counts one more holder of the pooled audio file of a unique name: the
// record and file, or an empty hold when the pool has no audio file of that
// name (or it is leaving the pool). Any thread; allocates nothing.
HeldAudioFile holdPooledAudio(const std::string& name);
// The same for the n-th audio file of the pool in load order.
HeldAudioFile holdPooledAudioAt(uint32_t index);
// The same for a pooled MIDI file of a unique name: the record with one
// reference counted (file null; record->midi() is the file), or an empty hold.
HeldAudioFile holdPooledMIDI(const std::string& name);
// One more holder of a file already held (one more reference on its
// record), or an empty hold when held is empty or the file is leaving the
// pool. Any thread; allocates nothing.
HeldAudioFile holdPooledAgain(const HeldAudioFile& held);
// One holder less; an empty hold does nothing. Any thread.
void releasePooledAudio(const HeldAudioFile& held);

// The pending choice of one pooled file, handed from the thread that sets
// a file parameter to the processing thread in one atomic exchange: a new
// choice replaces a waiting one and gives back its reference, so no
// reference is lost or counted twice whichever thread runs first.
class PendingPooledFile {
public:
    PendingPooledFile() = default;
    ~PendingPooledFile();
    PendingPooledFile(const PendingPooledFile&) = delete;
    PendingPooledFile& operator=(const PendingPooledFile&) = delete;

    // Stores a choice (an empty hold: no file) whose reference the slot now
    // owns. Any thread.
    void offer(const HeldAudioFile& held);
    bool waiting() const { return slot_.load(std::memory_order_acquire) != nullptr; }
    // Takes the waiting choice: true and the hold (whose reference the
    // caller now owns) when there was one. Allocates nothing.
    bool take(HeldAudioFile& out);

private:
    // Null: nothing waiting; noFile(): "no file" chosen; otherwise a pooled
    // audio file's record with one reference owned by the slot.
    std::atomic<const MediaPoolRecord*> slot_{nullptr};
};

// Keeps the processing thread and the non-GUI idle pass apart while either
// takes a pending file over, without either waiting: processing that finds
// the idle pass inside skips its block; an idle pass that finds processing
// inside, or the module processed within the last block, tries later.
class AdoptionGate {
public:
    // Processing: notes the block's stamp; false when the idle pass is
    // inside (the caller outputs silence and does not call leave).
    bool enterBlock(uint64_t stamp);
    // Idle pass: true when the module's instance has run more than one
    // block since the module's last block and no block runs now.
    bool enterIdle(Nodlet& module);
    // Any other thread that must change what blocks read (never waiting):
    // true when no block and no idle adoption runs now.
    bool tryEnter() { return !busy_.exchange(true, std::memory_order_acquire); }
    void leave() { busy_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy_{false};
    std::atomic<uint64_t> processedStamp_{0};
};

} // namespace tarvik
