#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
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
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!ids.count(row.typeId) || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr) << row.typeId;
        EXPECT_EQ(module->getTypeId(), row.typeId);
        ++creatable;
    }
    EXPECT_EQ(creatable, 4u);
}

} // namespace generator_catalogue_test
} // namespace tarvik
