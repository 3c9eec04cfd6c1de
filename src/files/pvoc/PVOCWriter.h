#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// Writes a phase-vocoder analysis file in the machine's byte order: the
// 56-byte header (float data, magnitude/frequency frames, linear
// frequencies, band 0 .. sr / 2), then per frame fftSize / 2 pairs
// (amplitude x fftSize, Hz) and the closing pair (0, sr / 2). magnitudes and
// frequencies hold `frames` pointers to fftSize / 2 floats each. False when
// the file cannot be opened or written (a partly written file is removed).
// Any thread but a real-time one.
bool writePVOCAnalysis(const std::string& path, float sampleRate, int32_t fftSize, int32_t hop,
                       const float* const* magnitudes, const float* const* frequencies, int32_t frames);

} // namespace tarvik
