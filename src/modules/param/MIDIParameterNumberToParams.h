#pragma once
#include "model/context/Clock.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// What "RPN To Params" and "NRPN To Params" share: 16384 parameters, one
// per 14-bit parameter number, and "Values are 7bit" (id 16384). A
// selection pair picks the current parameter (the second selection
// controller gives the high seven bits, as stored patches and controllers
// set up for this module expect), data entry 6/38 sets it, 96/97 step its
// link targets. Messages of every channel act on the one current parameter.
//
// Threads: the settings hooks on the GUI thread; process and the post-clock
// tick on the thread that runs the block. "Values are 7bit" is copied into
// an atomic by parameterChanged on whichever thread changed it; the current
// parameter belongs to the converting thread.
class MIDIParameterNumberToParams : public MIDIParamsSource, public ClockListener {
public:
    static constexpr int32_t kNumbers = 16384;
    static constexpr int kValuesAre7Bit = kNumbers;

    ~MIDIParameterNumberToParams() override;

    void initialize() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced
    // (ToParamDriver::gatherForTick).
    bool ticksBesideEdits() const override { return true; }

    virtual void runFromClock(uint64_t stamp);
    // Converts one block's events.
    void handleEvents(const std::vector<MIDIEvent>& events);

    // The id of the parameter last selected, -1 before any selection.
    int32_t currentNumber() const;

protected:
    // first/second: the selection controllers (101/100 or 99/98).
    MIDIParameterNumberToParams(bool passthrough, const char* typeId, const char* name, const char* format,
                                uint8_t first, uint8_t second);

private:
    ToParamDriver driver_;
    uint8_t first_, second_;
    Parameter* current_ = nullptr;
};

class MIDIRPNToParams : public MIDIParameterNumberToParams {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIRPNToParams"},
                                                   {true, "com.tarvik.MIDIRPNToParams1"}};
    explicit MIDIRPNToParams(bool passthrough = false);
};

class MIDINRPNToParams : public MIDIParameterNumberToParams {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDINRPNToParams"},
                                                   {true, "com.tarvik.MIDINRPNToParams1"}};
    explicit MIDINRPNToParams(bool passthrough = false);
};

} // namespace tarvik
