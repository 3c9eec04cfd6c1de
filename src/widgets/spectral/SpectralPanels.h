#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the graph-driven spectral modules (SpectralGraphGUI, SpectralEditorGraphGUI, SpectralDisplayGraphGUI): appends one factory per module type. GUI start-up.
void addSpectralPanels(ModulePanels::List& panels);

} // namespace tarvik
