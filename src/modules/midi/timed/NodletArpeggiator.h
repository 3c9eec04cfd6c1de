#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/timed/ArpEngine.h"
#include "modules/midi/timed/SourceTempo.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Arpeggiator": plays the notes held on its input one at a time, in one of
// nine orders, over one to three octaves. The timed variant steps by the
// "Duration" choice at the tempo of its sync source (120 bpm without one),
// the basic variant by a step length in quarter notes read from a signal,
// the trigger variant at every sample of exactly 1.0 on its trigger input.
// All Sound Off and All Notes Off end every held note; other messages pass
// through. Step lengths below 0.001 quarter note count as 0.001; a block
// carries at most 4096 messages, the last 1024 places kept for note-offs.
//
// Threads: parameterChanged on the thread that sets a parameter only marks
// the parameter; the processing thread applies the marked parameters to the
// engine at the start of its next block, so the engine's list is only ever
// touched by that thread. initialize and dspInfoChanged while no block runs.
class NodletArpeggiator : public DeclaredNodlet {
public:
    enum Variant : int32_t { Timed = 0, Basic = 1, Trigger = 2 };
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{Timed, "com.tarvik.Arpeggiator"},
                                                     {Basic, "com.tarvik.Arpeggiator.basic"},
                                                     {Trigger, "com.tarvik.Arpeggiator.trigger"}};
    enum Pin { StepInput };
    enum Param {
        ArpMode = 2,
        PlayMode = 3,
        Duration = 4,
        OctaveRange = 5,
        Velocity = 7,
        GateRatio = 8,
        OneNoteRepeat = 9,
        ProportionalDivision = 10,
        Swing = 11,
        NoteOffOutputNotCounted = 12,
        NoteOffInputSteps = 13,
    };

    explicit NodletArpeggiator(int32_t variant = Timed);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;

    // The step length of a "Duration" choice in quarter notes (1 out of range).
    static double durationOfChoice(int index);

    // Processing thread (or while no block runs).
    const ArpEngine& engine() const { return engine_; }

private:
    void applyParameters();
    void followTempo();
    void drain(std::vector<MIDIEvent>& out);
    void passOn(std::vector<MIDIEvent>& out, const MIDIEvent& e);
    void append(std::vector<MIDIEvent>& out, const ArpNote& r, int32_t offset);
    void processTimed();
    void processTrigger();
    void trigger(std::vector<MIDIEvent>& out, int32_t at);
    void sendRecord(std::vector<MIDIEvent>& out, int32_t at);
    double stepLengthAt(int32_t offset) const;

    int32_t variant_;
    SourceTempo sourceTempo_;
    std::atomic<uint32_t> changed_{0};
    bool noteOffOutput_ = false;
    bool noteOffInput_ = true;
    int32_t lastNote_ = -1;
    ArpEngine engine_;
};

} // namespace tarvik
