#include "model/registry/TypeRow.h"

#include <span>

namespace tarvik {

// The listed types whose classes are not built yet: the palette shows them,
// creating one logs that it is not available in this build. A type's row
// moves to its folder's table when its class lands there.
std::span<const BasicNodletsCatalogue::Row> listedTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        listedTypeRow("com.tarvik.SampleStack", "Stack", "Building Blocks\t", "SampleStack"),
        listedTypeRow("com.tarvik.SampleMap", "Map", "Building Blocks\t", "SampleMap"),
        listedTypeRow("com.tarvik.ValueList", "Value List", "Building Blocks\tMath\t", "NodletValueList", false, 0),
        listedTypeRow("com.tarvik.ValueList2", "Value List 2", "Building Blocks\tMath\t", "NodletValueList", true, 0),
        listedTypeRow("com.tarvik.IndexedValueList", "Value List (Indexed)", "Building Blocks\tMath\t", "IndexedValueList"),
#ifdef NODLET_DISCRETE
        listedTypeRow("com.tarvik.DiscreteStack", "Stack", "Building Blocks\tDiscrete\t", "DiscreteStack"),
        listedTypeRow("com.tarvik.discrete.ValueList", "Value List", "Building Blocks\tDiscrete\tMath\t", "NodletValueList", false, 1),
        listedTypeRow("com.tarvik.discrete.IndexedValueList", "Value List (Indexed)", "Building Blocks\tDiscrete\tMath\t", "IndexedValueList", 1),
        listedTypeRow("com.tarvik.discrete.ValueList2", "Value List 2", "Building Blocks\tDiscrete\tMath\t", "NodletValueList", true, 1),
#endif
        listedTypeRow("com.tarvik.MIDIStack", "Stack", "Building Blocks\tMIDI\t", "MIDIStack"),
        listedTypeRow("com.tarvik.MIDIMap", "Map", "Building Blocks\tMIDI\t", "MIDIMap"),
        listedTypeRow("com.tarvik.MIDINoteOnToValueList", "Note On To Value List", "MIDI\tModulation\t", "MIDINoteOnToValueList"),
        listedTypeRow("com.tarvik.MIDINoteOnToValueList1", "Note On To Value List (Passthrough)", "MIDI\tModulation\tPassthrough\t", "MIDINoteOnToValueList", true),
        listedTypeRow("com.tarvik.VariablesMulti_8", "VariablesMulti 08", "Misc\tVariables Multi\t", "VariablesMulti", 8u, false),
        listedTypeRow("com.tarvik.VariablesMulti_16", "VariablesMulti 16", "Misc\tVariables Multi\t", "VariablesMulti", 16u, false),
        listedTypeRow("com.tarvik.VariablesMulti_32", "VariablesMulti 32", "Misc\tVariables Multi\t", "VariablesMulti", 32u, false),
        listedTypeRow("com.tarvik.VariablesMulti_64", "VariablesMulti 64", "Misc\tVariables Multi\t", "VariablesMulti", 64u, false),
        listedTypeRow("com.tarvik.VariablesMulti_96", "VariablesMulti 96", "Misc\tVariables Multi\t", "VariablesMulti", 96u, false),
        listedTypeRow("com.tarvik.VariablesMulti2_8", "Indexed VariablesMulti 08", "Misc\tVariables Multi\t", "VariablesMulti", 8u, true),
        listedTypeRow("com.tarvik.VariablesMulti2_16", "Indexed VariablesMulti 16", "Misc\tVariables Multi\t", "VariablesMulti", 16u, true),
        listedTypeRow("com.tarvik.VariablesMulti2_32", "Indexed VariablesMulti 32", "Misc\tVariables Multi\t", "VariablesMulti", 32u, true),
        listedTypeRow("com.tarvik.VariablesMulti2_64", "Indexed VariablesMulti 64", "Misc\tVariables Multi\t", "VariablesMulti", 64u, true),
        listedTypeRow("com.tarvik.VariablesMulti2_96", "Indexed VariablesMulti 96", "Misc\tVariables Multi\t", "VariablesMulti", 96u, true),
        listedTypeRow("com.tarvik.KeyStroke", "Key Stroke", "Misc\t", "KeyStroke"),
        listedTypeRow("com.tarvik.KeySender", "Key Sender", "Misc\t", "KeySender"),
        listedTypeRow("com.tarvik.XY", "XY", "Misc\t", "XY"),
    };
    return kRows;
}

} // namespace tarvik
