#pragma once
#include "model/context/Clock.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Note Number To Param": "Value" takes note / 127 of every note-on on any
// channel; with "Reset to 0 when no note on" a note end (note-off, or
// note-on with velocity 0) sets it to 0, also while other notes are held.
//
// Threads: the settings hooks on the GUI thread; process and the post-clock
// tick on the thread that runs the block; the reset switch is an atomic
// copy written by parameterChanged on any thread.
class MIDINoteNumberToParam : public DeclaredNodlet, public ClockListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDINoteNumberToParam"},
                                                   {true, "com.tarvik.MIDINoteNumberToParam1"}};
    enum Param { ResetToZero, Value };

    explicit MIDINoteNumberToParam(bool passthrough = false);
    ~MIDINoteNumberToParam() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

    void handleEvents(const std::vector<MIDIEvent>& events);

private:
    void setValue(float v);

    ToParamDriver driver_;
};

// "Note Velocity To Params": parameter note + 1 ("Note_%03d <name>") takes
// velocity / 127 of each note-on; with "Reset to 0 on Note Off Message" a
// note end sets it to 0. MIDI learn records the parameter of the note
// started last while learning is armed.
//
// Threads: as MIDINoteNumberToParam; learning as MIDIParamsSource says.
class MIDINoteVelocityToParams : public MIDIParamsSource, public ClockListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDINoteVelocityToParams"},
                                                   {true, "com.tarvik.MIDINoteVelocityToParams1"}};
    enum Param { ResetToZero = 0 };  // then note n at id n + 1

    explicit MIDINoteVelocityToParams(bool passthrough = false);
    ~MIDINoteVelocityToParams() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

    virtual void runFromClock(uint64_t stamp);
    void handleEvents(const std::vector<MIDIEvent>& events);

private:
    void set(int note, float v);

    ToParamDriver driver_;
};

} // namespace tarvik
