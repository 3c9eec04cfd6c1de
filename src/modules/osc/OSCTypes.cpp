/*
 * Builds the constant table from which the OSC modules are offered, one row for each class and
 * shape. A row ties a type id and palette texts to the constructor arguments that create that
 * shape, so one class serves several palette entries. The constructed module works out its own id
 * from its shape, as OSCExtractor2 does with kTypeIds, so the ids here and in the class have to
 * agree. Change them together.
 */
#include "model/registry/TypeRow.h"
#include "modules/osc/OSCCreator.h"
#include "modules/osc/OSCCreator2.h"
#include "modules/osc/OSCExtractor.h"
#include "modules/osc/OSCExtractor2.h"
#include "modules/osc/OSCMIDI.h"

#include <span>

namespace tarvik {

// The OSC extractors, creators (sizes, discrete forms) and OSC MIDI, with
// the palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> oscTypes()
{
    // The last two arguments are the number of values and the discrete flag. The 8-value sample
    // form carries the plain id, and other sample sizes add "_" and the size. A size must stay
    // within its class's limit: OSCExtractor2 asked for 64 would clamp to 32 and declare
    // "com.tarvik.OSCExtractor2_32", which is not the id of such a row. Categories are separated
    // by tabs, with one at the end. The rows with flag 1 need NODLET_DISCRETE, because without it
    // the extractor base ignores the flag and builds the sample form. OSCMIDI has one shape and
    // passes neither size nor flag.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor", "OSC Extractor", "Building Blocks\tOSC\t", 8u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_1", "OSC Extractor (01 param)", "Building Blocks\tOSC\t", 1u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_2", "OSC Extractor (02 params)", "Building Blocks\tOSC\t", 2u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_4", "OSC Extractor (04 params)", "Building Blocks\tOSC\t", 4u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_16", "OSC Extractor (16 params)", "Building Blocks\tOSC\t", 16u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_32", "OSC Extractor (32 params)", "Building Blocks\tOSC\t", 32u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_64", "OSC Extractor (64 params)", "Building Blocks\tOSC\t", 64u, 0),
        typeRowFor<OSCExtractor>("com.tarvik.OSCExtractor_128", "OSC Extractor (128 params)", "Building Blocks\tOSC\t", 128u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2", "OSC Extractor 2 (08 params)", "Building Blocks\tOSC\t", 8u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2_1", "OSC Extractor 2 (01 param)", "Building Blocks\tOSC\t", 1u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2_2", "OSC Extractor 2 (02 params)", "Building Blocks\tOSC\t", 2u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2_4", "OSC Extractor 2 (04 params)", "Building Blocks\tOSC\t", 4u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2_16", "OSC Extractor 2 (16 params)", "Building Blocks\tOSC\t", 16u, 0),
        typeRowFor<OSCExtractor2>("com.tarvik.OSCExtractor2_32", "OSC Extractor 2 (32 params)", "Building Blocks\tOSC\t", 32u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator", "OSC Creator", "Building Blocks\tOSC\t", 8u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_1", "OSC Creator (01 param)", "Building Blocks\tOSC\t", 1u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_2", "OSC Creator (02 params)", "Building Blocks\tOSC\t", 2u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_4", "OSC Creator (04 params)", "Building Blocks\tOSC\t", 4u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_16", "OSC Creator (16 params)", "Building Blocks\tOSC\t", 16u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_32", "OSC Creator (32 params)", "Building Blocks\tOSC\t", 32u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_64", "OSC Creator (64 params)", "Building Blocks\tOSC\t", 64u, 0),
        typeRowFor<OSCCreator>("com.tarvik.OSCCreator_128", "OSC Creator (128 params)", "Building Blocks\tOSC\t", 128u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2", "OSC Creator 2", "Building Blocks\tOSC\t", 8u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2_1", "OSC Creator 2 (01 param)", "Building Blocks\tOSC\t", 1u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2_2", "OSC Creator 2 (02 params)", "Building Blocks\tOSC\t", 2u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2_4", "OSC Creator 2 (04 params)", "Building Blocks\tOSC\t", 4u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2_16", "OSC Creator 2 (16 params)", "Building Blocks\tOSC\t", 16u, 0),
        typeRowFor<OSCCreator2>("com.tarvik.OSCCreator2_32", "OSC Creator 2 (32 params)", "Building Blocks\tOSC\t", 32u, 0),
        typeRow<OSCMIDI>("OSC MIDI", "Building Blocks\tOSC\t"),
#ifdef NODLET_DISCRETE
        typeRowFor<OSCExtractor>("com.tarvik.discrete.OSCExtractor", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", 8u, 1),
        typeRowFor<OSCExtractor2>("com.tarvik.discrete.OSCExtractor2", "OSC Extractor", "Building Blocks\tDiscrete\tOSC\t", 8u, 1),
        typeRowFor<OSCCreator>("com.tarvik.discrete.OSCCreator", "OSC Creator", "Building Blocks\tDiscrete\tOSC\t", 8u, 1),
        typeRowFor<OSCCreator2>("com.tarvik.discrete.OSCCreator2", "OSC Creator2", "Building Blocks\tDiscrete\tOSC\t", 8u, 1),
#endif
    };
    // The span only points at the table. kRows is static, so the rows outlive the call; a plain
    // local array would leave the caller with a dangling span. The length comes from the array
    // type, so rows can be added, or left out by the preprocessor, without a count to maintain.
    return kRows;
}

} // namespace tarvik
