#pragma once
#include "model/module/Sample.h"
#include "model/tables/NoteFrequencyTable.h"
#include "model/tables/SharedTables.h"

#include <cmath>
#include <cstdint>

namespace tarvik::w2 {

// The workload's fixed figures and the voice arithmetic of the plain loops:
// what the modules compute, written the way a hand-made synth would, so the
// two sides can be compared sample for sample.

constexpr double kSampleRate = 48000.0;
constexpr double kBPM = 180.0;
// A 32nd note at 180 BPM; notes start on every other step (16ths).
constexpr uint32_t kStepSamples = 2000;
constexpr uint32_t kNoteSamples = 2 * kStepSamples;
constexpr uint32_t kCycleSamples = 32 * kStepSamples;
constexpr int kTranspose = 12;
constexpr int kLowest = 48;
constexpr int kHighest = 90;
constexpr double kAttack = 240;
constexpr double kRelease = 1440;
constexpr double kThreshold = 1e-5;  // the envelopes' activity threshold

// Note j (0..15) of voice v's cycle, before transposing: some fall outside
// the filter's range once moved up.
inline int voiceNote(uint32_t v, uint32_t j) { return 30 + int((v * 7 + j * 5) % 64); }
inline int voiceVelocity(uint32_t v, uint32_t j) { return 20 + int((v * 13 + j * 29) % 100); }

// One monophonic voice: the gate and frequency a note stream gives, a linear
// attack-release envelope on the gate and a sine of 512 interpolated points
// at its level.
struct Voice {
    double frequency = double(7.943f);
    double gate = 0;
    // Envelope.
    enum { Idle, Attack, Sustain, Release } state = Idle;
    double phase = 0, level = 0, reference = 0;
    // Oscillator.
    double oscPhase = 0;

    void noteOn(int note)
    {
        gate = 1;
        frequency = double(noteFrequencyTable()[size_t(note)]);
    }
    void noteOff() { gate = 0; }

    // Samples [from, to) of the block into out.
    void run(Sample* out, uint32_t from, uint32_t to, double increment, double nyquist)
    {
        const SharedTables::SmallEntry* t = SharedTables::smallWaveTables[0].data();
        const double g = gate;
        const bool on = g > 0;
        for (uint32_t i = from; i < to; ++i) {
            bool attack = false, release = false;
            switch (state) {
            case Idle:
                if (on) {
                    state = Attack;
                    phase = 0;
                    attack = true;
                } else {
                    phase = level = 0;
                }
                break;
            case Attack:
                if (!on) {
                    state = Release;
                    phase = 1;
                    release = true;
                } else if (g - level > kThreshold) {
                    attack = true;
                } else {
                    state = Sustain;
                    reference = level = g;
                }
                break;
            case Sustain:
                if (on) {
                    reference = level = g;
                } else {
                    state = Release;
                    phase = 1;
                    release = true;
                }
                break;
            case Release:
                if (on) {
                    state = Attack;
                    phase = reference > 0 ? level / reference : 0;
                    attack = true;
                } else {
                    release = true;
                }
                break;
            }
            if (attack) {
                reference = g;
                phase += 1.0 / kAttack;
                if (phase > 1)
                    phase = 1;
                level = reference * phase;
            } else if (release) {
                phase -= 1.0 / kRelease;
                level = reference * phase;
                if (level <= kThreshold)
                    state = Idle;
            }
            const Sample a = Sample(level);
            const Sample f = Sample(frequency);
            if (double(f) > nyquist) {
                out[i] = 0;
                continue;
            }
            double p = oscPhase + f * increment;
            p -= 512.0 * std::floor(p / 512.0);
            if (p >= 512.0)
                p = 0;
            oscPhase = p;
            const auto k = static_cast<size_t>(p);
            out[i] = Sample((t[k].value + (p - double(k)) * t[k].step) * a);
        }
    }
};

} // namespace tarvik::w2
