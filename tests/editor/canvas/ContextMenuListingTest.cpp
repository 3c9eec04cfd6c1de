/*
 * Checks how a listing is built from factory entries: exact duplicates drop out, menu ids follow
 * the order of the input, and the items are sorted by path. The shown() helper cuts a listing down
 * to path, id and label so that a whole menu compares in one go.
 */
#include "editor/canvas/patchbay/ContextMenuListing.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

struct Shown {
    std::string path;
    int id;
    std::string label;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const ContextMenuListing& listing)
{
    std::vector<Shown> out;
    for (const auto& item : listing.items)
        out.push_back({item.palettePath, item.id, item.label});
    return out;
}

TEST(ContextMenuListingTest, OrderLabelsAndSameNamedTypes)
{
    const std::vector<FactoryEntry> entries{
        {"t.low", "Low Pass", "Filters\tLow Pass"},
        {"t.high", "High Pass", "filters\tHigh Pass"},
        {"t.trig", "&Trig", "Gates\t&Trig"},
        {"t.ab", "A&B", "Gates\tA&B"},
        // The same name in two categories: both get items.
        {"t.gain2", "Gain", "Mixing\tGain"},
        {"t.gain1", "Gain", "Amps\tGain"},
        // Paths that differ in case only: both kept, by type id.
        {"t.z", "Noise", "Sources\tNoise"},
        {"t.y", "NOISE", "sources\tnoise"},
        {"t.flat", "Flat", "Flat"},
        {"t.deep", "D", "A\tB\tC\tD"},
    };
    const ContextMenuListing listing = ContextMenuListing::build(entries, 1000, 29001);
    EXPECT_EQ(listing.records, entries.size());
    EXPECT_FALSE(listing.limitHit);
    // An id is the first id plus the entry's place in the input: t.deep is the tenth entry, so
    // 1000 + 9. Paths sort without regard to case, and equal ones by type id, so t.y comes before
    // t.z. A path without a category gets -1 and no label.
    EXPECT_EQ(shown(listing), (std::vector<Shown>{
                                  {"A\tB\tC\tD", 1009, "D"},
                                  {"Amps\tGain", 1005, "Gain"},
                                  {"filters\tHigh Pass", 1001, "High Pass"},
                                  {"Filters\tLow Pass", 1000, "Low Pass"},
                                  {"Flat", -1, ""},
                                  {"Gates\t&Trig", 1002, "&&Trig"},
                                  {"Gates\tA&B", 1003, "A&B"},
                                  {"Mixing\tGain", 1004, "Gain"},
                                  {"sources\tnoise", 1007, "noise"},
                                  {"Sources\tNoise", 1006, "Noise"},
                              }));
    EXPECT_EQ(listing.items[0].typeId, "t.deep");
    // An exact duplicate (path and type id) is listed once.
    EXPECT_EQ(ContextMenuListing::build({entries[0], entries[0]}, 1000, 29001).records, 1u);
    // A single leading & is doubled so that the menu shows it rather than taking it as a shortcut
    // mark; one already doubled, or standing alone, stays.
    EXPECT_EQ(ContextMenuListing::menuLabel("&&x"), "&&x");
    EXPECT_EQ(ContextMenuListing::menuLabel("&"), "&");
}

TEST(ContextMenuListingTest, EntriesPastTheIdLimitGetNoItem)
{
    std::vector<FactoryEntry> entries;
    for (int i = 0; i < 28002; ++i) {
        char name[16];
        // The zero padding makes the names sort like the numbers, so items[i] is entry i.
        std::snprintf(name, sizeof name, "m%05d", i);
        entries.emplace_back(std::string("t.") + name, name, std::string("C\t") + name);
    }
    const ContextMenuListing canvas = ContextMenuListing::build(entries, 1000, 29001);
    EXPECT_TRUE(canvas.limitHit);
    EXPECT_EQ(canvas.records, 28002u);
    // The limit itself is not handed out: 1000 + 28000 = 29000 is the last id, and the next entry
    // would need 29001.
    EXPECT_EQ(canvas.items[28000].id, 29000);
    EXPECT_EQ(canvas.items[28001].id, -1);
    EXPECT_TRUE(canvas.items[28001].overLimit);
    const ContextMenuListing replace = ContextMenuListing::build(entries, 31999, 60000);
    EXPECT_EQ(replace.items[28000].id, 59999);
    EXPECT_EQ(replace.items[28001].id, -1);
}

} // namespace
} // namespace tarvik::test
