/*
 * Follows a logger through its life: it takes over the log and the standard streams, writes them
 * to a file, and hands them back on close. GoogleTest's capture is placed around it, so output
 * that escapes the file, or comes after closing, turns up in the captured text. The file is then
 * read back line by line, with the log's prefix cut off where a line has one. Separate tests cover
 * the choice of path and a file that cannot be opened.
 */
#include "app/ConsoleLogger.h"

#include "support/ScratchFolder.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>

namespace tarvik {
namespace {

// A file that cannot be read gives an empty list, which the caller's check on the count then
// reports.
std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Cuts a level letter and two numbers, so "I:12:345:a line" becomes "a line"; text without that
// prefix comes back unchanged.
std::string textOf(const std::string& line)
{
    static const std::regex prefix(R"(^[IE]:\d+:\d+:)");
    return std::regex_replace(line, prefix, "");
}

TEST(ConsoleLogger, LogPathIsTheSameInBothBuildsWithAFallback)
{
    EXPECT_EQ(ConsoleLogger::pathFor("/home/u/.local/share/Tarvik/Nodlet"),
              "/home/u/.local/share/Tarvik/Nodlet/nodlet_x64.log");
    EXPECT_EQ(ConsoleLogger::pathFor(""), "nodlet.log");
}

TEST(ConsoleLogger, TakesOverTheLogAndTheStreamsThenGivesThemBack)
{
    test::ScratchFolder folder;
    const std::string path = folder / "nodlet_x64.log";
    // The old text must be gone afterwards, since the first line read back has to be the opening
    // line.
    folder.write("nodlet_x64.log", "left from the last run\n");
    // Capturing starts before the logger exists, so that the streams it later gives back are the
    // captured ones.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        ConsoleLogger logger(path);
        ASSERT_TRUE(logger.isOpen());
        logger.writeBanner(10240, 1024);
        Log::info("a line");
        std::cout << "from cout" << std::endl;
        std::cerr << "from cerr" << std::endl;
        // Closing by hand leaves the destructor to run on a closed logger. The exact count of
        // eleven lines shows that it adds no second closing line.
        logger.close();
        Log::info("after close");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("after close"), std::string::npos);

    const auto lines = linesOf(path);
    ASSERT_GE(lines.size(), 11u);
    // A day below ten is padded with a space, hence the class that takes a space or a digit.
    EXPECT_TRUE(std::regex_match(textOf(lines[0]), std::regex(path + R"( opened on: \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4})")));
    EXPECT_EQ(textOf(lines[1]), std::string(79, '-'));
    EXPECT_TRUE(std::regex_match(textOf(lines[2]), std::regex(R"(Tarvik Nodlet 0\.9766 \( built: .+ \) log file)")));
    EXPECT_EQ(textOf(lines[3]), std::string(79, '-'));
    EXPECT_EQ(textOf(lines[4]), "nofiles was set to: 10240 actual: 1024");
    EXPECT_EQ(textOf(lines[5]).rfind("Locale is: ", 0), 0u);
    EXPECT_EQ(textOf(lines[6]), "a line");
    // Lines from the streams are compared whole, because they reach the file without the log's
    // prefix.
    EXPECT_EQ(lines[7], "from cout");
    EXPECT_EQ(lines[8], "from cerr");
    EXPECT_EQ(textOf(lines[9]), std::string(78, '-'));
    EXPECT_EQ(textOf(lines.back()).rfind(path + " closed on: ", 0), 0u);
    EXPECT_EQ(lines.size(), 11u);
}

TEST(ConsoleLogger, UnwritableFileLeavesTheLogWhereItWas)
{
    ConsoleLogger logger("/nonexistent-folder/nodlet_x64.log");
    EXPECT_FALSE(logger.isOpen());
    // The logger is still alive here, so the text can reach stderr only if the failed opening left
    // the log alone.
    testing::internal::CaptureStderr();
    Log::info("still here");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("still here"), std::string::npos);
}

} // namespace
} // namespace tarvik
