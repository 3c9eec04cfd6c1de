#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/AudioMonitor.h"
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/DiscreteMonitor.h"
#include "modules/monitors/DiscreteValueDisplay.h"
#include "modules/monitors/MIDIMonitor.h"
#include "modules/monitors/MIDIMonitor2.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "modules/monitors/WaveViewer.h"

#include <cstdint>

namespace tarvik {

// The creators of the monitoring modules, the ids taken from the classes.
void registerMonitorModules()
{
    registerModule<AudioMonitor>();
    registerModule<AudioStats>(typeIdFor(AudioStats::kTypeIds, false));
    registerModule<AudioStats, bool>(typeIdFor(AudioStats::kTypeIds, true));
    registerModule<AudioLevelMeter>();
    registerModule<AudioValueDisplay, int32_t>(typeIdFor(AudioValueDisplay::kTypeIds, 0));
    registerModule<AudioValueDisplay, int32_t>(typeIdFor(AudioValueDisplay::kTypeIds, 1));
    registerModule<MIDIMonitor>(typeIdFor(MIDIMonitor::kTypeIds, 1));
    registerModule<MIDIMonitor, int32_t>(typeIdFor(MIDIMonitor::kTypeIds, 0));
    registerModule<MIDIMonitor2>(typeIdFor(MIDIMonitor2::kTypeIds, 1));
    registerModule<MIDIMonitor2, int32_t>(typeIdFor(MIDIMonitor2::kTypeIds, 0));
    registerModule<MIDIValueDisplay, int32_t>(typeIdFor(MIDIValueDisplay::kTypeIds, 0));
    registerModule<MIDIValueDisplay, int32_t>(typeIdFor(MIDIValueDisplay::kTypeIds, 1));
#ifdef NODLET_DISCRETE
    registerModule<DiscreteMonitor>();
    registerModule<DiscreteValueDisplay, int32_t>(typeIdFor(DiscreteValueDisplay::kTypeIds, 0));
    registerModule<DiscreteValueDisplay, int32_t>(typeIdFor(DiscreteValueDisplay::kTypeIds, 1));
#endif
    for (const auto& type : WaveViewer::kTypeIds) {
        if (type.key.second)
            registerModule<WaveViewer, uint32_t, bool>(type.typeId);
        else
            registerModule<WaveViewer, uint32_t>(type.typeId);
    }
}

} // namespace tarvik
