#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the sync transport (SyncTransportGUI): appends one factory per module type. GUI start-up.
void addTransportPanels(ModulePanels::List& panels);

} // namespace tarvik
