#pragma once
#include "files/midi/Pmds_midiEvent.h"

#include <cstdint>

namespace tarvik {

// A note-on or a note-off as read (notes are not paired; a note-on of
// velocity 0 is read as a note-off). Velocity is kept as velocity / 127.
class Pmds_note : public Pmds_midiEvent {
public:
    Pmds_note(uint32_t channel, int64_t key, int velocity, double time, bool on);

    // 9n (on) or 8n (off) with the channel, the key's low 8 bits, and the
    // velocity back in 0..127.
    void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) const override;

    uint32_t channel;
    int64_t key;
    double pitch;
    double velocity;
    // Quarter notes from the start of the file.
    double time;
    bool on;
};

} // namespace tarvik
