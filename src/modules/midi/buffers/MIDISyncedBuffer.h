#pragma once
#include "modules/midi/buffers/MIDILoopBuffer.h"

#include <atomic>

namespace tarvik {

// "MIDI Synced Buffer": the MIDI loop recorder over a timeline of quarter
// notes ("Buffer Length" in quarter notes). Each block advances the
// timeline by the quarter notes it lasts at the tempo of the chosen sync
// source (120 bpm without one). While the source's transport stands the
// module is silent, in every mode: the first stopped block ends the notes
// playback started, at offset 0; the first block after the transport
// starts again plays from the loop start. The saved file holds the
// positions as they are, at 120 bpm.
//
// Threads: as MIDILoopBuffer; the source's tempo and play flag are read
// from its record during process.
class MIDISyncedBuffer : public MIDILoopBuffer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDISyncedBuffer";
    enum Param { File = 5, Save, NewFilePerRecord, CurrentTake, NeverOverwrite, SaveAsType1 };

    MIDISyncedBuffer();

    void start() override;
    void process() override;

    double loopStart() const { return loopStart_.load(std::memory_order_relaxed); }
    double loopEnd() const { return loopEnd_.load(std::memory_order_relaxed); }
    // Processing thread (or while no block runs).
    double playPosition() const { return playPosition_; }

protected:
    void clearStore() override { store_.clear(); }
    void copyForExport(SMFWriter::EventList& out) const override;

private:
    void recomputeLoop();

    MIDIEventStore<double> store_{kStoreCapacity};
    double playPosition_ = 0.0;
    bool wasRunning_ = false;
    std::atomic<double> loopStart_{0.0};
    std::atomic<double> loopEnd_{0.0};
};

} // namespace tarvik
