/*
 * Registers AudioLevelMeterGUI as the panel of the AudioLevelMeter module type.
 */
#include "widgets/meters/MeterPanels.h"

#include "modules/monitors/AudioLevelMeter.h"
#include "widgets/meters/AudioLevelMeterGUI.h"

namespace tarvik {

void addMeterPanels(ModulePanels::List& panels)
{
    ModulePanels::add<AudioLevelMeter, AudioLevelMeterGUI, AudioLevelMeter>(panels);
}

} // namespace tarvik
