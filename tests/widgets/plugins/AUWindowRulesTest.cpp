/*
 * Checks two helpers of the AU plugin window. AUPresetMenuTree takes paths keyed by preset index,
 * which fill turns round into a map keyed by path, and builds nested folders from the parts
 * between slashes. AUChangedIds collects parameter ids from one thread for a tick on another:
 * queue puts an id in a locked set, or in a limited number of retry slots while the lock is busy,
 * and take hands out what it can reach.
 */
#include "widgets/plugins/au/AUChangedIds.h"
#include "widgets/plugins/au/AUPresetMenuTree.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik::test {
namespace {

using Node = AUPresetMenuTree::Node;

// "folder(id):text[children]" or "id:text" for every node, in menu order.
std::string describe(const Node& menu)
{
    // Folders are written by calling describe on them again, so one string shows the whole depth;
    // an empty menu gives an empty string.
    std::string out;
    for (const auto& child : menu.children) {
        if (!out.empty())
            out += " ";
        if (child->folder)
            out += "(" + std::to_string(child->id) + ":" + child->text + "[" + describe(*child) + "])";
        else
            out += std::to_string(child->id) + ":" + child->text;
    }
    return out;
}

TEST(AUPresetMenuTreeTest, PathsBecomeItemsInFoldersInByteOrder)
{
    struct Case {
        std::map<int32_t, std::string> menuPaths;
        std::string menu;
    };
    // '/' sorts before letters, so a leading-slash folder comes first.
    const Case cases[] = {
        {{{0, "/Pads/Warm"}, {1, "/Pads/Soft/Dark"}, {2, "Drums/Kick"}, {3, "User"}},
         "(35101:Pads[(35101:Soft[1001:Dark]) 1000:Warm]) (35100:Drums[1002:Kick]) 1003:User"},
        // The same path twice: one item, for the lower index.
        {{{0, "Init"}, {1, "Init"}, {2, "User"}}, "1000:Init 1002:User"},
        {{{0, "A/B/C"}, {1, "A/B/D"}, {2, "A/E"}}, "(35100:A[(35101:B[1000:C 1001:D]) 1002:E])"},
        {{{4, "&Word"}, {5, "&&Two"}, {6, "&"}, {7, "x&y"}}, "1006:& 1005:&&Two 1004:&&Word 1007:x&y"},
        {{}, ""},
    };
    // An item's id is 1000 plus its preset index, so index 2 becomes 1002 wherever it is sorted.
    // Folder ids can repeat: Pads and Soft both have 35101.
    for (const Case& c : cases) {
        std::map<std::string, int32_t> paths;
        AUPresetMenuTree::fill(paths, c.menuPaths);
        const AUPresetMenuTree tree(paths);
        EXPECT_EQ(describe(tree.root()), c.menu);
    }
}

TEST(AUPresetMenuTreeTest, ItemsAreFoundThroughSubmenusWithTheirButtonLabel)
{
    std::map<std::string, int32_t> paths;
    AUPresetMenuTree::fill(paths, {{0, "/Pads/Soft/&Dark"}, {1, "User"}});
    const AUPresetMenuTree tree(paths);
    // The lookup takes the preset index 0, not the menu id 1000, and has to go down two folders.
    const Node* dark = tree.findItem(0);
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->id, 1000);
    EXPECT_EQ(dark->label, "&Dark");
    EXPECT_EQ(dark->text, "&&Dark");
    EXPECT_EQ(AUPresetMenuTree::withoutMnemonics(dark->text), "&Dark");
    EXPECT_EQ(tree.findItem(2), nullptr);
    EXPECT_EQ(tree.itemIds(), (std::vector<int>{1000, 1001}));
}

TEST(AUPresetMenuTreeTest, MnemonicTexts)
{
    // Only a single leading '&' with something after it is doubled; a lone "&" and an already
    // doubled one stay.
    const std::pair<const char*, const char*> escaped[] = {
        {"&Word", "&&Word"}, {"&&Word", "&&Word"}, {"&", "&"}, {"Word", "Word"}, {"", ""}, {"&1", "&&1"}};
    for (const auto& [label, text] : escaped)
        EXPECT_EQ(AUPresetMenuTree::itemText(label), text) << label;
    // A pair becomes one '&' and a single one is dropped, so "a&&b&c" gives "a&bc".
    const std::pair<const char*, const char*> stripped[] = {
        {"&&Word", "&Word"}, {"&File", "File"}, {"a&&b&c", "a&bc"}, {"&", ""}};
    for (const auto& [text, shown] : stripped)
        EXPECT_EQ(AUPresetMenuTree::withoutMnemonics(text), shown) << text;
}

TEST(AUPresetMenuTreeTest, OnlyTheLastEntryIsTheUserSlot)
{
    EXPECT_TRUE(AUPresetMenuTree::isUserSlot(3, 4));
    EXPECT_FALSE(AUPresetMenuTree::isUserSlot(2, 4));
    EXPECT_FALSE(AUPresetMenuTree::isUserSlot(-1, 4));
    // With no entries the last index works out as 0 - 1 = -1, so a negative index has to be
    // refused on its own.
    EXPECT_FALSE(AUPresetMenuTree::isUserSlot(-1, 0));
}

TEST(AUChangedIdsTest, IdsReportedWhileTheLockIsBusyWaitForTheNextTick)
{
    AUChangedIds ids;
    // The lock is free here, so -5 goes into the set behind it.
    ids.queue(-5);
    std::set<int32_t> taken;
    bool all = false;

    // Another thread holds "NAUG2" while ids arrive and the tick runs.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        ids.lock().lock();
        // Set only once the lock is taken, so the ids queued after the wait below are certain to
        // find it busy.
        held = true;
        while (!release)
            std::this_thread::yield();
        ids.lock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    ids.queue(-2);
    ids.queue(-2);
    ids.queue(7);
    EXPECT_TRUE(ids.pending());
    // False means that something may be left, not that nothing came: the retry slots were emptied
    // into taken, while -5 is still out of reach.
    EXPECT_FALSE(ids.take(taken, all)) << "the set behind the lock stays for the next tick";
    EXPECT_EQ(taken, (std::set<int32_t>{-2, 7}));
    EXPECT_FALSE(all);
    release = true;
    // Joining makes sure the lock is free before the next take.
    holder.join();

    taken.clear();
    EXPECT_TRUE(ids.take(taken, all));
    EXPECT_EQ(taken, (std::set<int32_t>{-5}));
    EXPECT_FALSE(ids.pending());
}

TEST(AUChangedIdsTest, MoreBusyIdsThanSlotsAskForEverything)
{
    AUChangedIds ids;
    ASSERT_TRUE(ids.lock().tryLock());
    // Three ids more than the slots can hold.
    for (int32_t id = 0; id < static_cast<int32_t>(AUChangedIds::kRetrySlots) + 3; ++id)
        ids.queue(id);
    ids.lock().unlock();
    std::set<int32_t> taken;
    bool all = false;
    EXPECT_TRUE(ids.take(taken, all));
    EXPECT_TRUE(all);
    // The ids that found a slot are still delivered; the three others are covered only by the
    // request for everything.
    EXPECT_EQ(taken.size(), AUChangedIds::kRetrySlots);
    all = false;
    taken.clear();
    EXPECT_TRUE(ids.take(taken, all));
    EXPECT_FALSE(all) << "the mark is taken once";
    EXPECT_TRUE(taken.empty());
}

TEST(AUChangedIdsTest, NoIdIsLostWhileTicksDrainFromAnotherThread)
{
    AUChangedIds ids;
    constexpr int32_t kIds = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Odd ids are negated, which gives both signs and keeps all 20000 values distinct.
        for (int32_t id = 0; id < kIds; ++id)
            ids.queue(id % 2 ? -id : id);
        done = true;
    });
    std::set<int32_t> seen;
    bool everything = false;
    auto drain = [&] {
        bool all = false;
        // Take adds to the set without clearing it, so seen grows over all ticks.
        ids.take(seen, all);
        everything = everything || all;
    };
    while (!done)
        drain();
    writer.join();
    // Picks up ids queued between the last take in the loop and the end of the writer.
    drain();
    // Slots that ran out ask for everything instead.
    if (!everything) {
        EXPECT_EQ(seen.size(), size_t(kIds));
    }
    EXPECT_FALSE(ids.pending());
}

} // namespace
} // namespace tarvik::test
