#include "widgets/windows/PresetOrder.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(PresetOrder, DragTextAndDrops)
{
    EXPECT_EQ(PresetOrder::dragText({{0, 3}, {2, 1}}), "0,3-2,1-");

    // Presets A..E are 0..4; the target row is fixed before rows move.
    struct Case {
        const char* text;
        long target;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"1,1-", 3, {0, 2, 3, 1, 4}},     // B onto D
        {"3,3-", 1, {0, 3, 1, 2, 4}},     // D onto B
        {"1,1-2,2-", 0, {2, 1, 0, 3, 4}}, // B and C onto A
        {"0,0-", 4, {1, 2, 3, 4, 0}},     // A onto the lower half of the last row
        {"x-9,9-1-,,-", 2, {0, 1, 2, 3, 4}},
        {"7,-", 2, {1, 2, 0, 3, 4}}, // no digits read as preset 0
        {"0,99999999999999999999-", 0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> rows{0, 1, 2, 3, 4};
        PresetOrder::drop(rows, c.target, c.text, 5);
        EXPECT_EQ(rows, c.expected) << c.text;
    }
}

} // namespace
} // namespace tarvik
