/*
 * Registers one panel factory per MIDI file player type id, each building the player's own panel
 * on the module window.
 */
#include "widgets/recorders/RecorderPanels.h"

#include "modules/recorders/MIDIFilePlayer.h"
#include "widgets/recorders/MIDIFilePlayerGUI.h"
#include "widgets/windows/ModuleWindow.h"

namespace tarvik {

void addRecorderPanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    for (const int32_t outputs : MIDIFilePlayer::kOutputCounts)
        panels.emplace_back(MIDIFilePlayer::typeIdOf(outputs), [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* player = dynamic_cast<MIDIFilePlayer*>(module);
            // A module of another class, or a parent that yields no window, gets the generic
            // panel, as the dereference below needs a real player.
            if (!player || !window)
                return GUIContainer::createGenericPanel(module, parent);
            return new MIDIFilePlayerGUI(*player, window, dynamic_cast<GUIContainer*>(window));
        });
}

} // namespace tarvik
