#include "model/registry/TypeRow.h"

#include <span>

namespace tarvik {

// The listed types whose classes are not built yet: the palette shows them,
// creating one logs that it is not available in this build. A type's row
// moves to its folder's table when its class lands there.
std::span<const BasicNodletsCatalogue::Row> listedTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
#ifdef NODLET_DISCRETE
        listedTypeRow("com.tarvik.discrete.OSCCreator", "OSC Creator", "Building Blocks\tDiscrete\tOSC\t", "OSCCreator", 8u, 1),
        listedTypeRow("com.tarvik.discrete.OSCCreator2", "OSC Creator2", "Building Blocks\tDiscrete\tOSC\t", "OSCCreator2", 8u, 1),
        listedTypeRow("com.tarvik.discrete.OSCExtractor", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", "OSCExtractor", 8u, 1),
        listedTypeRow("com.tarvik.discrete.OSCExtractor2", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", "OSCExtractor2", 8u, 1),
#endif
        listedTypeRow("com.tarvik.OSCCreator", "OSC Creator", "Building Blocks\tOSC\t", "OSCCreator", 8u, 0),
        listedTypeRow("com.tarvik.OSCCreator_1", "OSC Creator (01 param)", "Building Blocks\tOSC\t", "OSCCreator", 1u, 0),
        listedTypeRow("com.tarvik.OSCCreator_2", "OSC Creator (02 params)", "Building Blocks\tOSC\t", "OSCCreator", 2u, 0),
        listedTypeRow("com.tarvik.OSCCreator_4", "OSC Creator (04 params)", "Building Blocks\tOSC\t", "OSCCreator", 4u, 0),
        listedTypeRow("com.tarvik.OSCCreator_16", "OSC Creator (16 params)", "Building Blocks\tOSC\t", "OSCCreator", 16u, 0),
        listedTypeRow("com.tarvik.OSCCreator_32", "OSC Creator (32 params)", "Building Blocks\tOSC\t", "OSCCreator", 32u, 0),
        listedTypeRow("com.tarvik.OSCCreator_64", "OSC Creator (64 params)", "Building Blocks\tOSC\t", "OSCCreator", 64u, 0),
        listedTypeRow("com.tarvik.OSCCreator_128", "OSC Creator (128 params)", "Building Blocks\tOSC\t", "OSCCreator", 128u, 0),
        listedTypeRow("com.tarvik.OSCCreator2", "OSC Creator 2", "Building Blocks\tOSC\t", "OSCCreator2", 8u, 0),
        listedTypeRow("com.tarvik.OSCCreator2_1", "OSC Creator 2 (01 param)", "Building Blocks\tOSC\t", "OSCCreator2", 1u, 0),
        listedTypeRow("com.tarvik.OSCCreator2_2", "OSC Creator 2 (02 params)", "Building Blocks\tOSC\t", "OSCCreator2", 2u, 0),
        listedTypeRow("com.tarvik.OSCCreator2_4", "OSC Creator 2 (04 params)", "Building Blocks\tOSC\t", "OSCCreator2", 4u, 0),
        listedTypeRow("com.tarvik.OSCCreator2_16", "OSC Creator 2 (16 params)", "Building Blocks\tOSC\t", "OSCCreator2", 16u, 0),
        listedTypeRow("com.tarvik.OSCCreator2_32", "OSC Creator 2 (32 params)", "Building Blocks\tOSC\t", "OSCCreator2", 32u, 0),
        listedTypeRow("com.tarvik.OSCExtractor", "OSC Extractor", "Building Blocks\tOSC\t", "OSCExtractor", 8u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_1", "OSC Extractor (01 param)", "Building Blocks\tOSC\t", "OSCExtractor", 1u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_2", "OSC Extractor (02 params)", "Building Blocks\tOSC\t", "OSCExtractor", 2u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_4", "OSC Extractor (04 params)", "Building Blocks\tOSC\t", "OSCExtractor", 4u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_16", "OSC Extractor (16 params)", "Building Blocks\tOSC\t", "OSCExtractor", 16u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_32", "OSC Extractor (32 params)", "Building Blocks\tOSC\t", "OSCExtractor", 32u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_64", "OSC Extractor (64 params)", "Building Blocks\tOSC\t", "OSCExtractor", 64u, 0),
        listedTypeRow("com.tarvik.OSCExtractor_128", "OSC Extractor (128 params)", "Building Blocks\tOSC\t", "OSCExtractor", 128u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2", "OSC Extractor 2 (08 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 8u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2_1", "OSC Extractor 2 (01 param)", "Building Blocks\tOSC\t", "OSCExtractor2", 1u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2_2", "OSC Extractor 2 (02 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 2u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2_4", "OSC Extractor 2 (04 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 4u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2_16", "OSC Extractor 2 (16 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 16u, 0),
        listedTypeRow("com.tarvik.OSCExtractor2_32", "OSC Extractor 2 (32 params)", "Building Blocks\tOSC\t", "OSCExtractor2", 32u, 0),
        listedTypeRow("com.tarvik.OSCMIDI", "OSC MIDI", "Building Blocks\tOSC\t", "OSCMIDI"),
    };
    return kRows;
}

} // namespace tarvik
