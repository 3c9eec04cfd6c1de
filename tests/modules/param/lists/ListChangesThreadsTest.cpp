#include "modules/param/lists/IndexedValueList.h"
#include "modules/param/lists/ListTestSupport.h"
#include "modules/param/lists/NodletValueList.h"
#include "modules/param/maps/SampleMap.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace tarvik::list_changes_threads_test {

using test::ModuleBench;

// Lists and maps replaced from another thread (the OSC receive thread)
// while blocks run: processing only tries the module's lock, so every
// output is an entry of one of the lists or the held value, never a torn or
// stale read.
TEST(ListChangesThreads, ReplacementWhileBlocksRun)
{
    ModuleBench values(48000, 64);
    NodletValueList& list = values.load(new NodletValueList(false, 0));
    list_test::setText(list, NodletValueList::Values, "1;2;3");
    values.setInputConstant(NodletValueList::Next, 1.0);
    ModuleBench indexed(48000, 64);
    IndexedValueList& lookup = indexed.load(new IndexedValueList(0));
    indexed.setInputConstant(0, 1.0);
    ModuleBench maps(48000, 64);
    SampleMap& map = maps.load(new SampleMap);
    maps.setInputConstant(SampleMap::ReadTrigger, 1.0);
    maps.setInputConstant(SampleMap::ReadIndex, 1.0);

    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int round = 0; round < 200; ++round) {
            const bool odd = round % 2 != 0;
            list_test::setText(list, NodletValueList::Values, odd ? "10;20" : "1;2;3");
            list_test::setText(lookup, IndexedValueList::Values, odd ? "7;8" : "5;6;7");
            map.readContents(odd ? "1;0.5;" : "1;0.25;2;4;");
        }
        done.store(true);
    });
    while (!done.load()) {
        values.runBlocks(1);
        indexed.runBlocks(1);
        maps.runBlocks(1);
    }
    changer.join();
    const std::set<Sample> listed{0, 1, 2, 3, 10, 20};
    for (Sample s : values.output(0))
        ASSERT_TRUE(listed.count(s)) << s;
    for (Sample s : indexed.output(0))
        ASSERT_TRUE(s == 0 || s == 6 || s == 8) << s;
    for (Sample s : maps.output(SampleMap::ValueOut))
        ASSERT_TRUE(s == 0 || s == 0.5 || s == 0.25) << s;
    EXPECT_EQ(values.processingWaits(), 0u);
    EXPECT_EQ(maps.processingWaits(), 0u);
}

} // namespace tarvik::list_changes_threads_test
