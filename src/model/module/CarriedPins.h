#pragma once
#include "model/module/PinInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Pins of a signal type this build has no buffers for (discrete in the
// 32-bit build), kept as the patch saved them so that their cables come
// back and are saved again; nothing flows through them. They go after the
// pins with buffers, where the 64-bit build orders that type, so that every
// pin keeps the index its cables name. Named "<prefix><n>" from 1.
inline void appendCarriedPins(std::vector<PinInfo>& pins, int32_t type, uint32_t count, const std::string& prefix)
{
    for (uint32_t i = 0; i < count; ++i) {
        PinInfo pin;
        pin.index = static_cast<int32_t>(pins.size());
        pin.type = type;
        pin.indexInType = static_cast<int32_t>(i);
        pin.name = prefix + std::to_string(i + 1);
        pins.push_back(pin);
    }
}

} // namespace tarvik
