#pragma once
#include "model/dsp/WideLoops.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

// The constant description of one band-limited waveform: harmonic n (1 to
// harmonicCount, every harmonicStep-th from 1) has the amplitude
// (a0 + a1 n + a2 n^2 + a3 n^3) / (b0 + b1 n + b2 n^2 + b3 n^3) and the
// phase phaseOffset + phaseStep * (n - 1) cycles.
struct HarmonicSpectrumSpec {
    int32_t harmonicCount;
    int32_t harmonicStep;
    double phaseOffset;
    double phaseStep;
    double a[4];
    double b[4];
    int32_t setIndex;
    const char* name;
};

// One spectrum made from a spec: amplitude and phase (in cycles, 0 <= p < 1)
// of harmonics 1 to count, index n - 1.
struct HarmonicSpectrum {
    int32_t count = 0;
    std::vector<double> amplitude;
    std::vector<double> phase;
};

// tableCount single-cycle tables of tableLength points; table k sums
// harmonics 1 to k + 1 of its spectrum.
struct BandLimitedWavetableSet {
    int32_t tableCount;
    int32_t tableLength;
    std::vector<double> points;  // tableCount * tableLength, table k from k * tableLength

    const double* table(int32_t k) const { return points.data() + static_cast<size_t>(k) * tableLength; }
};

enum BandLimitedSetIndex : int32_t { SquareSet = 0, SawSet = 1, TriangleSet = 2 };
inline constexpr int32_t kBandLimitedSetCount = 3;

// The square, sawtooth and triangle specs, by set index.
extern const HarmonicSpectrumSpec kHarmonicSpectrumSpecs[kBandLimitedSetCount];

HarmonicSpectrum createHarmonicSpectrum(const HarmonicSpectrumSpec& spec);
// 400 tables of 4096 points unless told otherwise.
std::unique_ptr<BandLimitedWavetableSet> createBandLimitedWavetables(const HarmonicSpectrum& spectrum,
                                                                     int32_t tableCount = 400,
                                                                     int32_t tableLength = 4096);

// The three process-wide sets, by set index: built on the first call (any
// thread but the audio thread; concurrent first calls wait for one build),
// never freed.
const BandLimitedWavetableSet& sharedBandLimitedSet(int32_t setIndex);

// One oscillator's reader of one set: its running phase and the gains of
// the blended and the single-table reads.
struct WavetablePlayer {
    const BandLimitedWavetableSet* set = nullptr;
    double phase = 0.0;       // cycles, 0 <= phase < 1
    double phaseShift = 0.0;  // added to the read position
    double blendGain = 1.0;
    double singleGain = 1.0;
    double resetPhase = 0.0;

    // The sample at read position q (cycles, 0 <= q < 1) for increment inc
    // (cycles per sample, > 0): the table of as many harmonics as lie below
    // the Nyquist frequency, blended with the next by the fraction.
    double read(double q, double inc) const;
    // One sample at increment inc (> 0): a reset r of exactly 1 puts the
    // phase back to resetPhase; the sample is read at the phase plus offset
    // o and shift, then the phase advances.
    double step(double inc, double r, double o);
};

// Inline: the oscillators call these at every sample.
inline double WavetablePlayer::read(double q, double inc) const
{
    const int32_t count = set->tableCount;
    const int32_t length = set->tableLength;
    const double x = q * length;
    const int32_t j = static_cast<int32_t>(x);
    const int32_t j1 = j + 1 == length ? 0 : j + 1;
    const double w = x - j;
    auto at = [&](int32_t t) {
        const double* table = set->table(t);
        return table[j] + w * (table[j1] - table[j]);
    };
    const double d = 0.5 / inc - 1.0;
    if (d >= 1.0 && count > 1) {
        const double whole = std::trunc(d);
        if (whole < count - 1) {
            const int32_t b = static_cast<int32_t>(whole);
            const double frac = d - whole;
            return ((1.0 - frac) * at(b) + frac * at(b + 1)) * blendGain;
        }
        return at(count - 1) * singleGain;
    }
    // Below two harmonics (and never below table 0): the fundamental alone.
    return at(0) * singleGain;
}

// Always inline, so each caller's form (portable or AVX2) holds its own.
NODLET_FORM_BODY double WavetablePlayer::step(double inc, double r, double o)
{
    if (r == 1.0)
        phase = resetPhase;
    double q = phase + o + phaseShift;
    q -= std::trunc(q);
    if (!(q >= 0.0 && q < 1.0))
        q = 0.0;
    double next = phase + inc;
    next -= std::trunc(next);
    phase = (next >= 0.0 && next < 1.0) ? next : 0.0;
    return read(q, inc);
}

} // namespace tarvik
