/*
 * Supplies the catalogue rows of the discrete module types as a view of one constant table. Rows
 * made with typeRowFor write out the type id, because the dummy and matrix classes have a separate
 * id for each constructor argument. Those classes exist only with NODLET_DISCRETE defined, so the
 * table needs it too.
 */
#include "model/registry/TypeRow.h"
#include "modules/discrete/AudioToDiscrete.h"
#include "modules/discrete/DiscreteActivity.h"
#include "modules/discrete/DiscreteBasicDelay.h"
#include "modules/discrete/DiscreteDummy.h"
#include "modules/discrete/DiscreteMatrix.h"
#include "modules/discrete/DiscreteTimeDelta.h"
#include "modules/discrete/DiscreteToAudio.h"

#include <span>

namespace tarvik {

// The discrete dummies, converters, activity, time delta, delay and matrices:
// palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> discreteTypes()
{
    // Each id written here must stay equal to the string its class pairs with the same argument in
    // kTypeIds, such as 16 with com.tarvik.DiscreteMatrix_16.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<DiscreteToAudio>("Discrete To Audio", "Building Blocks\tDiscrete\t"),
        typeRow<AudioToDiscrete>("Audio To Discrete", "Building Blocks\tDiscrete\t"),
        typeRow<DiscreteActivity>("Activity", "Building Blocks\tDiscrete\t"),
        typeRow<DiscreteTimeDelta>("Time Delta", "Building Blocks\tDiscrete\t"),
        typeRow<DiscreteBasicDelay>("Delay", "Building Blocks\tDiscrete\t"),
        typeRowFor<DiscreteDummy>("com.tarvik.DiscreteDummy", "Discrete Dummy", "Misc\t"),
        typeRowFor<DiscreteDummy>("com.tarvik.DiscreteDummyTerminal", "Discrete Dummy (Terminal)", "Misc\t", true),
        typeRowFor<DiscreteMatrix>("com.tarvik.DiscreteMatrix_8", "Discrete Matrix (8)", "Routing\tDiscrete Matrices\t", 8),
        typeRowFor<DiscreteMatrix>("com.tarvik.DiscreteMatrix_16", "Discrete Matrix (16)", "Routing\tDiscrete Matrices\t", 16),
        typeRowFor<DiscreteMatrix>("com.tarvik.DiscreteMatrix_32", "Discrete Matrix (32)", "Routing\tDiscrete Matrices\t", 32),
        typeRowFor<DiscreteMatrix>("com.tarvik.DiscreteMatrix_64", "Discrete Matrix (64)", "Routing\tDiscrete Matrices\t", 64),
    };
    // The span only points at the rows, so the array has to be static to outlive this call.
    return kRows;
}

} // namespace tarvik
