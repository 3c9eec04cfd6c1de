/*
 * Builds sets of single-cycle wavetables by additive synthesis. A spec is turned into amplitudes
 * and phases for each harmonic, and these are summed into tables of rising harmonic content, from
 * which a player can choose by pitch. sharedBandLimitedSet runs this chain once for the three
 * waveforms and hands out references to the results.
 */
#include "modules/generators/BandLimitedWavetables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvik {

// The coefficients give 1/n on odd harmonics for the square, 1/(2n) on every harmonic for the
// sawtooth, and 1/n^2 on odd harmonics, a quarter cycle ahead, for the triangle.
const HarmonicSpectrumSpec kHarmonicSpectrumSpecs[kBandLimitedSetCount] = {
    {401, 2, 0.0, 0.0, {1, 0, 0, 0}, {0, 1, 0, 0}, SquareSet, "square"},
    {401, 1, 0.0, 0.0, {1, 0, 0, 0}, {0, 2, 0, 0}, SawSet, "sawtooth"},
    {401, 2, 0.25, 0.0, {1, 0, 0, 0}, {0, 0, 1, 0}, TriangleSet, "triangle"},
};

HarmonicSpectrum createHarmonicSpectrum(const HarmonicSpectrumSpec& spec)
{
    HarmonicSpectrum s;
    s.count = std::max(spec.harmonicCount, 0);
    s.amplitude.assign(static_cast<size_t>(s.count), 0.0);
    s.phase.assign(static_cast<size_t>(s.count), 0.0);
    for (int32_t i = 0; i < s.count; ++i) {
        const double x = spec.phaseOffset + spec.phaseStep * i;
        // Subtracting the floor also brings negative phases into range: -0.25 becomes 0.75.
        s.phase[static_cast<size_t>(i)] = x - std::floor(x);
    }
    const int32_t step = std::max(spec.harmonicStep, 1);
    // Harmonics passed over by the step keep the amplitude 0 assigned above.
    for (int32_t n = 1; n <= s.count; n += step) {
        // The cube is formed in 32 bits, which holds up to n = 1290.
        const int32_t n2 = n * n, n3 = n2 * n;
        const double num = spec.a[0] + spec.a[1] * n + spec.a[2] * n2 + spec.a[3] * n3;
        const double den = spec.b[0] + spec.b[1] * n + spec.b[2] * n2 + spec.b[3] * n3;
        s.amplitude[static_cast<size_t>(n - 1)] = num / den;
    }
    return s;
}

std::unique_ptr<BandLimitedWavetableSet> createBandLimitedWavetables(const HarmonicSpectrum& spectrum,
                                                                     int32_t tableCount, int32_t tableLength)
{
    constexpr double kTwoPi = 6.283185307179586;
    auto set = std::make_unique<BandLimitedWavetableSet>();
    set->tableCount = std::max(tableCount, 1);
    set->tableLength = std::max(tableLength, 1);
    const size_t length = static_cast<size_t>(set->tableLength);
    set->points.assign(static_cast<size_t>(set->tableCount) * length, 0.0);
    for (int32_t k = 0; k < set->tableCount; ++k) {
        double* table = set->points.data() + static_cast<size_t>(k) * length;
        // Each table starts as a copy of the one before, so only harmonic k + 1 is added. The copy
        // has to come before both skips below, or a table without a new harmonic would stay
        // silent.
        if (k > 0)
            std::copy(table - length, table, table);
        if (k >= spectrum.count)
            continue;
        const double amplitude = spectrum.amplitude[static_cast<size_t>(k)];
        if (amplitude == 0.0)
            continue;
        // Rotate from the start angle by the harmonic's step, point by point.
        const double start = kTwoPi * spectrum.phase[static_cast<size_t>(k)];
        const double delta = kTwoPi * (k + 1) / static_cast<double>(length);
        const double cd = std::cos(delta), sd = std::sin(delta);
        double s = std::sin(start), c = std::cos(start);
        for (size_t j = 0; j < length; ++j) {
            table[j] += amplitude * s;
            // Angle addition replaces a sine call for each point. The new sine waits in next
            // because the cosine line still needs the old one.
            const double next = s * cd + c * sd;
            c = c * cd - s * sd;
            s = next;
        }
    }
    return set;
}

const BandLimitedWavetableSet& sharedBandLimitedSet(int32_t setIndex)
{
    // Built once, thread-safe by the static's initialisation; kept until the
    // process ends.
    static const std::array<const BandLimitedWavetableSet*, kBandLimitedSetCount> sets = [] {
        std::array<const BandLimitedWavetableSet*, kBandLimitedSetCount> built{};
        // Placed by setIndex, so the order of the specs does not matter. Each set holds 400 x 4096
        // doubles, about 13 MB.
        for (const HarmonicSpectrumSpec& spec : kHarmonicSpectrumSpecs)
            built[static_cast<size_t>(spec.setIndex)] =
                createBandLimitedWavetables(createHarmonicSpectrum(spec)).release();
        return built;
    }();
    // An index out of range is clamped: -1 gives the square and 7 the triangle.
    return *sets[static_cast<size_t>(std::clamp(setIndex, 0, kBandLimitedSetCount - 1))];
}

} // namespace tarvik
