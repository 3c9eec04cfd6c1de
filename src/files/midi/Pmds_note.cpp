/*
 * Stores a note with its velocity scaled down and rebuilds the three MIDI bytes from it.
 */
#include "files/midi/Pmds_note.h"

namespace tarvik {

Pmds_note::Pmds_note(uint32_t channel_, int64_t key_, int velocity_, double time_, bool on_)
    : channel(channel_),
      key(key_),
      pitch(double(key_)),
      velocity(double(float(velocity_) / 127.0f)),
      time(time_),
      on(on_)
{
}

void Pmds_note::getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) const
{
    status = uint8_t((on ? 0x90 : 0x80) | (channel & 0x0F));
    data1 = uint8_t(key & 0xFF);
    // Adding 0.5 rounds to nearest: 64 is kept as about 0.5039 and returns as 64.
    data2 = velocity < 1.0 ? uint8_t(velocity * 127.0 + 0.5) : uint8_t(127);
}

} // namespace tarvik
