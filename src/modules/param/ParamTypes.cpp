/*
 * Builds a constant table with one row per palette entry and hands it out as a view, so reading it
 * creates no module. A row ties a type to its palette name, tab-separated category path and the
 * arguments its constructor receives; typeRowFor also spells out the type id, while typeRow takes
 * none. One class can fill several rows, and then the arguments alone decide which variant is
 * built. The ids and argument types have to agree with the kTypeIds keys of the classes and with
 * the creators that registerParameterControlModules adds, so a new variant needs an edit in each
 * of these places.
 */
#include "model/registry/TypeRow.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/SyncExtractor.h"
#include "modules/param/Trigger.h"
#include "modules/param/Variable.h"
#include "modules/param/keys/KeySender.h"
#include "modules/param/keys/KeyStroke.h"
#include "modules/param/lists/IndexedValueList.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "modules/param/lists/NodletValueList.h"
#include "modules/param/maps/MIDIMap.h"
#include "modules/param/maps/SampleMap.h"
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"
#include "modules/param/stacks/DiscreteStack.h"
#include "modules/param/stacks/MIDIStack.h"
#include "modules/param/stacks/SampleStack.h"

#include <span>

namespace tarvik {

// The parameter control modules: sync extractor, trigger, variable, the MIDI
// to parameter converters, the parameter modulators, value lists, stacks,
// maps, multi-variables, the XY pad and the keyboard modules, with the
// palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> parameterControlTypes()
{
    // Arguments follow the constructor's order and types. For example, 1u, true in the
    // ParameterModulator1Trigger row makes the constructor look up ModulatorKind{1, true, 0},
    // which yields that same id; ParameterModulatorRelative takes discrete as its second argument,
    // hence 0u, 0 instead of 0u, false. Names may repeat: "Stack" stands under Building Blocks,
    // its MIDI branch and its Discrete branch, so only the id identifies a type. The discrete rows
    // share the NODLET_DISCRETE condition with their creators; without it ParameterModulator
    // resets discrete to 0 and would declare a sample id in place of the discrete one.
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
        typeRow<SampleStack>("Stack", "Building Blocks\t"),
        typeRow<SampleMap>("Map", "Building Blocks\t"),
        typeRowFor<NodletValueList>("com.tarvik.ValueList", "Value List", "Building Blocks\tMath\t", false, 0),
        typeRowFor<NodletValueList>("com.tarvik.ValueList2", "Value List 2", "Building Blocks\tMath\t", true, 0),
        typeRowFor<IndexedValueList>("com.tarvik.IndexedValueList", "Value List (Indexed)", "Building Blocks\tMath\t"),
        typeRow<MIDIStack>("Stack", "Building Blocks\tMIDI\t"),
        typeRow<MIDIMap>("Map", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDINoteOnToValueList>("com.tarvik.MIDINoteOnToValueList", "Note On To Value List", "MIDI\tModulation\t"),
        typeRowFor<MIDINoteOnToValueList>("com.tarvik.MIDINoteOnToValueList1", "Note On To Value List (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti_8", "VariablesMulti 08", "Misc\tVariables Multi\t", 8u, false),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti_16", "VariablesMulti 16", "Misc\tVariables Multi\t", 16u, false),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti_32", "VariablesMulti 32", "Misc\tVariables Multi\t", 32u, false),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti_64", "VariablesMulti 64", "Misc\tVariables Multi\t", 64u, false),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti_96", "VariablesMulti 96", "Misc\tVariables Multi\t", 96u, false),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti2_8", "Indexed VariablesMulti 08", "Misc\tVariables Multi\t", 8u, true),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti2_16", "Indexed VariablesMulti 16", "Misc\tVariables Multi\t", 16u, true),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti2_32", "Indexed VariablesMulti 32", "Misc\tVariables Multi\t", 32u, true),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti2_64", "Indexed VariablesMulti 64", "Misc\tVariables Multi\t", 64u, true),
        typeRowFor<VariablesMulti>("com.tarvik.VariablesMulti2_96", "Indexed VariablesMulti 96", "Misc\tVariables Multi\t", 96u, true),
        typeRow<KeyStroke>("Key Stroke", "Misc\t"),
        typeRow<KeySender>("Key Sender", "Misc\t"),
        typeRow<XY>("XY", "Misc\t"),
#ifdef NODLET_DISCRETE
        typeRow<DiscreteStack>("Stack", "Building Blocks\tDiscrete\t"),
        typeRowFor<NodletValueList>("com.tarvik.discrete.ValueList", "Value List", "Building Blocks\tDiscrete\tMath\t", false, 1),
        typeRowFor<IndexedValueList>("com.tarvik.discrete.IndexedValueList", "Value List (Indexed)", "Building Blocks\tDiscrete\tMath\t", 1),
        typeRowFor<NodletValueList>("com.tarvik.discrete.ValueList2", "Value List 2", "Building Blocks\tDiscrete\tMath\t", true, 1),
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
    // The span points into kRows and copies nothing. That is valid after the return only because
    // the array is static; a plain local array would leave the caller with a dangling view. Being
    // constexpr, the rows are fixed at compile time, so the first call runs no initialisation and
    // calls from several threads need no lock. The length is taken from the array type, so rows
    // added above, or left out with NODLET_DISCRETE, need no count kept in step.
    return kRows;
}

} // namespace tarvik
