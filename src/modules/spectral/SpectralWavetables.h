#pragma once
#include <cstdint>

namespace tarvik {

// The six process-wide wavetables of 65536 floats that the spectral
// oscillator banks play: 0 sine, 1 triangle (0 -> 1 -> 0 -> -1 -> 0), 2 saw
// falling from 1, 3 square, 4 noise (one fixed table per run from the C
// library generator), 5 ramp rising from 0. Built on first use; call it
// once outside processing (a module's constructor does) so that processing
// only reads them. Any thread.
namespace spectral_wavetables {
constexpr uint32_t kLength = 65536;
constexpr int32_t kCount = 6;
const float* table(int32_t type);
} // namespace spectral_wavetables

} // namespace tarvik
