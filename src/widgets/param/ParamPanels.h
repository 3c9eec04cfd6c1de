#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the variable (VariableGUI) and the absolute parameter modulator (ParameterModulatorGUI): appends one factory per module type. GUI start-up.
void addParameterControlPanels(ModulePanels::List& panels);

} // namespace tarvik
