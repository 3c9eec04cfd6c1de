#include "model/parameters/RegisteredOwners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace tarvik;

namespace {

const Parameter* parameterAt(uintptr_t address)
{
    return reinterpret_cast<const Parameter*>(address);
}

// Inserts and erases in long runs of objects a fixed stride apart (as a
// heap lays out one type) and in a scattered order, checking every answer
// against a node table: a hole left by an erase must never hide an entry
// placed past it.
TEST(RegisteredOwners, AnswersAsANodeTableThroughGrowthAndErases)
{
    const auto* owner = reinterpret_cast<const ParameterSource*>(uintptr_t(0x5000));
    struct Case {
        uintptr_t stride;
        int count;
    };
    for (const Case& c : {Case{8, 3000}, Case{256, 5000}, Case{4096, 2000}, Case{24, 700}}) {
        RegisteredOwners table;
        std::unordered_map<const Parameter*, const ParameterSource*> reference;
        std::vector<const Parameter*> all;
        for (int i = 0; i < c.count; ++i)
            all.push_back(parameterAt(0x100000 + uintptr_t(i) * c.stride));
        for (size_t i = 0; i < all.size(); ++i) {
            const auto* mine = reinterpret_cast<const ParameterSource*>(uintptr_t(0x5000 + (i % 7) * 64));
            EXPECT_TRUE(table.insert(all[i], mine));
            reference[all[i]] = mine;
        }
        EXPECT_FALSE(table.insert(all[0], owner));
        EXPECT_FALSE(table.insert(nullptr, owner));
        // Every third, then the rest from the back, checking all after each pass.
        auto check = [&] {
            ASSERT_EQ(table.size(), reference.size());
            for (const Parameter* p : all) {
                auto it = reference.find(p);
                EXPECT_EQ(table.contains(p), it != reference.end());
                EXPECT_EQ(table.ownerOf(p), it == reference.end() ? nullptr : it->second);
            }
        };
        for (size_t i = 0; i < all.size(); i += 3) {
            EXPECT_TRUE(table.erase(all[i]));
            reference.erase(all[i]);
        }
        EXPECT_FALSE(table.erase(all[0]));
        check();
        for (size_t i = all.size(); i-- > 0;) {
            if (reference.erase(all[i])) {
                EXPECT_TRUE(table.erase(all[i]));
            }
        }
        check();
        EXPECT_TRUE(table.insert(all[5], owner));
        EXPECT_EQ(table.ownerOf(all[5]), owner);
    }
}

} // namespace
