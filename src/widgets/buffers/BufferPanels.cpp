/*
 * Registers one shared factory under the type id of each channel count, for both values of the ex
 * flag. The factory runs later, when a panel is wanted, and picks the wave view or the generic
 * panel from the module it is given.
 */
#include "widgets/buffers/BufferPanels.h"

#include "modules/buffers/BasicAudioBuffer2.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

namespace tarvik {

void addAudioBufferPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    const GUIContainer::PanelFactory factory = [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
        wxWindow* window = ModuleWindow::windowOf(parent);
        // The cast gives null for a null module as well as for another type, so both take the
        // generic panel.
        auto* buffer = dynamic_cast<BasicAudioBuffer2*>(module);
        if (!buffer || !window)
            return GUIContainer::createGenericPanel(module, parent);
        BasicAudioBuffer2::innerAudioDataProvider* provider = buffer->dataProvider();
        return new WaveViewContained(window, nullptr, provider, buffer, buffer,
                                     provider ? static_cast<AudioContextProvider*>(provider) : nullptr,
                                     dynamic_cast<GUIContainer*>(window));
    };
    for (const bool ex : {false, true})
        for (const uint32_t channels : BasicAudioBuffer2::kChannelCounts)
            panels.emplace_back(BasicAudioBuffer2::typeIdOf(channels, ex), factory);
}

} // namespace tarvik
