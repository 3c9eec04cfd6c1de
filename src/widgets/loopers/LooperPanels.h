#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the multi-file looper (AudioFileLooper2GUI): appends one factory per module type. GUI start-up.
void addLooperPanels(ModulePanels::List& panels);

} // namespace tarvik
