#pragma once

namespace tarvik {

// Registers the panels of their own (GUIContainer::setPanelFactory) for the
// module types that have one: the graphical envelopes, lookup tables, the
// FIR table, the transport, the matrix mixers and the channel-strip mixers.
// A module of a listed type that is not the expected class gets the generic
// panel. GUI start-up.
class ModulePanels {
public:
    static void registerAll();
};

} // namespace tarvik
