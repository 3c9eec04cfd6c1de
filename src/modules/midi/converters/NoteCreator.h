#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Note Creator": four sample signals (frequency, amplitude, gate, trigger)
// become single notes on channel 1, each note-on and note end (a note-on of
// velocity 0) at the sample where its condition holds. A note starts where
// the gate is exactly 1.0 while idle, ends where the gate is 0 (NaN is 0),
// and restarts where the trigger is exactly 1.0 while it sounds. The note
// state survives stop and start.
//
// Threads: process on the processing thread; parameterChanged anywhere (one
// atomic flag).
class NodletMIDINoteCreator : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteCreator";
    enum Pin { Frequency, Amplitude, Gate, Trigger };
    enum Param { Microtonal };

    NodletMIDINoteCreator();

    void process() override;

    // The equal-tempered note nearest to f Hz (A 440 Hz at 69, halves
    // rounding up), or -1 when f is not above 0 or the note is outside 0..127.
    static int noteOfFrequency(double f);
    // MIDI velocity of an amplitude: 127 from 1.0 on, else rounded.
    static uint8_t velocityOf(double amplitude);

private:
    bool startNote(double f, double a, int32_t offset);
    void write(uint8_t velocity, int32_t offset);

    int32_t noteState_ = 0;  // 1 while a note sounds
    uint8_t note_ = 255;
    float cents_ = 0.0f;
    uint8_t channel_ = 0;
};

} // namespace tarvik
