#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

using RGBA = std::array<float, 4>;

// The skin's colour of a key such as "body.color.top" (all four parts); the
// skin's fallback colour for a key the skin does not know. GUI thread.
RGBA skinColour(const std::string& key);
// The line pattern of cables of a signal type (0 sample .. 4 discrete).
uint16_t skinStipple(int32_t signalType);
// The word of a signal type in skin keys: sample, midi, magnitude,
// frequency, discrete ("sample" for anything else).
const char* signalWord(int32_t signalType);

} // namespace tarvik
