#pragma once
#include "model/context/GUIContainer.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The panels of the comment (CommentGUI), the event monitors
// (MIDIMonitorGUI) and the MIDI value remappers (MIDIGraphGUI): appends one
// factory per module type. GUI start-up.
void addNoteAndGraphPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels);

} // namespace tarvik
