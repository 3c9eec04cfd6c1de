#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvik;

// The environment registered every family already; doing it again (a second
// factory setup in one process) must neither fail nor change a row.
TEST(RegisterBuiltinModules, SecondRegistrationChangesNothing)
{
    const std::size_t count = BasicNodletsCatalogue::creatorCount();
    ASSERT_GT(count, 0u);
    const std::size_t given = BasicNodletsCatalogue::given().size();
    const BasicNodletsCatalogue::Row* gain = BasicNodletsCatalogue::find("com.tarvik.Gain");
    ASSERT_NE(gain, nullptr);
    const BasicNodletsCatalogue::Creator before = BasicNodletsCatalogue::creatorOf(*gain);
    ASSERT_NE(before, nullptr);

    test::LogCapture log;
    registerBuiltinModules();
    for (const test::LogCapture::Line& line : log.lines())
        EXPECT_NE(line.level, Log::Level::Error) << line.text;
    EXPECT_EQ(BasicNodletsCatalogue::creatorCount(), count);
    EXPECT_EQ(BasicNodletsCatalogue::given().size(), given);
    EXPECT_EQ(BasicNodletsCatalogue::creatorOf(*gain), before);
}

// Every listed id of the variant has exactly one row from the families, and
// each row that has a creator makes a module of its own id.
TEST(RegisterBuiltinModules, ListAndRowsAgree)
{
    EXPECT_EQ(BasicNodletsCatalogue::mismatches(), std::vector<std::string>{});
    EXPECT_EQ(BasicNodletsCatalogue::given().size(), BasicNodletsCatalogue::size());
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        EXPECT_STRNE(row.className, "") << row.typeId;
        EXPECT_STRNE(row.paletteName, "") << row.typeId;
    }
}
