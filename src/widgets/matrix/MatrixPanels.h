#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the routing matrices, the discrete ones too (MatrixGUI2): appends one factory per module type. GUI start-up.
void addMatrixPanels(ModulePanels::List& panels);

} // namespace tarvik
