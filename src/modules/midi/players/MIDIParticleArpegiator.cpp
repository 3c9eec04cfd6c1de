/*
 * Turns the difference between the wanted and the last sent velocity of each note into MIDI. Other
 * code writes target_ through setTarget or releaseAll, and process compares it with sent_ and
 * records there what it has put out. Because only the difference counts, repeated writes of one
 * value between blocks produce a single event.
 */
#include "modules/midi/players/MIDIParticleArpegiator.h"

namespace tarvik {

MIDIParticleArpegiator::MIDIParticleArpegiator()
{
    for (auto& t : target_)
        t.store(0, std::memory_order_relaxed);
    declare(kTypeId, "MIDI Particle Arpegiator");
    pins(SignalMIDI, 0, 1);
    param(NumParticles, "Num Particles").range(0, 127).step(1).value(64).decimals(0).unit("");
    param(Flow, "Flow").range(0, 100).step(0.01).value(50).decimals(3).unit("");
    param(Gravity, "Gravity").range(-10, 0).step(0.01).value(-5).decimals(3).unit("");
    boolParam(ShowBalls, "Show Balls").value(1);
    boolParam(SpectrumColours, "Spectrum Colors/Blue").value(1);
    boolParam(Emitter, "Fountain/Waterfall");
    param(PointSize, "Point Size").range(0, 10).step(0.01).value(5).decimals(3).unit("");
}

void MIDIParticleArpegiator::initialize()
{
    releaseAll();
    // With both tables at 0 they agree, so the next block sends nothing until a target is set.
    sent_.fill(0);
}

void MIDIParticleArpegiator::releaseAll()
{
    for (auto& t : target_)
        t.store(0, std::memory_order_relaxed);
}

void MIDIParticleArpegiator::stop()
{
    DeclaredNodlet::stop();
    releaseAll();
}

void MIDIParticleArpegiator::process()
{
    std::vector<MIDIEvent>& out = midiOutput(0);
    for (int n = 0; n < kNotes; ++n) {
        const uint8_t wanted = target_[size_t(n)].load(std::memory_order_relaxed);
        if (wanted == sent_[size_t(n)])
            continue;
        // sent_ keeps its old value for the notes not reached, so the next block finds the same
        // differences again.
        if (out.size() == out.capacity())
            return;  // the rest next block, without growing the output
        MIDIEvent e;
        e.status = wanted ? 0x90 : 0x80;
        e.data1 = uint8_t(n);
        e.data2 = wanted;
        out.push_back(e);
        sent_[size_t(n)] = wanted;
    }
}

} // namespace tarvik
