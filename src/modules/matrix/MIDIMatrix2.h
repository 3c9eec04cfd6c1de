#pragma once
#include "model/events/MIDINoteMonitor.h"
#include "model/module/TypeIdFor.h"
#include "modules/matrix/Matrix2.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

// "MIDI Matrix" of 16, 32 or 64 ports: every output port receives, unchanged
// and in input order, the events of each input port whose crosspoint to it
// is on. Switching a crosspoint off can end what went through it: with
// "Close MIDI Notes" on, a note-on of velocity 0 at offset 0 for every note
// still held through it; with "Close Sustain Pedal" on, controller 64 value
// 0 on every channel whose pedal went down through it (note-offs first).
// Pedals are tracked while "Close Sustain Pedal" is on and, in this class,
// also while only "Close MIDI Notes" is on.
//
// Threads: parameterChanged on any thread (routing entries and the two
// switches as whole values; forgetting the held notes is asked of the next
// block); process on the processing thread, which alone compares and
// updates the previous routing and owns the note monitors; initialize and
// dspInfoChanged while no block runs.
class MIDIMatrix2 : public Matrix2 {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{16, "com.tarvik.MIDIMatrix2_16"},
                                                      {32, "com.tarvik.MIDIMatrix2_32"},
                                                      {64, "com.tarvik.MIDIMatrix2_64"}};

    explicit MIDIMatrix2(int32_t n);

    int32_t closeNotesId() const { return crosspointCount(); }
    int32_t closeSustainId() const { return crosspointCount() + 1; }

    void process() override;
    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;

protected:
    // The fixed 8-port matrix, which tracks pedals only for "Close Sustain Pedal".
    MIDIMatrix2(const char* typeId, int32_t n);

private:
    void build(const char* typeId);
    void reserveOutputs();
    void closeCrosspoint(size_t index, std::vector<MIDIEvent>& out, bool notes, bool sustain);

    bool pedalWithNotes_ = true;
    std::atomic<bool> closeNotes_{false};
    std::atomic<bool> closeSustain_{false};
    // Asked by parameterChanged, served at the start of the next block.
    std::atomic<bool> forgetNotes_{false};
    std::atomic<bool> resyncPrevious_{false};
    std::vector<int32_t> previous_;  // [input n + output], processing thread
    // Per crosspoint: bit c while a pedal press on channel c went through.
    std::unique_ptr<std::atomic<uint64_t>[]> pedals_;
    std::vector<MIDINoteMonitor> monitors_;  // [input n + output], processing thread
};

// "MIDI Matrix": the fixed 8-port matrix.
class MIDIMatrix : public MIDIMatrix2 {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIMatrix";
    MIDIMatrix() : MIDIMatrix2(kTypeId, 8) {}
};

} // namespace tarvik
