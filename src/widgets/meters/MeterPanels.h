#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the level meter (AudioLevelMeterGUI): appends one factory per module type. GUI start-up.
void addMeterPanels(ModulePanels::List& panels);

} // namespace tarvik
