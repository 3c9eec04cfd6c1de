#pragma once
#include "model/context/GUIContainer.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The panels of the recordable audio buffers (every channel count of both
// variants): a WaveViewContained over the module's buffer and its play and
// record cursors, whose selection is the loop, with the module's two bars
// of controls. Appends one factory per type id. GUI start-up.
void addAudioBufferPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels);

} // namespace tarvik
