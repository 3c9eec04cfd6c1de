#pragma once
#include "model/context/GUIContainer.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The panels of the file players and recorders family: the MIDI file
// player's window for each of its three types. Appends one factory per type
// id. GUI start-up.
void addRecorderPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels);

} // namespace tarvik
