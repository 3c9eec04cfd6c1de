#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the shift register (LFSRGUI), the clip (ClipGUI) and the counter (CounterGUI): appends one factory per module type. GUI start-up.
void addMathPanels(ModulePanels::List& panels);

} // namespace tarvik
