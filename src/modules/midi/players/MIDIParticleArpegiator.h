#pragma once
#include "model/module/DeclaredNodlet.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// "MIDI Particle Arpegiator": a MIDI source whose notes come from the
// particle simulation of its window (ParticleSimulation). The simulation
// sets, per note, the velocity the note should sound with (0: off); each
// block sends a note-on (velocity above 0) or note-off (velocity 0) on
// channel 1 for every note whose wanted velocity differs from the one sent
// last. Without a window nothing moves. Closing the window and stopping
// release every note (the targets go to 0, so the next processed block
// sends the note-offs).
//
// Threads: setTarget and releaseAll from any thread (the GUI thread's
// simulation, stop); each target is one atomic byte. process on the
// processing thread, which owns what was sent; it sends at most what its
// output holds without growing, the rest in the next block.
class MIDIParticleArpegiator : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiParticleArpegiator";
    static constexpr int kNotes = 128;
    enum Param { NumParticles, Flow, Gravity, ShowBalls, SpectrumColours, Emitter, PointSize };

    MIDIParticleArpegiator();

    void initialize() override;
    void stop() override;
    void process() override;

    void setTarget(int note, uint8_t velocity)
    {
        if (note >= 0 && note < kNotes)
            target_[size_t(note)].store(velocity, std::memory_order_relaxed);
    }
    uint8_t target(int note) const { return target_[size_t(note & 0x7F)].load(std::memory_order_relaxed); }
    // Every note's target to 0.
    void releaseAll();

private:
    std::array<std::atomic<uint8_t>, kNotes> target_;
    std::array<uint8_t, kNotes> sent_{};
};

} // namespace tarvik
