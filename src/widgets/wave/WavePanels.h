#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the wave viewers (WaveViewContained over their capture buffer): appends one factory per module type. GUI start-up.
void addWavePanels(ModulePanels::List& panels);

} // namespace tarvik
