#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the parameter control modules (variable, absolute parameter
// modulator, note-on value list, maps, multi-variable, XY pad, key stroke):
// appends one factory per module type. GUI start-up.
void addParameterControlPanels(ModulePanels::List& panels);

} // namespace tarvik
