#pragma once
#include "files/midi/SMFWriter.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/buffers/MIDIEventStore.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tarvik {

// What the two MIDI loop recorders share: one MIDI input and output, the
// modes Bypass / Capture / Playback over a loop of a recorded timeline
// (samples for MIDIBuffer, quarter notes for MIDISyncedBuffer), the notes
// that playback started (ended on their own channel at a wrap, a clear or a
// transport stop), "Clear Buffer", and saving the recording as a Standard
// MIDI File ("File", "Save", numbered takes), which the media pool then
// loads.
//
// Capture passes its input through and plays back the loop's earlier
// recordings beside it; what a block records is heard from the loop only on
// a later pass, never twice in the block that recorded it. The event store
// is made with the module and never grows: when it is full further events
// are not recorded and the user is told once (until the next clear).
//
// Threads: process on the processing thread, which only tries the buffer
// lock ("NMB" / "NMSB", guarding the store) and skips the block when it is
// busy. onNonGuiIdle on the GUI thread serves "Save" (polling the lock in
// 10 ms sleeps, holding it only to copy the store), resets "Clear Buffer"
// after processing served it, and reports a full store or a file that
// could not be written; a take saved over a file the media pool holds is
// loaded again. parameterChanged on any thread writes atomics (and enables
// "Save" while "File" names something); OSC "filename_set" (OSC thread) may only name a plain file in the user's
// "MIDI Recordings" folder. start while no block runs.
class MIDILoopBuffer : public DeclaredNodlet, public NonGuiIdleListener {
public:
    enum Mode : int32_t { Bypass = 0, Capture = 1, Playback = 2 };
    enum CommonParam { BufferMode = 0, BufferLength = 1, LoopIn = 2, LoopOut = 3, ClearBuffer = 4 };

    static constexpr size_t kStoreCapacity = 65536;
    // Output events a block holds without allocating.
    static constexpr size_t kOutputRoom = 1024;
    // Leaf of the user's folder that remote file names resolve in.
    static constexpr const char* kRecordingsFolder = "MIDI Recordings";

    ~MIDILoopBuffer() override;

    void initialize() override;
    void dspInfoChanged() override;
    void start() override;
    void onNonGuiIdle() override;

    // The recording as a saved file holds it: quarter notes -> event (waits
    // for the lock; GUI thread).
    SMFWriter::EventList recording();
    size_t storedEvents() { return recording().size(); }
    // The number the next numbered take gets (GUI thread).
    int64_t nextTake() const { return takeCounter_.load(std::memory_order_relaxed); }

protected:
    // The file parameters in their order, from "File" on.
    enum FileRow { RowFile, RowSave, RowNewFilePerRecord, RowCurrentTake, RowNeverOverwrite, RowSaveAsType1 };

    // firstFileParam: id of "File"; the other file parameters follow it.
    MIDILoopBuffer(const char* lockName, int firstFileParam);

    // Parameters 0..4, then (after what the module adds) the file rows.
    void declareLoopParams(double lengthDefault, const char* unit, double userMaximum);
    void declareFileParams();
    int fileParam(FileRow which) const { return firstFileParam_ + which; }

    // Under the lock: empty the store; copy it as quarter-note positions.
    virtual void clearStore() = 0;
    virtual void copyForExport(SMFWriter::EventList& out) const = 0;

    int32_t mode() const { return mode_.load(std::memory_order_relaxed); }
    // True once after the mode changed to Capture or Playback.
    bool takeRestart() { return restart_.exchange(false, std::memory_order_acq_rel); }

    // Ends every note playback started, each on its own channel.
    void closeHeldNotes(std::vector<MIDIEvent>& out, int32_t offset);
    void forgetHeldNotes() { heldNotes_.forgetNotes(); }
    // Serves a pending "Clear Buffer" (lock held): notes end at offset 0.
    void serveClear(std::vector<MIDIEvent>& out);

    // The loop of a block, its ends in order, and where the block starts.
    template <class Key>
    struct LoopSpan {
        Key start;
        Key end;
        Key from;
    };
    // The start of a block of either form: a restart puts position at the
    // loop start, a position at or past the loop end goes back there and
    // ends the held notes; then the lock is taken and a pending clear
    // served. False when the lock is busy: the block plays nothing.
    // Processing thread.
    template <class Key>
    bool enterBlock(std::vector<MIDIEvent>& out, Key first, Key second, Key& position, LoopSpan<Key>& loop)
    {
        loop.start = std::min(first, second);
        loop.end = std::max(first, second);
        if (takeRestart())
            position = loop.start;
        loop.from = position;
        if (loop.from >= loop.end && loop.from > loop.start) {
            loop.from = position = loop.start;
            closeHeldNotes(out, 0);
        }
        if (!bufferLock_.tryLock())
            return false;
        serveClear(out);
        return true;
    }

    // Steps of one block after the lock was taken: the span [a, e) of the
    // timeline is played (wrapping once at the loop end, where the held
    // notes end) in Capture and Playback, and the input passed through in
    // Bypass and Capture and recorded in Capture. unit: timeline per output
    // sample. Returns the position of the next block.
    template <class Key>
    Key runBlock(MIDIEventStore<Key>& store, Key a, Key e, Key loopStart, Key loopEnd, double unit);

    // The position an event at block offset has, kept inside the block's
    // span and wrapped into the loop.
    template <class Key>
    static Key recordPosition(Key a, Key e, int32_t offset, double unit, Key loopStart, Key loopEnd);

    MutexOLD bufferLock_;

private:
    template <class Key>
    void playRange(const MIDIEventStore<Key>& store, std::vector<MIDIEvent>& out, Key from, Key to, int32_t base,
                   double unit);
    // out gets played and input merged by offset (played first at equal offsets).
    static void mergeByOffset(std::vector<MIDIEvent>& out, const std::vector<MIDIEvent>& played,
                              const std::vector<MIDIEvent>& input);
    int32_t lastOffset() const;

    void exportFile();
    // Polls the lock in 10 ms sleeps; false when the lock is unusable.
    bool lockForCopy();
    void loadIntoPool(const std::string& path);
    void report(const std::string& message);
    void setSaveState();

    const int firstFileParam_;
    MIDINoteMonitor heldNotes_{16};
    std::vector<MIDIEvent> played_;

    std::atomic<int32_t> mode_{Bypass};
    std::atomic<bool> restart_{false};
    std::atomic<bool> clearRequested_{false};
    // Set by processing after a clear, reset by the idle pass.
    std::atomic<bool> clearDone_{false};
    std::atomic<bool> storeFull_{false};
    std::atomic<bool> saveRequested_{false};
    std::atomic<bool> newFilePerRecord_{false};
    std::atomic<int64_t> takeCounter_{0};
    // GUI thread.
    std::string lastBaseName_;
    bool fullReported_ = false;
    bool registeredIdle_ = false;
};

template <class Key>
Key MIDILoopBuffer::recordPosition(Key a, Key e, int32_t offset, double unit, Key loopStart, Key loopEnd)
{
    const double distance = std::max(0, offset) * unit;
    Key p;
    if constexpr (std::is_integral_v<Key>) {
        p = a + static_cast<Key>(distance);
        // A block that advances less than its length would leave its last
        // events at the next block's start, to be played there at once.
        if (e > a && p >= e)
            p = e - 1;
    } else {
        p = a + distance;
    }
    if (loopEnd > loopStart && p >= loopEnd) {
        if constexpr (std::is_integral_v<Key>)
            p = loopStart + (p - loopStart) % (loopEnd - loopStart);
        else
            p = loopStart + std::fmod(p - loopStart, loopEnd - loopStart);
    }
    return p;
}

template <class Key>
void MIDILoopBuffer::playRange(const MIDIEventStore<Key>& store, std::vector<MIDIEvent>& out, Key from, Key to,
                               int32_t base, double unit)
{
    const int32_t last = lastOffset();
    store.forRange(from, to, [&](Key k, const MIDIEvent& stored) {
        MIDIEvent e = stored;
        const double distance = static_cast<double>(k - from) / unit;
        e.offset = std::clamp(base + static_cast<int32_t>(std::min(distance, 1e9)), 0, last);
        heldNotes_.trackEvent(e);
        out.push_back(e);
    });
}

template <class Key>
Key MIDILoopBuffer::runBlock(MIDIEventStore<Key>& store, Key a, Key e, Key loopStart, Key loopEnd, double unit)
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    const std::vector<MIDIEvent>& input = midiInput(0);
    const int32_t m = mode();
    if (m != Capture && m != Playback) {
        out.insert(out.end(), input.begin(), input.end());
        return e;
    }
    played_.clear();
    Key next = a;
    if (loopEnd > loopStart) {
        if (e > loopEnd) {
            playRange(store, played_, a, loopEnd, 0, unit);
            next = e - loopEnd + loopStart;
            const double toEnd = static_cast<double>(loopEnd - a) / unit;
            const int32_t w = std::clamp(static_cast<int32_t>(std::min(toEnd, 1e9)), 0, lastOffset());
            closeHeldNotes(played_, w);
            playRange(store, played_, loopStart, std::min(next, loopEnd), w, unit);
        } else {
            playRange(store, played_, a, e, 0, unit);
            next = e;
        }
    }
    if (m == Playback) {
        out.insert(out.end(), played_.begin(), played_.end());
        return next;
    }
    mergeByOffset(out, played_, input);
    for (const MIDIEvent& event : input) {
        if (!store.store(recordPosition(a, e, event.offset, unit, loopStart, loopEnd), event))
            storeFull_.store(true, std::memory_order_release);
    }
    return next;
}

} // namespace tarvik
