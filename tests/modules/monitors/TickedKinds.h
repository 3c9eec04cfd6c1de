#pragma once
// Modules ticked after the block by the instance's clock, for the tables of
// the tests that edit around them while a patch plays.
#include "model/module/Nodlet.h"
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/ParameterModulator.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tarvik::test {

// A kind of module the clock ticks, and the signal of a cable into it.
struct TickedKind {
    const char* name;
    int32_t signal;
    std::function<Nodlet*()> make;
};

// The value displays, the audio statistics, the parameter modulators and a
// MIDI-to-parameter converter.
inline const std::vector<TickedKind>& tickedAfterTheBlock()
{
    static const std::vector<TickedKind> kinds = {
        {"AudioValueDisplay", SignalSample, [] { return new AudioValueDisplay(1); }},
        {"MIDIValueDisplay", SignalMIDI, [] { return new MIDIValueDisplay(1); }},
        {"AudioStats", SignalSample, [] { return new AudioStats(); }},
        {"ParameterModulator", SignalSample, [] { return new ParameterModulator(); }},
        {"ParameterModulatorRelative", SignalSample, [] { return new ParameterModulatorRelative(); }},
        {"MIDICCToParams", SignalMIDI, [] { return new MIDICCToParams(); }},
    };
    return kinds;
}

} // namespace tarvik::test
