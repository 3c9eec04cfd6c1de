/*
 * Checks how PresetMenuPlan turns a map of preset paths and indexes into a flat list of menu
 * entries. The entries follow the map's byte order, and a folder's entry comes just before the
 * first preset that needs it. Most checks compare whole entries as one line of text made by
 * describe().
 */
#include "widgets/plugins/vst3/PresetMenuPlan.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using Entry = PresetMenuPlan::Entry;

// An empty parent, the top level, shows as two spaces: "item  > Init #1002".
std::string describe(const Entry& e)
{
    return (e.folder ? "folder " : "item ") + e.parent + " > " + e.text + " #" + std::to_string(e.id);
}

TEST(PresetMenuPlanTest, FoldersNestByTheirPathAndAreMadeOnceWhereTheirFirstPresetComes)
{
    const std::map<std::string, int> presets{{"a/b/c", 4}, {"a/x", 0}, {"a/y", 7}, {"Init", 2}, {"z/q", 1}};
    // Item ids are 1000 plus the preset's index, so a/b/c with 4 gets 1004. The folder ids here
    // are 35100 plus the depth: a and z share 35100 and b has 35101, so an id alone doesn't
    // identify a folder. Init comes first because capitals sort before small letters.
    const std::vector<std::string> expected{
        "item  > Init #1002",     "folder  > a #35100", "folder a > b #35101", "item a/b > c #1004",
        "item a > x #1000",       "item a > y #1007",   "folder  > z #35100", "item z > q #1001",
    };
    const std::vector<Entry> plan = PresetMenuPlan::plan(presets);
    ASSERT_EQ(plan.size(), expected.size());
    for (size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(describe(plan[i]), expected[i]) << "entry " << i;
    EXPECT_EQ(plan[3].index, 4);
    EXPECT_EQ(plan[3].label, "c");
}

TEST(PresetMenuPlanTest, OnlyASingleLeadingAmpersandIsDoubled)
{
    const struct {
        const char* label;
        const char* text;
    } cases[] = {
        {"&Rock", "&&Rock"}, {"&&Rock", "&&Rock"}, {"&", "&"}, {"R&B", "R&B"}, {"", ""}, {"Plain", "Plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetMenuPlan::itemText(c.label), c.text) << c.label;
    // In a folder the label after the last "/" is what counts; folder
    // labels are shown as they are.
    const std::vector<Entry> plan = PresetMenuPlan::plan({{"&Bass/&Deep", 3}});
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].text, "&Bass");
    EXPECT_EQ(plan[1].text, "&&Deep");
    // The label keeps the preset's own spelling; only the text for the menu has the ampersand
    // doubled.
    EXPECT_EQ(plan[1].label, "&Deep");
}

TEST(PresetMenuPlanTest, OddPathsStayInTheMenu)
{
    // A leading slash makes no folder, but the empty part in a//b becomes a folder with no name,
    // and b gets the parent "a/".
    const std::vector<Entry> plan = PresetMenuPlan::plan({{"/top", 0}, {"a//b", 1}});
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(describe(plan[0]), "item  > top #1000");
    EXPECT_EQ(describe(plan[1]), "folder  > a #35100");
    EXPECT_EQ(describe(plan[2]), "folder a >  #35101");
    EXPECT_EQ(describe(plan[3]), "item a/ > b #1001");
}

} // namespace
} // namespace tarvik
