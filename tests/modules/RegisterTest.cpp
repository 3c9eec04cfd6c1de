#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvik;

// The environment registered every family already; doing it again (a second
// factory setup in one process) must neither fail nor change a creator.
TEST(RegisterBuiltinModules, SecondRegistrationChangesNothing)
{
    const std::size_t count = BasicNodletsCatalogue::creatorCount();
    ASSERT_GT(count, 0u);
    const BasicNodletsCatalogue::Row* gain = BasicNodletsCatalogue::find("com.tarvik.Gain");
    ASSERT_NE(gain, nullptr);
    const BasicNodletsCatalogue::Creator before = BasicNodletsCatalogue::creatorOf(*gain);
    ASSERT_NE(before, nullptr);

    test::LogCapture log;
    registerBuiltinModules();
    for (const test::LogCapture::Line& line : log.lines())
        EXPECT_NE(line.level, Log::Level::Error) << line.text;
    EXPECT_EQ(BasicNodletsCatalogue::creatorCount(), count);
    EXPECT_EQ(BasicNodletsCatalogue::creatorOf(*gain), before);
}

// Every row of a class this build has carries exactly one creator, every
// creator a row of its own class (the variant's binary checks its table).
TEST(RegisterBuiltinModules, CatalogueAndCreatorsAgree)
{
    EXPECT_EQ(BasicNodletsCatalogue::mismatches(), std::vector<std::string>{});
    for (const BasicNodletsCatalogue::Registration& r : BasicNodletsCatalogue::registrations()) {
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(r.typeId);
        ASSERT_NE(row, nullptr) << r.typeId;
        EXPECT_EQ(r.className, row->className) << r.typeId;
    }
    EXPECT_EQ(BasicNodletsCatalogue::registrations().size(), BasicNodletsCatalogue::creatorCount());
}
