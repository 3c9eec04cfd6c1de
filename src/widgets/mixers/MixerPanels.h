#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the matrix mixers (MatrixMixerGUI) and the channel-strip mixers (MixerGUI): appends one factory per module type. GUI start-up.
void addMixerPanels(ModulePanels::List& panels);

} // namespace tarvik
