#include "model/registry/TypeRow.h"
#include "modules/discrete/DiscreteDummy.h"

#include <span>

namespace tarvik {

// The discrete dummies: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> discreteTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRowFor<DiscreteDummy>("com.tarvik.DiscreteDummy", "Discrete Dummy", "Misc\t"),
        typeRowFor<DiscreteDummy>("com.tarvik.DiscreteDummyTerminal", "Discrete Dummy (Terminal)", "Misc\t", true),
    };
    return kRows;
}

} // namespace tarvik
