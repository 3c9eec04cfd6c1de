#pragma once
#include "model/context/GUIContainer.h"
#include "widgets/windows/ModuleWindow.h"

#include <string>
#include <vector>

namespace tarvik {

// Registers the panels of their own (GUIContainer::setPanelFactory) for the
// module types that have one: the graphical envelopes, lookup tables, the
// FIR table, the transport, the matrix mixers, the channel-strip mixers, the
// shift register, the gate and trigger sequencer, the clip, the counter, the
// level meter, the multi-file looper, the wave viewers, the routing matrices, the audio buffers and
// the graph-driven spectral modules, the per-value MIDI filters and remappers
// (check boxes or choices, one row per value), the comment, the event monitors
// and the MIDI value remappers.
// A module of a listed type that is not the expected class gets the generic
// panel. The type ids come from the module classes; registerAll() logs an
// error line for a panel whose type the catalogue cannot create. GUI start-up.
class ModulePanels {
public:
    static void registerAll();
    // The type ids that have a panel of their own, in registration order.
    static std::vector<std::string> typeIds();

    // The factory of panel class P for modules of class M: P(module, module
    // window, window as GUIContainer); the generic panel for a module of
    // another class or without a window.
    template <class M, class P>
    static GUIContainer::PanelFactory factoryOf()
    {
        return [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* typed = dynamic_cast<M*>(module);
            if (!typed || !window)
                return GUIContainer::createGenericPanel(module, parent);
            return new P(*typed, window, dynamic_cast<GUIContainer*>(window));
        };
    }
};

} // namespace tarvik
