#pragma once
#include "model/context/Clock.h"
#include "model/midi/MIDICCSource.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include <cstdint>

namespace tarvik {

// "CC To Params": the control changes on its MIDI input move its 2048
// controller parameters (one per channel and controller, MIDICCSource),
// which the user links to other modules' parameters. Without pass-through it
// converts after every block as a post-clock listener; with pass-through it
// converts while evaluated and hands every event on unchanged.
//
// Threads: the settings hooks on the GUI thread; process and the post-clock
// tick on the thread that runs the block; learning and saving as
// MIDICCSource says.
class MIDICCToParams : public MIDICCSource, public ClockListener {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDICCToParams"},
                                                   {true, "com.tarvik.MIDICCToParams1"}};

    explicit MIDICCToParams(bool passthrough = false);
    ~MIDICCToParams() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

    // The block work without pass-through.
    virtual void runFromClock(uint64_t stamp);

private:
    ToParamDriver driver_;
};

} // namespace tarvik
