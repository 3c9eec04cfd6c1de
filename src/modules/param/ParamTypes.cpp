#include "model/registry/TypeRow.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/SyncExtractor.h"
#include "modules/param/Trigger.h"
#include "modules/param/Variable.h"

#include <span>

namespace tarvik {

// The parameter control modules: sync extractor, trigger, variable, the MIDI
// to parameter converters and the parameter modulators, with the palette
// name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> parameterControlTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<SyncExtractor>("com.tarvik.SyncExtractor", "Sync Extractor", "Building Blocks\t"),
        typeRowFor<Trigger>("com.tarvik.Trigger", "Trigger", "Building Blocks\t"),
        typeRow<TriggerToGate>("Trigger To Gate", "Building Blocks\t"),
        typeRowFor<Variable>("com.tarvik.Variable", "Variable", "Building Blocks\tMath\t", false, 0),
        typeRowFor<Variable>("com.tarvik.VariableInt", "Variable (Int)", "Building Blocks\tMath\t", true, 0),
        typeRowFor<MIDINoteVelocityToParams>("com.tarvik.MIDINoteVelocityToParams", "Note Velocity To Params", "MIDI\tModulation\t"),
        typeRowFor<MIDINoteNumberToParam>("com.tarvik.MIDINoteNumberToParam", "Note Number To Param", "MIDI\tModulation\t"),
        typeRowFor<MIDICCToParams>("com.tarvik.MIDICCToParams", "CC To Params", "MIDI\tModulation\t"),
        typeRowFor<MIDIRPNToParams>("com.tarvik.MIDIRPNToParams", "RPN To Params", "MIDI\tModulation\t"),
        typeRowFor<MIDINRPNToParams>("com.tarvik.MIDINRPNToParams", "NRPN To Params", "MIDI\tModulation\t"),
        typeRowFor<MIDINoteVelocityToParams>("com.tarvik.MIDINoteVelocityToParams1", "Note Velocity To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDINoteNumberToParam>("com.tarvik.MIDINoteNumberToParam1", "Note Number To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDICCToParams>("com.tarvik.MIDICCToParams1", "CC To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDIRPNToParams>("com.tarvik.MIDIRPNToParams1", "RPN To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDINRPNToParams>("com.tarvik.MIDINRPNToParams1", "NRPN To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<ParameterModulator>("com.tarvik.ParameterModulator", "Parameter Modulator (Absolute)", "Modulation\t", 0u, false),
        typeRowFor<ParameterModulator>("com.tarvik.ParameterModulatorTrigger", "Parameter Modulator (Absolute) Trigger", "Modulation\t", 0u, true),
        typeRowFor<ParameterModulatorRelative>("com.tarvik.ParameterModulatorRelative", "Parameter Modulator (Relative)", "Modulation\t", 0u, 0),
        typeRowFor<ParameterModulator>("com.tarvik.ParameterModulator1", "Parameter Modulator Passthrough (Absolute)", "Modulation\t", 1u, false),
        typeRowFor<ParameterModulator>("com.tarvik.ParameterModulator1Trigger", "Parameter Modulator Passthrough (Absolute) Trigger", "Modulation\t", 1u, true),
        typeRowFor<ParameterModulatorRelative>("com.tarvik.ParameterModulatorRelative1", "Parameter Modulator Passthrough (Relative)", "Modulation\t", 1u, 0),
#ifdef NODLET_DISCRETE
        typeRowFor<SyncExtractor>("com.tarvik.discrete.SyncExtractor", "Sync Extractor", "Building Blocks\tDiscrete\t", 1),
        typeRowFor<Trigger>("com.tarvik.discrete.Trigger", "Trigger", "Building Blocks\tDiscrete\t", 1),
        typeRowFor<Variable>("com.tarvik.discrete.Variable", "Variable", "Building Blocks\tDiscrete\tMath\t", false, 1),
        typeRowFor<Variable>("com.tarvik.discrete.VariableInt", "Variable (Int)", "Building Blocks\tDiscrete\tMath\t", true, 1),
        typeRowFor<ParameterModulator>("com.tarvik.discrete.ParameterModulator", "Parameter Modulator (Absolute)", "Modulation\tDiscrete\t", 0u, false, 1),
        typeRowFor<ParameterModulatorRelative>("com.tarvik.discrete.ParameterModulatorRelative", "Parameter Modulator (Relative)", "Modulation\tDiscrete\t", 0u, 1),
        typeRowFor<ParameterModulator>("com.tarvik.discrete.ParameterModulator1", "Parameter Modulator Passthrough (Absolute)", "Modulation\tDiscrete\t", 1u, false, 1),
        typeRowFor<ParameterModulatorRelative>("com.tarvik.discrete.ParameterModulatorRelative1", "Parameter Modulator Passthrough (Relative)", "Modulation\tDiscrete\t", 1u, 1),
#endif
    };
    return kRows;
}

} // namespace tarvik
