#pragma once

#include <string>
#include <vector>

namespace tarvik {

// Registers the panels of their own (GUIContainer::setPanelFactory) for the
// module types that have one: the graphical envelopes, lookup tables, the
// FIR table, the transport, the matrix mixers, the channel-strip mixers, the
// shift register, the gate and trigger sequencer, the clip, the counter, the
// level meter, the wave viewers, the routing matrices, the audio buffers and
// the graph-driven spectral modules, and the per-value MIDI filters and
// remappers (check boxes or choices, one row per value).
// A module of a listed type that is not the expected class gets the generic
// panel. The type ids come from the module classes; registerAll() logs an
// error line for a panel whose type the catalogue cannot create. GUI start-up.
class ModulePanels {
public:
    static void registerAll();
    // The type ids that have a panel of their own, in registration order.
    static std::vector<std::string> typeIds();
};

} // namespace tarvik
