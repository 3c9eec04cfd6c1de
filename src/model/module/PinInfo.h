#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// Signal type codes of connectors and buffers.
enum SignalType : int32_t {
    SignalSample = 0,
    SignalMIDI = 1,
    SignalMagnitude = 2,
    SignalFrequency = 3,
    SignalDiscrete = 4,
};

// One connector of a module. Connectors are numbered per direction in the
// order sample, MIDI, frequency, magnitude, discrete (not the type-code
// order); cables and links name them by `index`, buffers by `indexInType`.
struct PinInfo {
    int32_t index = 0;
    int32_t type = SignalSample;
    int32_t indexInType = 0;
    int32_t connections = 0;  // cables on the connector
    int32_t written = 0;      // engine: first cable of the block already copied in
    std::string name;
};

} // namespace tarvik
