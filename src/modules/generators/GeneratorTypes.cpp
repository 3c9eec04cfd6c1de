/*
 * Lists the sample and hold, oscillator, random source and convolver as constant rows and returns
 * a view of them.
 */
#include "model/registry/TypeRow.h"
#include "modules/generators/NodletRandom.h"
#include "modules/generators/SampleAndHold.h"
#include "modules/generators/TimeDomainConvolver.h"
#include "modules/generators/ToneGenerator.h"

#include <span>

namespace tarvik {

// The generators: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> generatorTypes()
{
    // Static storage is required, because the returned span refers to these rows without owning
    // them.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<SampleAndHold>("Sample and Hold", "Building Blocks\t"),
        typeRow<ToneGenerator>("Basic Oscillator", "Building Blocks\tOscillators\t"),
        typeRow<NodletRandom>("Random", "Building Blocks\tOscillators\t"),
        typeRow<TimeDomainConvolver>("Time Domain Convolver", "Effects\t"),
    };
    return kRows;
}

} // namespace tarvik
