#include "model/registry/TypeRow.h"

#include <span>

namespace tarvik {

// The listed types whose classes are not built yet: the palette shows them,
// creating one logs that it is not available in this build. A type's row
// moves to its folder's table when its class lands there; every listed
// type has its class now, so the table is empty.
std::span<const BasicNodletsCatalogue::Row> listedTypes()
{
    return {};
}

} // namespace tarvik
