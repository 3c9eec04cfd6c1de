/*
 * Checks the counting of processors against two sources: a scratch folder laid out like the
 * system's cpu folder, for the physical cores, and the real affinity mask, for the processors that
 * may be used. The first test passes in its own rule for usable processors and so does not depend
 * on the machine. The second narrows the mask for real and has to put it back.
 */
#include "app/SystemInfo.h"

#include "engine/workers/ThreadPolicy.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <string>

namespace tarvik {
namespace {

// Eight processors: four cores of two threads each (cpu n on core n / 2),
// processor 7 offline.
void writeCpuFolder(const test::ScratchFolder& folder)
{
    for (int n = 0; n < 8; ++n) {
        const std::string cpu = "cpu" + std::to_string(n) + "/";
        folder.write(cpu + "topology/core_id", std::to_string(n / 2) + "\n");
        folder.write(cpu + "topology/physical_package_id", "0\n");
        // Processor 7 shares core 3 with processor 6, so that core still counts through its other
        // thread.
        folder.write(cpu + "online", n == 7 ? "0\n" : "1\n");
    }
    // Not a processor, though its name starts as one.
    folder.write("cpufreq/policy0/online", "1\n");
}

TEST(SystemInfo, PhysicalCoresCountOnlyTheProcessorsThisProcessMayUse)
{
    test::ScratchFolder folder;
    writeCpuFolder(folder);
    struct Case {
        const char* what;
        std::function<bool(int32_t)> usable;
        int32_t cores;
    };
    // A null function sets no limit. Processors 2 to 5 lie on cores 1 and 2, which gives 2; the
    // even ones touch each core once, which gives 4. The last row gives 0 because being offline
    // outweighs being usable.
    const Case cases[] = {
        {"every processor", nullptr, 4},
        {"threads of two cores", [](int32_t n) { return n >= 2 && n <= 5; }, 2},
        {"one thread of each core", [](int32_t n) { return n % 2 == 0; }, 4},
        {"only the offline one", [](int32_t n) { return n == 7; }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::physicalCores(folder.path(), c.usable), c.cores) << c.what;
}

TEST(SystemInfo, ProcessorCountFollowsTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int32_t first = 0;
    // The test may itself run confined, so processor 0 need not be in the mask; the lowest one
    // allowed is taken instead.
    while (!CPU_ISSET(first, &all))
        ++first;
    EXPECT_EQ(processorCount(), CPU_COUNT(&all));
    // Confined to one processor, as taskset or a container's cpuset does.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int32_t confined = processorCount();
    const bool firstUsable = processorUsable(first);
    const bool otherUsable = processorUsable(first + 1);
    // The answers are read into locals first and the full mask restored before they are checked,
    // so later tests do not run confined.
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(confined, 1);
    EXPECT_TRUE(firstUsable);
    EXPECT_FALSE(otherUsable);
}

} // namespace
} // namespace tarvik
