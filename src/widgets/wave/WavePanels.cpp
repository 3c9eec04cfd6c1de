/*
 * Registers one panel factory for each type id in WaveViewer::kTypeIds, with a generic panel as
 * the fallback when the module is no WaveViewer or the handle gives no window.
 */
#include "widgets/wave/WavePanels.h"

#include "modules/monitors/WaveViewer.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

namespace tarvik {

void addWavePanels(ModulePanels::List& panels)
{
    // The wave viewers draw their capture buffer through their own provider.
    for (const auto& type : WaveViewer::kTypeIds)
        panels.emplace_back(type.typeId, [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* viewer = dynamic_cast<WaveViewer*>(module);
            if (!viewer || !window)
                return GUIContainer::createGenericPanel(module, parent);
            // With neither a view parent nor a buffer module, the view gets no owner and its
            // selection stays disabled.
            return new WaveViewContained(window, nullptr, viewer->provider(), viewer, nullptr, nullptr,
                                         dynamic_cast<GUIContainer*>(window));
        });
}

} // namespace tarvik
