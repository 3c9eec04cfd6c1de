#include "model/events/DiscreteEventGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

DiscreteEvent at(uint32_t offset, double value = 0)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    return e;
}

struct Expected {
    uint32_t offset;
    std::vector<std::pair<int, int>> slots;   // (input, index in input)
};

void expectGroups(const std::vector<DiscreteEventGroup>& groups, const std::vector<Expected>& expected)
{
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].offset, expected[g].offset) << "group " << g;
        int want[DiscreteEventGroup::kSlots];
        for (int& w : want)
            w = -1;
        for (auto [input, index] : expected[g].slots)
            want[input] = index;
        for (int s = 0; s < DiscreteEventGroup::kSlots; ++s)
            EXPECT_EQ(groups[g].slots[s], want[s]) << "group " << g << " slot " << s;
    }
}

TEST(DiscreteEventGroup, GroupsByOffsetOneEventPerInput)
{
    std::vector<DiscreteEvent> inputs[2] = {{at(0), at(64)}, {at(64)}};
    std::vector<DiscreteEvent> merged;
    std::vector<DiscreteEventGroup> groups;
    collectDiscreteEventGroups(inputs, 2, merged, groups);
    expectGroups(groups, {{0, {{0, 0}}}, {64, {{0, 1}, {1, 0}}}});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[2].inputIndex, 1);
    EXPECT_EQ(merged[1].indexInInput, 1);

    std::vector<DiscreteEvent> second[2] = {{at(10, 1), at(10, 2)}, {at(20)}};
    collectDiscreteEventGroups(second, 2, merged, groups);
    expectGroups(groups, {{10, {{0, 0}}}, {10, {{0, 1}}}, {20, {{1, 0}}}});
}

TEST(DiscreteEventGroup, ThreeOrMoreAtOneOffsetAreAllGrouped)
{
    // Input 0 has three events at offset 5, input 1 two and input 2 one.
    std::vector<DiscreteEvent> inputs[3] = {{at(5), at(5), at(5), at(9)}, {at(5), at(5)}, {at(5)}};
    std::vector<DiscreteEvent> merged;
    std::vector<DiscreteEventGroup> groups;
    collectDiscreteEventGroups(inputs, 3, merged, groups);
    expectGroups(groups, {{5, {{0, 0}, {1, 0}, {2, 0}}},
                          {5, {{0, 1}, {1, 1}}},
                          {5, {{0, 2}}},
                          {9, {{0, 3}}}});
}

TEST(DiscreteEventGroup, MergedListIsSortedAndInputsBeyondFifteenHaveNoSlot)
{
    std::vector<std::vector<DiscreteEvent>> inputs(17);
    inputs[3] = {at(30), at(40)};
    inputs[15] = {at(10)};
    inputs[16] = {at(30)};
    inputs[0] = {at(40)};
    std::vector<DiscreteEvent> merged;
    std::vector<DiscreteEventGroup> groups;
    collectDiscreteEventGroups(inputs.data(), inputs.size(), merged, groups);
    ASSERT_EQ(merged.size(), 5u);
    const std::pair<uint32_t, int> order[] = {{10, 15}, {30, 3}, {30, 16}, {40, 0}, {40, 3}};
    for (size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i].offset, order[i].first) << i;
        EXPECT_EQ(merged[i].inputIndex, order[i].second) << i;
    }
    expectGroups(groups, {{30, {{3, 0}}}, {40, {{0, 0}, {3, 1}}}});
}

} // namespace
} // namespace tarvik
