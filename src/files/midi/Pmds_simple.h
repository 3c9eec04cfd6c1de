#pragma once
#include "files/midi/Pmds_midiEvent.h"

#include <cstdint>

namespace tarvik {

// A channel message other than a note, as read: kind 0xA0 polyphonic
// pressure, 0xB0 controller, 0xC0 program, 0xD0 channel pressure, 0xE0
// pitch bend (data1 the low, data2 the high 7 bits). data2 is 0 for program
// and channel pressure.
class Pmds_simple : public Pmds_midiEvent {
public:
    Pmds_simple(uint32_t channel, uint32_t kind, uint32_t data1, uint32_t data2);

    void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) const override;

    uint32_t channel;
    uint32_t kind;
    uint32_t data1;
    uint32_t data2;
};

} // namespace tarvik
