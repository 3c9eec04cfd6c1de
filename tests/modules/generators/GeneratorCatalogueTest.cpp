#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarvik {
namespace generator_catalogue_test {

// The generator family adds four creatable types, in both builds, each
// creating its own class.
TEST(GeneratorCatalogue, FourCreatableTypes)
{
    const std::set<std::string> ids = {"com.tarvik.Oscillator", "com.tarvik.Random", "com.tarvik.SampleAndHold",
                                       "com.tarvik.TimeDomainConvolver"};
    const size_t creatable = test::forEachCreatableRow(
        [&](const BasicNodletsCatalogue::Row& row) { return ids.count(row.typeId) != 0; },
        [](const BasicNodletsCatalogue::Row&, Nodlet&) {});
    EXPECT_EQ(creatable, 4u);
}

} // namespace generator_catalogue_test
} // namespace tarvik
