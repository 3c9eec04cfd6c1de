#pragma once
#include "model/dsp/WideLoops.h"
#include "model/module/Sample.h"
#include "model/tables/SharedTables.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// One of the six single-cycle tables of 512 points (value and step to the
// next point) that start-up fills, by wave type.
using BasicWaveTable = std::array<SharedTables::SmallEntry, SharedTables::kSmallSize>;

// The oscillator's plain path (a basic table read with linear
// interpolation): its block loops, which its portable and AVX2 forms call.
namespace tone_generator {

constexpr double kTableSize = SharedTables::kSmallSize;

// x brought into 0 <= x < 512 by whole periods; NaN stays NaN. A phase
// inside the table or one period past it (every sample of a frequency up to
// the sampling rate) skips the division and floor: x / 512 is exact, so the
// general form gives the same there.
inline double wrapToTable(double x)
{
    if (x >= 0.0 && x < kTableSize)
        return x;
    if (x >= kTableSize && x < 2.0 * kTableSize)
        return x - kTableSize;
    const double y = x - kTableSize * std::floor(x / kTableSize);
    return y >= kTableSize ? 0.0 : y;
}

// One sample of the plain path at a phase already advanced: the table read
// at the phase plus the offset, times the amplitude.
inline double plainRead(const BasicWaveTable& table, double phase, double a, double o)
{
    double m = wrapToTable(phase + o * kTableSize);
    // A phase that is not a number reads point 0 until a reset.
    if (!(m >= 0.0 && m < kTableSize))
        m = 0.0;
    const auto k = static_cast<size_t>(m);
    return (table[k].value + (m - static_cast<double>(k)) * table[k].step) * a;
}

// One block's signals.
struct Block {
    const Sample* f;
    const Sample* a;
    const Sample* r;
    const Sample* o;
    Sample* y;
    uint32_t n;
};

// The plain path's block: the phase stays in a register and comes back.
NODLET_FORM_BODY double plainBlock(const Block& b, const BasicWaveTable& table, double increment, double nyquist,
                                   double phase)
{
    for (uint32_t i = 0; i < b.n; ++i) {
        if (b.r[i] == Sample(1))
            phase = 0.0;
        if (static_cast<double>(b.f[i]) > nyquist) {
            b.y[i] = 0;
            continue;
        }
        phase = wrapToTable(phase + b.f[i] * increment);
        b.y[i] = static_cast<Sample>(plainRead(table, phase, b.a[i], b.o[i]));
    }
    return phase;
}

// The plain path's block without a reset or an offset in it: the same
// arithmetic as plainBlock with r never 1 and o 0 (a phase is never -0, so
// adding the offset's 0 changes no bit), which leaves only the phase's add
// on the chain from one sample to the next.
NODLET_FORM_BODY double steadyBlock(const Block& b, const BasicWaveTable& table, double increment, double nyquist,
                                    double phase)
{
    const Sample* f = b.f;
    const Sample* a = b.a;
    Sample* y = b.y;
    const uint32_t n = b.n;
    for (uint32_t i = 0; i < n; ++i) {
        if (static_cast<double>(f[i]) > nyquist) {
            y[i] = 0;
            continue;
        }
        phase = wrapToTable(phase + f[i] * increment);
        // A phase that is not a number reads point 0 until a reset.
        const double m = phase == phase ? phase : 0.0;
        // 0 <= m < 512: the 32-bit truncation is the same point, without the
        // unsigned conversion's range test.
        const int32_t k = static_cast<int32_t>(m);
        const SharedTables::SmallEntry& e = table[static_cast<size_t>(k)];
        y[i] = static_cast<Sample>((e.value + (m - static_cast<double>(k)) * e.step) * a[i]);
    }
    return phase;
}

// Whether a block has no reset (a sample of 1) and only zero offsets; a
// count without an early exit, so the loop vectorises. The first sample
// answers at once for an offset or reset signal that moves.
NODLET_FORM_BODY bool steady(const Block& b)
{
    const Sample* r = b.r;
    const Sample* o = b.o;
    if (b.n == 0 || r[0] == Sample(1) || o[0] != Sample(0))
        return b.n == 0;
    uint32_t hits = 0;
    for (uint32_t i = 0; i < b.n; ++i)
        hits += uint32_t(r[i] == Sample(1)) + uint32_t(o[i] != Sample(0));
    return hits == 0;
}

} // namespace tone_generator
} // namespace tarvik
