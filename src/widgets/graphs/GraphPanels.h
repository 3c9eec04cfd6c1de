#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the lookup tables (GraphGUI) and the FIR table (GraphGUI2): appends one factory per module type. GUI start-up.
void addGraphPanels(ModulePanels::List& panels);

} // namespace tarvik
