/*
 * Checks how recorded takes get their file names. A path is split at its extension, a counter and
 * an optional channel or time stamp go in between, and numbering starts at a counter still free on
 * disk. A name sent by a remote peer must end up in the recordings folder or be refused with an
 * empty string. The disk tests work in fresh temporary folders and delete them afterwards.
 */
#include "modules/common/TakeFiles.h"

#include "platform/folders/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tarvik {
namespace take_files_test {

TEST(TakeFiles, NamesSplitAtTheFileNamesLastDotAndCountFromFourDigits)
{
    // Channel -1 leaves the channel part out. The fallback extension applies only when the file
    // name itself has no dot: the dot in /tmp/a.b belongs to a folder, while "take." keeps its
    // empty extension.
    struct Case {
        const char* path;
        uint64_t counter;
        int channel;
        const char* expected;
    } const cases[] = {
        {"/tmp/take.aiff", 0, -1, "/tmp/take_0000.aiff"},
        {"/tmp/take", 1, -1, "/tmp/take_0001.wav"},
        {"/tmp/a.b/take", 0, -1, "/tmp/a.b/take_0000.wav"},
        {"x.wav", 3, 2, "x_0003_2.wav"},
        {"take.wav", 12345, -1, "take_12345.wav"},
        {"take.", 7, -1, "take_0007."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takes::numbered(takes::splitName(c.path, "wav"), c.counter, c.channel), c.expected) << c.path;

    // The clock part differs from run to run, so only the total length and the fixed start can be
    // compared.
    const std::string stamp = takes::stamped(takes::splitName("/d/take.wav", "wav"), 0);
    ASSERT_EQ(stamp.size(), std::string("/d/take_0000_YYYY-MM-DD_hh-mm-ss.wav").size()) << stamp;
    EXPECT_EQ(stamp.rfind("/d/take_0000_", 0), 0u);
    EXPECT_EQ(takes::stamped(takes::splitName("/d/take", "mid"), -1).substr(0, 8), "/d/take_");
}

TEST(TakeFiles, NumberingContinuesPastTakesOnDisk)
{
    char folder[] = "/tmp/nodlet-takes-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const takes::SplitName name = takes::splitName(std::string(folder) + "/take.wav", "wav");
    EXPECT_EQ(takes::firstFreeCounter(name, 0, false), 0u);
    for (uint64_t i : {0u, 1u, 3u})
        std::ofstream(takes::numbered(name, i)) << "x";
    std::ofstream(takes::numbered(name, 0, 0)) << "x";
    // Takes 0, 1 and 3 exist, so the search fills the gap at 2 instead of going past the highest
    // number.
    EXPECT_EQ(takes::firstFreeCounter(name, 0, false), 2u);
    EXPECT_EQ(takes::firstFreeCounter(name, 2, false), 2u);
    EXPECT_EQ(takes::firstFreeCounter(name, 3, false), 4u);
    EXPECT_EQ(takes::firstFreeCounter(name, 0, true), 1u);
    std::filesystem::remove_all(folder);
}

TEST(TakeFiles, RemotePeersNameOnlyAPlainFileInTheUsersFolder)
{
    char home[] = "/tmp/nodlet-takes-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    // The value is copied because setenv may invalidate the pointer; old then serves only to tell
    // an unset variable from an empty one. The checks after setenv are all EXPECT, since an ASSERT
    // would return before the variable is restored.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home, 1);
    const std::string expected = std::string(home) + "/Tarvik/Nodlet/Recordings/take.wav";
    EXPECT_EQ(takes::remoteFileName("take.wav", "Recordings", "Test"), expected);
    EXPECT_TRUE(wrap_FileExists(std::string(home) + "/Tarvik/Nodlet/Recordings"));
    for (const char* bad : {"../take.wav", "/etc/passwd", "a/b.wav", "..", ".", ""})
        EXPECT_EQ(takes::remoteFileName(bad, "Recordings", "Test"), "") << bad;
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(home);
}

} // namespace take_files_test
} // namespace tarvik
