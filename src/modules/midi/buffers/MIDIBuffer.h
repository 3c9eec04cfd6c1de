#pragma once
#include "modules/midi/buffers/MIDILoopBuffer.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "MIDI Buffer": a MIDI loop recorder over a timeline of samples ("Buffer
// Length" in ms at the current rate), looped between "Loop In" and "Loop
// Out" (either order) and played at "Speed". A block covers
// trunc(block size x Speed) samples of the timeline; an event recorded at
// block offset o lies at the block's start + trunc(o x Speed). The saved
// file reads the timeline at 120 bpm (position x 2 / rate quarter notes).
//
// Threads: as MIDILoopBuffer. The loop points and the speed are atomics
// that parameterChanged and dspInfoChanged recompute and process reads at
// its block start; the play position belongs to processing (and start).
class MIDIBuffer : public MIDILoopBuffer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIBuffer";
    enum Param { Speed = 5, File, Save, NewFilePerRecord, CurrentTake, NeverOverwrite, SaveAsType1 };

    MIDIBuffer();

    void dspInfoChanged() override;
    void start() override;
    void process() override;

    // The timeline in samples (any thread).
    uint64_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
    uint64_t loopStart() const { return loopStart_.load(std::memory_order_relaxed); }
    uint64_t loopEnd() const { return loopEnd_.load(std::memory_order_relaxed); }
    // Processing thread (or while no block runs).
    uint64_t playPosition() const { return playPosition_; }

protected:
    void clearStore() override { store_.clear(); }
    void copyForExport(SMFWriter::EventList& out) const override;

private:
    void recomputeLoop();

    MIDIEventStore<uint64_t> store_{kStoreCapacity};
    uint64_t playPosition_ = 0;
    std::atomic<uint64_t> capacity_{0};
    std::atomic<uint64_t> loopStart_{0};
    std::atomic<uint64_t> loopEnd_{0};
    std::atomic<double> speed_{1.0};
};

} // namespace tarvik
