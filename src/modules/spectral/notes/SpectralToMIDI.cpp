/*
 * Turns the strongest note found in each block into MIDI events for a single voice. process
 * searches the bins, compares the winner with the stored note_ and calls send only when the two
 * differ, so a held note produces no events.
 */
#include "modules/spectral/notes/SpectralToMIDI.h"

#include "model/context/DSPInfo.h"
#include "modules/spectral/notes/NoteRule.h"

namespace tarvik {

SpectralToMIDI::SpectralToMIDI()
{
    declare(kTypeId, "Spectral To MIDI");
    pins(SignalFrequency, 1, 0);
    pins(SignalMagnitude, 1, 0);
    pins(SignalMIDI, 0, 1);
    param(DetectionThreshold, "Detection Threshold").range(0, 1.0).value(0.5).step(0.01).decimals(3).unit("")
        .control(Control::Slider);
    boolParam(Microtonal, "Add Microtonal info to notes");
}

void SpectralToMIDI::send(uint8_t note, uint8_t velocity, int32_t offset, float cents)
{
    // Both kinds of event use the note-on status; velocity 0 makes it a note-off under the MIDI
    // standard.
    MIDIEvent e;
    e.status = 0x90;
    e.data1 = note;
    e.data2 = velocity;
    e.offset = offset;
    e.cents = cents;
    midiOutput(Notes).push_back(e);
}

void SpectralToMIDI::process()
{
    float t = static_cast<float>(param(DetectionThreshold).value());
    const bool microtonal = param(Microtonal).flag();
    int32_t best = -1;
    float c = 0.0f;
    const auto& magnitude = magnitudePorts().in(Magnitude);
    const auto& frequency = frequencyPorts().in(Frequency);
    const uint32_t bins = dsp().fftBins;
    for (size_t i = 0; i < magnitude.size() && i < frequency.size(); ++i) {
        const float* m = magnitude[i];
        const float* f = frequency[i];
        if (!m || !f)
            continue;
        for (uint32_t j = 0; j < bins; ++j) {
            // t starts at the threshold and rises to each accepted magnitude: from 0.5, bins of
            // 0.6, 0.9 and 0.7 leave the second as winner.
            if (!(m[j] > t))
                continue;
            const int32_t n = note_rule::noteOf(f[j]);
            // Skipping before t is raised keeps a loud bin without a note from hiding a quieter
            // one that has one.
            if (n < 0)
                continue;
            best = n;
            t = m[j];
            c = microtonal ? note_rule::centsOf(f[j], n) : 0.0f;
        }
    }
    if (best == note_)
        return;  // the same note (stored cents kept), or silence on silence
    const bool releasing = note_ >= 0;
    if (releasing)
        send(static_cast<uint8_t>(note_), 0, 0, noteCents_);
    note_ = best;
    noteCents_ = best >= 0 ? c : 0.0f;
    if (best >= 0)
        send(static_cast<uint8_t>(best), kVelocity, releasing ? 1 : 0, c);
}

} // namespace tarvik
