/*
 * Supplies the module catalogue with a constant table that ties a type id to a class and the
 * arguments to build it with. One class can serve several rows: the same viewer appears once per
 * channel count, and a monitor once per form. The numbers differ in meaning between classes: for
 * the MIDI monitors 0 selects the passthrough form, while for the MIDI value display 0 is the
 * through form and 1 the terminal one. Rows for discrete modules exist only when NODLET_DISCRETE
 * is defined.
 */
#include "model/registry/TypeRow.h"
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

#include <span>

namespace tarvik {

// Monitors, value displays, the level meter and the wave viewers: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> monitorTypes()
{
    // An id written here has to agree with the one the class declares for the same arguments.
    // WaveViewer builds its id from the channel count and the basic flag, so 4u with true belongs
    // to "com.tarvik.BasicWaveViewer_4" and 4u alone to "com.tarvik.WaveViewer_4". Both families
    // use the same palette names; id and category tell them apart. Each level of a category path
    // ends with a tab, the last one included.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_1", "WaveViewer 01", "Building Blocks\tMonitoring\tWaveViewer\t", 1u, true),
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_2", "WaveViewer 02", "Building Blocks\tMonitoring\tWaveViewer\t", 2u, true),
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_4", "WaveViewer 04", "Building Blocks\tMonitoring\tWaveViewer\t", 4u, true),
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_6", "WaveViewer 06", "Building Blocks\tMonitoring\tWaveViewer\t", 6u, true),
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_8", "WaveViewer 08", "Building Blocks\tMonitoring\tWaveViewer\t", 8u, true),
        typeRowFor<WaveViewer>("com.tarvik.BasicWaveViewer_10", "WaveViewer 10", "Building Blocks\tMonitoring\tWaveViewer\t", 10u, true),
        typeRow<AudioMonitor>("Audio Monitor", "Monitoring\t"),
        typeRowFor<AudioStats>("com.tarvik.AudioStats", "Audio Stats", "Monitoring\t"),
        typeRowFor<AudioStats>("com.tarvik.AudioStats.passthrough", "Audio Stats (Passthrough)", "Monitoring\t", true),
        typeRow<AudioLevelMeter>("Level Meter", "Monitoring\t"),
        typeRowFor<MIDIMonitor>("com.tarvik.MIDIMonitor", "MIDI Monitor", "Monitoring\t"),
        typeRowFor<MIDIMonitor2>("com.tarvik.MIDIMonitor2", "MIDI Monitor2", "Monitoring\t"),
        typeRowFor<MIDIMonitor>("com.tarvik.MIDIMonitor.Passthrough", "MIDI Monitor (Passthrough)", "Monitoring\t", 0),
        typeRowFor<MIDIMonitor2>("com.tarvik.MIDIMonitor2.Passthrough", "MIDI Monitor2 (Passthrough)", "Monitoring\t", 0),
#ifdef NODLET_DISCRETE
        typeRow<DiscreteMonitor>("Discrete Monitor", "Monitoring\t"),
        typeRowFor<DiscreteValueDisplay>("com.tarvik.discrete.ValueDisplay", "Discrete Value Display", "Monitoring\t", 0),
        typeRowFor<DiscreteValueDisplay>("com.tarvik.discrete.ValueDisplay.Terminal", "Discrete Value Display (Terminal)", "Monitoring\t", 1),
#endif
        typeRowFor<AudioValueDisplay>("com.tarvik.AudioValueDisplay", "Audio Value Display", "Monitoring\t", 0),
        typeRowFor<AudioValueDisplay>("com.tarvik.AudioValueDisplay.Terminal", "Audio Value Display (Terminal)", "Monitoring\t", 1),
        typeRowFor<MIDIValueDisplay>("com.tarvik.MIDI.ValueDisplay", "MIDI Value Display", "Monitoring\t", 0),
        typeRowFor<MIDIValueDisplay>("com.tarvik.MIDI.ValueDisplay.Terminal", "MIDI Value Display (Terminal)", "Monitoring\t", 1),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_1", "WaveViewer 01", "Monitoring\tWaveViewer\t", 1u),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_2", "WaveViewer 02", "Monitoring\tWaveViewer\t", 2u),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_4", "WaveViewer 04", "Monitoring\tWaveViewer\t", 4u),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_6", "WaveViewer 06", "Monitoring\tWaveViewer\t", 6u),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_8", "WaveViewer 08", "Monitoring\tWaveViewer\t", 8u),
        typeRowFor<WaveViewer>("com.tarvik.WaveViewer_10", "WaveViewer 10", "Monitoring\tWaveViewer\t", 10u),
    };
    // The span refers to the array without copying it, which is why kRows is static: a local array
    // would be gone after the return. Its length comes from the array, so adding a row needs no
    // count.
    return kRows;
}

} // namespace tarvik
