#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/timed/EchoScheduler.h"
#include "modules/midi/timed/SourceTempo.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "MIDI Echo": repeats every played note as a train of echoes at the tempo
// of the sync source (120 bpm without one): one "Duration" apart, every
// second one later by "Swing", each quieter by "Decay"; "Mono Mode" lets
// one note sound at a time. Echoes go out on channel 1 (number 0). Other
// messages pass through. The basic variant reads the duration in quarter
// notes from a signal. A block carries at most 1024 messages.
//
// Threads: parameterChanged only marks a parameter; the processing thread
// applies the marked ones at the start of its next block (a "Mono Mode"
// change rebuilds the scheduler's voices there). initialize and
// dspInfoChanged while no block runs.
class NodletMIDIEcho : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIEcho"},
                                                  {true, "com.tarvik.MIDIEcho.basic"}};
    static constexpr size_t kMaxBlockEvents = 1024;
    enum Pin { DurationInput };
    enum Param { Duration = 0, Swing = 1, Decay = 2, MonoMode = 3 };

    explicit NodletMIDIEcho(bool basic = false);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;

    // The echo length of a "Duration" choice in quarter notes (0 out of
    // range, which the scheduler raises to its least duration).
    static double durationOfChoice(int index);

    // Processing thread (or while no block runs).
    const EchoScheduler& scheduler() const { return scheduler_; }

private:
    void applyParameters();
    void drain(std::vector<MIDIEvent>& out, int32_t clampTo);
    double durationAt(int32_t offset) const;

    bool basic_;
    SourceTempo sourceTempo_;
    std::atomic<uint32_t> changed_{~0u};
    EchoScheduler scheduler_;
};

} // namespace tarvik
