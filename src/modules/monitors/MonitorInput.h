#pragma once
#include "model/module/Nodlet.h"

#include <cstdint>

namespace tarvik {

// The start of a monitor's own clock tick: a module in process mode whose
// input pin 0 has a cable pulls its inputs for the stamp and answers true;
// muted, bypassed or unconnected it stands still. Thread that ends the block.
inline bool pullMonitoredInput(Nodlet& module, uint64_t stamp)
{
    if (module.getProcessingMode() != Nodlet::ModeProcess)
        return false;
    const std::vector<PinInfo>& pins = module.getConnectors(Nodlet::Inputs);
    if (pins.empty() || pins[0].connections <= 0)
        return false;
    module.gatherInputs(stamp, true);
    return true;
}

} // namespace tarvik
