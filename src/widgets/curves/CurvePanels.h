#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the graphical envelopes (EnvelopeGUI): appends one factory per module type. GUI start-up.
void addCurvePanels(ModulePanels::List& panels);

} // namespace tarvik
