/*
 * Runs each sample through clean, which judges it by its exponent bits alone, so block and step
 * processing give the same result.
 */
#include "modules/audio/shaping/Sanitizer.h"

#include <bit>
#include <cstdint>

namespace tarvik {

Sanitizer::Sanitizer()
{
    declare(kTypeId, "Sanitizer").window(GUINone).removeFlags(FlagRandomize | FlagPresets).addFlags(FlagStepByStep);
    pins(SignalSample, 1, 1);
}

namespace {

// Exponent field all zeros (zero, subnormal) or all ones (infinity, NaN).
[[maybe_unused]] bool abnormal(double x)
{
    const uint64_t exponent = std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ull;
    return exponent == 0 || exponent == 0x7FF0000000000000ull;
}

// The type of Sample picks the overload that clean calls; the other stays unused, hence the
// attribute. The mask drops the sign bit, so -infinity (0xFF800000) is caught just as +infinity
// is.
[[maybe_unused]] bool abnormal(float x)
{
    const uint32_t exponent = std::bit_cast<uint32_t>(x) & 0x7F800000u;
    return exponent == 0 || exponent == 0x7F800000u;
}

} // namespace

Sample Sanitizer::clean(Sample x)
{
    return abnormal(x) ? Sample(0) : x;
}

void Sanitizer::process()
{
    const Sample* x = in(Signal);
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i)
        y[i] = clean(x[i]);
}

void Sanitizer::processSample()
{
    stepOut(Output) = clean(stepIn(Signal));
}

} // namespace tarvik
