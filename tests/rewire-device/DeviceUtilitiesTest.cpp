/*
 * Checks the device library's small helpers and its log file. The helper test compares fixed
 * inputs with known results. The log tests open a ConsoleLogger in an inner block, because its
 * closing line is written when it is destroyed, and read the file afterwards.
 */
#include "rewire-device/ConsoleLogger.h"
#include "rewire-device/DeviceUtilities.h"
#include "support/ScratchFolder.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvik::test {
namespace {

// Gives an empty list if the file can't be opened; a last line without a newline still counts.
std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DeviceUtilities, SizesRandomStateAndStrings)
{
    EXPECT_EQ(PcompressBound(0), 11u);
    // The bound grows with the input: 65536 + 16 (a 4096th) + 4 (a 16384th) + 11 = 65567.
    EXPECT_EQ(PcompressBound(65536), 65567u);
    Psrand(5489);
    // The second state word of the standard Mersenne Twister for seed 5489. An index of 624 means
    // the whole state is used up, so the first draw has to generate a new one.
    EXPECT_EQ(PsrandCurrent().mt[1], 1301868182u);
    EXPECT_EQ(PsrandCurrent().mti, 624);
    EXPECT_EQ(getFileExtension("a.b.wav"), "wav");
    EXPECT_EQ(getFileExtension("name"), "");
    EXPECT_EQ(getFileExtension("name."), "");
    std::string out;
    PToPosix("C:\\dir\\file", out);
    EXPECT_EQ(out, "C:/dir/file");
    PToPosix(std::string(3000, 'x'), out);
    // Longer paths are cut at 2047 characters without an error.
    EXPECT_EQ(out.size(), 2047u);
    trim_left(" \t x ", out);
    EXPECT_EQ(out, "x ");
    trim_right(" x \n", out);
    EXPECT_EQ(out, " x");
}

TEST(DeviceUtilities, AnEmptyLogHoldsItsFourLinesAndStandardOutputIsLeftAlone)
{
    ScratchFolder folder;
    const std::string path = folder / "Tarvik Nodlet Device.log";
    // Text still buffered would move the offset later and look like output of the logger. If
    // standard output can't be positioned, as with a pipe, both lseek calls give -1 and the
    // comparison says nothing.
    fflush(stdout);
    const off_t stdoutBefore = ::lseek(1, 0, SEEK_CUR);
    {
        ConsoleLogger logger(path);
        ASSERT_TRUE(logger.isOpen());
    }
    const std::vector<std::string> lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(path + " opened on: "), std::string::npos);
    // The two rules differ in length, 79 dashes after opening and 78 before closing, so swapped
    // lines would be noticed.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 80), ":" + std::string(79, '-'));
    EXPECT_EQ(lines[2].substr(lines[2].size() - 79), ":" + std::string(78, '-'));
    EXPECT_NE(lines[3].find(path + " closed on: "), std::string::npos);
    EXPECT_EQ(lines[0].substr(0, 2), "I:");
    fflush(stdout);
    EXPECT_EQ(::lseek(1, 0, SEEK_CUR), stdoutBefore);

    // Lines logged meanwhile go into the file; afterwards no longer.
    {
        ConsoleLogger logger(path);
        Log::info("between");
    }
    Log::info("after");
    const std::vector<std::string> again = fileLines(path);
    // Five lines are the four fixed ones plus "between". The file was therefore started anew, as
    // appending would give nine, and "after" did not get in.
    ASSERT_EQ(again.size(), 5u);
    EXPECT_NE(again[2].find("between"), std::string::npos);
}

TEST(DeviceUtilities, ALogPathThatIsALinkIsNotFollowed)
{
    ScratchFolder folder;
    const std::string target = folder.write("elsewhere", "keep");
    const std::string path = folder / "Tarvik Nodlet Device.log";
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    {
        ConsoleLogger logger(path);
        // A link makes the logger stay closed, unlike the parameter file, where the link is
        // replaced.
        EXPECT_FALSE(logger.isOpen());
    }
    EXPECT_EQ(fileLines(target), std::vector<std::string>{"keep"});
}

} // namespace
} // namespace tarvik::test
