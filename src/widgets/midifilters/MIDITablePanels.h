#pragma once
#include "model/context/GUIContainer.h"

#include <string>
#include <utility>
#include <vector>

class CheckBox;
class wxWindow;

namespace tarvik {

class Parameter;
class ControlListener;
class PToolBar;

// The check-box panel (MIDIFilterGUI) for a module whose parameters
// 0 .. items-1 are on/off switches with `extras` more switches after them,
// and the choice panel (MIDIRemapperGUI) for a module whose parameters
// 0 .. items-1 are a remap table. A module window without a toolkit
// window gets the generic panel. GUI start-up.
GUIContainer::PanelFactory midiFilterPanel(int items, int extras);
GUIContainer::PanelFactory midiRemapperPanel(int items, int extras);

// The panels of every type midiTablePanelTypes() lists: appends one
// factory per type id. GUI start-up.
void addMIDITablePanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels);

namespace midi_table_panels {
// The tool bar of the module window, or null (no module window).
PToolBar* toolBarOf(GUIContainer* window);
// The parameter's value as a switch; false for none.
bool switchOf(const Parameter* p);
// The check box of a switch parameter, without a text of its own (the row
// shows the name). Its label is a blank: the toolkit hides an empty one and
// then complains about the hidden label each time a scrolled row moves.
CheckBox* switchBox(wxWindow* parent, int id, const Parameter* p, ControlListener* listener);
} // namespace midi_table_panels

} // namespace tarvik
