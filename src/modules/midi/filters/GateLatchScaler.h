#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <array>
#include <cstdint>

namespace tarvik {

// "MIDI Gate": each event leaves by "Filtered Output" when the "Gate Signal"
// sample at its position is exactly 1.0, else by "Rejected Output". An
// event placed outside the block reads the nearest sample of the block.
class MIDIGate : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIGate";
    MIDIGate();
    void process() override;
};

// "Note Latch": every second press of a note (one latch per note number,
// whatever the channel) becomes its release, sent on the channel the note
// was latched on; All Notes Off (controller 123) releases every latched
// note, ascending, on its stored channel. Everything else, note-offs
// included, is dropped, and so is a note whose number is not a 7-bit byte.
// The latches start empty with each initialisation and are not saved.
//
// Threads: initialize and dspInfoChanged while no block runs; process on
// the processing thread, which owns the latches.
class MIDINoteLatch : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteLatch";
    MIDINoteLatch();
    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

private:
    std::array<int32_t, 128> latched_{};
    std::array<uint8_t, 128> channel_{};
};

// "CC Value Scaler": the value of every control change is mapped from
// 0..127 onto the range between "Lowest Value" and "Highest Value" (either
// order; 127 maps to the larger); other messages pass unchanged.
class MIDICCValueScaler : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCValueScaler";
    enum Param { LowestValue, HighestValue };
    MIDICCValueScaler();
    void process() override;
    static uint8_t scale(uint8_t value, float span, int32_t base);
};

} // namespace tarvik
