#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"

#include <cstdint>

namespace tarvik {

// A junction of one event port, MIDI or discrete (MIDIDummy, DiscreteDummy):
// the pass-through form hands on every event of its input (all cables merged
// in offset order) unchanged within the block; the terminal form has the
// input only and pulls it at the end of every block while its processing
// mode is 0. No step-by-step path. The kind declares its type and name,
// then dummyPins().
//
// Threads: process on the processing thread; clockTick on the thread that
// ends the block; the rest on the GUI thread.
class EventDummy : public DeclaredNodlet, public ClockListener {
public:
    enum Pin { Events };  // the input and output
    ~EventDummy() override;

    void dspInfoChanged() override;
    void process() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }

protected:
    // signal: SignalMIDI, or SignalDiscrete in the 64-bit build.
    EventDummy(SignalType signal, bool terminal);
    // One input, and the output of the pass-through form.
    void dummyPins();

private:
    SignalType signal_;
    bool terminal_;
    TerminalSink sink_;
};

} // namespace tarvik
