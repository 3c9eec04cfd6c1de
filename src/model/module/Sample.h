#pragma once

namespace tarvik {

// The sample type inside the graph: double in Nodlet64 (which also has the
// discrete signal type), float in Nodlet32. Everything at the boundaries
// (devices, files, the device-library link) stays 32-bit float.
#ifdef NODLET_DISCRETE
using Sample = double;
#else
using Sample = float;
#endif

constexpr const char* kVariantName = sizeof(Sample) == 8 ? "Nodlet64" : "Nodlet32";

} // namespace tarvik
