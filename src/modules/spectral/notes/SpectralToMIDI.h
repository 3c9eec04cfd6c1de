#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Spectral To MIDI": follows the loudest bin of the block above the
// detection threshold whose frequency maps to a MIDI note, and plays that
// note as a single voice on channel 1 (velocity 100), optionally with the
// bin's deviation from the note in cents. A new note sends the old note's
// note-off (velocity 0, with the cents its note-on carried) at offset 0 and
// its own note-on at offset 1; a block without a loud enough bin releases
// the sounding note. The sounding note outlives stop and start.
//
// Threads: process on the processing thread, which owns the sounding note;
// parameterChanged on any thread (it stores atomics).
class SpectralToMIDI : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralToMidi";
    enum Param { DetectionThreshold = 0, Microtonal = 1 };
    enum InPin { Frequency = 0, Magnitude = 0 };  // one pin of each spectral type
    enum OutPin { Notes = 0 };                     // MIDI

    static constexpr uint8_t kVelocity = 100;

    SpectralToMIDI();

    void process() override;

    // Processing thread (or while stopped): the note sounding, -1 for none.
    int32_t soundingNote() const { return note_; }

private:
    void send(uint8_t note, uint8_t velocity, int32_t offset, float cents);

    int32_t note_ = -1;
    float noteCents_ = 0.0f;
};

} // namespace tarvik
