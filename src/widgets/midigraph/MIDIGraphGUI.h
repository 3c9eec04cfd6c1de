#pragma once
#include "widgets/ContainedPanel.h"

#include <string>

namespace tarvik {

class GUIContainer;
class MIDIGraphCanvas;
class Nodlet;

// The panel of the MIDI value remappers: a module whose parameters 0..127
// (ints 0..127) map each incoming value to an outgoing one, drawn and
// edited as a curve (MIDIGraphCanvas) that grows with the module window.
// Changes made elsewhere reach the curve on the window's idle tick, and the
// last one read shows in the status line. window (the module window, or
// null) takes the status texts. GUI thread only.
class MIDIGraphGUI : public ContainedPanel {
public:
    MIDIGraphGUI(Nodlet& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;

    MIDIGraphCanvas* canvas() { return graph; }

private:
    Nodlet& module;
    GUIContainer* window;
    MIDIGraphCanvas* graph = nullptr;
    std::string pointLabel;
};

} // namespace tarvik
