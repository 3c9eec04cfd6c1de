#include "model/registry/FactoryEntry.h"
#include "model/registry/InstantiationException.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik {
namespace {

TEST(FactoryEntryTest, OrdersByTypeIdJoinedWithPalettePathAsUnsignedBytes)
{
    struct Case {
        FactoryEntry a, b;
        bool less;
    };
    const Case cases[] = {
        // Type id decides first, not the palette path alone.
        {{"com.a", "", "Z\tz"}, {"com.b", "", "A\ta"}, true},
        // Same type id: the palette path breaks the tie.
        {{"com.a", "", "A\tx"}, {"com.a", "", "B\tx"}, true},
        // The joined text is compared, so "ab"+"c" and "a"+"bc" coincide.
        {{"ab", "", "c"}, {"a", "", "bc"}, false},
        {{"a", "", "bc"}, {"ab", "", "c"}, false},
        // A prefix sorts first.
        {{"com.a", "", "P"}, {"com.a", "", "Pa"}, true},
        {{"com.a", "", "Pa"}, {"com.a", "", "P"}, false},
        // Bytes above 127 sort after ASCII.
        {{"com.\xc3\xa9", "", ""}, {"com.z", "", ""}, false},
        {{"com.z", "", ""}, {"com.\xc3\xa9", "", ""}, true},
        // Display name, extra text and flag take no part.
        {{"id", "Zed", "p", "x", 1}, {"id", "Abe", "p", "y", 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << c.a.typeId << "+" << c.a.palettePath << " vs " << c.b.typeId << "+"
                                     << c.b.palettePath;
}

TEST(FactoryEntryTest, EntriesWithTheSameKeyCountOnceInASet)
{
    std::set<FactoryEntry> s;
    s.insert({"id", "First", "p"});
    s.insert({"id", "Second", "p"});
    s.insert({"i", "Joined", "dp"});
    s.insert({"id", "Other path", "q"});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s.begin()->displayName, "First");
}

TEST(FactoryEntryTest, InstantiationExceptionCarriesItsMessage)
{
    try {
        throw InstantiationException("Only one audio device on the patchbay at the same time");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Only one audio device on the patchbay at the same time");
    }
}

} // namespace
} // namespace tarvik
