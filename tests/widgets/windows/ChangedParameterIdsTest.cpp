/*
 * Checks that ids marked in ChangedParameterIds come out of take sorted into built-in and module
 * ids, first on one thread, then with four threads marking during the takes.
 */
#include "widgets/windows/ChangedParameterIds.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tarvik {
namespace {

TEST(ChangedParameterIds, EachIdOncePerTakeAndBuiltInsApart)
{
    ChangedParameterIds ids(10);
    // With a size of 10, id 100 only sets the beyond flag, and the repeated 3 and -5 come out
    // once.
    for (int id : {3, 3, 0, -5, -6, -5, 100})
        ids.mark(id);
    std::set<int> builtIn;
    std::set<int> modules;
    bool beyond = false;
    bool all = false;
    ids.take(builtIn, modules, beyond, all);
    EXPECT_EQ(builtIn, (std::set<int>{-6, -5}));
    EXPECT_EQ(modules, (std::set<int>{0, 3}));
    EXPECT_TRUE(beyond);
    EXPECT_FALSE(all);
    EXPECT_TRUE(ids.empty());

    ids.mark(-1);
    // take adds to the sets but overwrites both flags, so only the sets need clearing.
    builtIn.clear();
    modules.clear();
    ids.take(builtIn, modules, beyond, all);
    EXPECT_TRUE(all);
    EXPECT_FALSE(beyond);
}

// Marks made while the GUI thread takes are never lost: every id marked
// turns up in some take.
TEST(ChangedParameterIds, NoMarkIsLostWhileTaking)
{
    constexpr int kIds = 300;
    ChangedParameterIds ids(kIds);
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&ids, t] {
            // Thread t marks t, t + 4, t + 8 and so on, so the four together cover 0 to 299.
            for (int round = 0; round < 200; ++round)
                for (int id = t; id < kIds; id += 4)
                    ids.mark(id);
        });
    std::set<int> seen;
    std::set<int> builtIn;
    bool beyond = false;
    bool all = false;
    for (int i = 0; i < 1000; ++i)
        ids.take(builtIn, seen, beyond, all);
    for (auto& producer : producers)
        producer.join();
    // Catches marks made after the loop's last take; it must follow the joins.
    ids.take(builtIn, seen, beyond, all);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kIds));
    EXPECT_TRUE(builtIn.empty());
}

} // namespace
} // namespace tarvik
