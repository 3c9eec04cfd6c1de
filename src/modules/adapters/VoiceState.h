#pragma once
#include "model/events/MIDIEvent.h"
#include "model/module/PortSet.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// What the polyphony adapter knows of one voice: the note it plays or
// played last, where it is in its life and the MIDI it receives in the
// current block. Only the thread that processes the adapter reads and
// writes it, under the adapter's voice lock.
struct VoiceState {
    enum State : int32_t { Idle = 0, Held = 1, Released = 2 };

    int32_t note = -1;       // 0-127, -1 when none
    float cents = 0.0f;      // cents of that note-on
    float frequency = 0.0f;  // Hz of note and cents
    uint8_t velocity = 0;
    int32_t state = Idle;
    uint64_t start = 0;      // running sample position of the note-on
    bool free = false;       // on the free-voice stack
    // Exactly one vector: the voice's input pin module borrows it as the
    // group's MIDI inputs. Room for 32 events; grows only for busier blocks.
    LaneArray<std::vector<MIDIEvent>> midi;
    // Scratch while the voice is a steal candidate.
    int32_t index = 0;
    float distance = 0.0f;
};

} // namespace tarvik
