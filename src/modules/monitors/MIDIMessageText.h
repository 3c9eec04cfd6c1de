#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvik {

// The texts the MIDI monitors and the MIDI value display give a message.
// Each writes at most size - 1 characters and answers false, leaving out
// untouched, for a status without a text of its own (the caller then keeps
// the previous message's text). A Note On of velocity 0 reads as Note Off.
// Any thread; nothing is allocated.
struct MIDIMessageText {
    // The monitor's short form, by the status' high nibble: "Note On (C5)",
    // "CC(7)", "Pitch Bend", "Misc Sysex" ...
    static bool brief(char* out, size_t size, uint8_t status, uint8_t data1, uint8_t data2);
    // The spelled-out form with the channel, by the whole status:
    // "Chn:  1 Note On ( 60 -   C5): 100", "Clock", "Song Select:   3" ...
    static bool spelled(char* out, size_t size, uint8_t status, uint8_t data1, uint8_t data2);
};

} // namespace tarvik
