#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tarvik {
namespace {

// Every catalogue row of the math and logic classes is creatable and makes a
// module of its row's type id: 16 rows in the 64-bit build, 9 without the
// discrete forms.
TEST(MathCatalogue, EveryRowOfTheFamilyIsCreatable)
{
    const std::set<std::string> classes = {"BinaryOperator", "BinaryLogicOperator", "LogicGate",
                                           "Clip",           "WaveFolder",          "Constant",
                                           "Counter",        "UnaryOperator",       "UnitConverter"};
    test::LogCapture quiet;
    size_t rows = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!classes.count(row.className))
            continue;
        SCOPED_TRACE(row.typeId);
        ++rows;
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(row), nullptr);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), row.typeId);
    }
#ifdef NODLET_DISCRETE
    EXPECT_EQ(rows, 16u);
#else
    EXPECT_EQ(rows, 9u);
#endif
}

} // namespace
} // namespace tarvik
