/*
 * Checks the log's line format, its sinks and its choice of output, then how a Singleton is built,
 * shared and destroyed. Sink, output and debug switch outlive a test, so a test that changes one
 * sets it back before it ends. The Singleton tests use types of their own and destroy the object
 * at the end, which leaves none behind for a repeated run.
 */
#include "util/Log.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

TEST(Log, LineHasLevelThreadAndMicroseconds)
{
    std::regex shape(R"(^(I|E):\d+:\d+:hello 42$)");
    EXPECT_TRUE(std::regex_match(Log::formatLine(Log::Level::Info, "hello 42"), shape));
    EXPECT_EQ(Log::formatLine(Log::Level::Error, "x").substr(0, 2), "E:");
}

TEST(Log, SinkCapturesTextAndScopeMarkers)
{
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so the previous sink has to be back in place
    // before the test returns.
    auto previous = Log::setSink([&](Log::Level, const std::string& t) { lines.push_back(t); });
    Log::error("bad %d", 7);
    { LogScope scope("NodletApp::OnInit"); }
    Log::setSink(previous);
    // The sink receives the bare text, without level, thread or time. The scope's inner braces end
    // before the sink is put back, which is why its "out" line is the third one here.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "bad 7");
    EXPECT_EQ(lines[1], "NodletApp::OnInit in");
    EXPECT_EQ(lines[2], "NodletApp::OnInit out");
}

// Where each kind of line goes: standard output never, standard error until
// a log file is set, the file afterwards; debug lines only when asked for.
TEST(Log, LinesGoToStandardErrorOrTheLogFileNeverToStandardOutput)
{
    struct Case {
        const char* name;
        bool debug;
        bool toFile;
        bool debugShown;
    };
    const Case cases[] = {
        {"stderr", false, false, false},
        {"stderr with debug", true, false, true},
        {"file", false, true, false},
        {"file with debug", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null file selects standard error, so one table covers both destinations.
        FILE* file = c.toFile ? std::tmpfile() : nullptr;
        Log::setDebugEnabled(c.debug);
        FILE* previous = Log::setOutput(file);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Log::info("info %d", 1);
        Log::error("error %d", 2);
        Log::debug("Mutate over range enabled");
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        // The log lets go of the file here, before it is read and closed below.
        Log::setOutput(previous);
        Log::setDebugEnabled(false);
        // Without a file the captured standard error is what gets checked; with one, the file's
        // content replaces it.
        std::string written = err;
        if (file) {
            EXPECT_EQ(err, "");
            // The stream stands at its end after the writes. Rewinding flushes them and moves to
            // the start, which C requires between writing and reading the same stream.
            std::rewind(file);
            written.clear();
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                written.append(buffer, n);
            std::fclose(file);
        }
        EXPECT_EQ(out, "");
        EXPECT_TRUE(std::regex_search(written, std::regex(R"(^I:\d+:\d+:info 1\n)")));
        EXPECT_TRUE(std::regex_search(written, std::regex(R"(\nE:\d+:\d+:error 2\n)")));
        EXPECT_EQ(written.find("Mutate over range") != std::string::npos, c.debugShown);
    }
}

TEST(Log, SinksSeeDebugLinesThatTheOutputLeavesOut)
{
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](Log::Level, const std::string& t) { lines.push_back(t); }, false);
    testing::internal::CaptureStderr();
    // Nothing switches debug output on here: the sink still gets the line while standard error
    // stays empty.
    Log::debug("###### PSR LOCK ACQUIRED ######");
    std::string err = testing::internal::GetCapturedStderr();
    Log::setSink(previous);
    EXPECT_EQ(err, "");
    EXPECT_EQ(lines, std::vector<std::string>{"###### PSR LOCK ACQUIRED ######"});
}

struct Nested;
int nestedBuilds = 0;
// A marker that is never dereferenced. It is not null, so the later check for null passes only if
// the constructor ran and stored what it was given.
Nested* seenDuringBuild = reinterpret_cast<Nested*>(1);

struct Nested : Singleton<Nested> {
    Nested()
    {
        ++nestedBuilds;
        // Asks for the object while it is still being built. The answer has to be null rather than
        // a second build or a wait of the thread for itself.
        seenDuringBuild = Singleton<Nested>::instance();
    }
};

TEST(Singleton, NestedAccessDuringBuildGetsNullAndDestroyResets)
{
    nestedBuilds = 0;
    EXPECT_FALSE(Nested::exists());
    Nested* first = Nested::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(seenDuringBuild, nullptr);
    EXPECT_TRUE(Nested::exists());
    EXPECT_EQ(Nested::instance(), first);
    Nested::destroy();
    EXPECT_FALSE(Nested::exists());
    EXPECT_EQ(Nested::existing(), nullptr);
    // After destroy() the next instance() builds afresh, which brings the count to 2.
    EXPECT_NE(Nested::instance(), nullptr);
    EXPECT_EQ(nestedBuilds, 2);
    Nested::destroy();
}

struct Slow;
std::atomic<bool> slowBuilding{false};

struct Slow : Singleton<Slow> {
    Slow()
    {
        // Set before the sleep, so that the other thread's call to instance() falls into the 100
        // ms in which the object is unfinished.
        slowBuilding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

TEST(Singleton, SecondThreadWaitsForTheObjectBeingBuilt)
{
    Slow* first = nullptr;
    std::thread builder([&] { first = Slow::instance(); });
    while (!slowBuilding)
        std::this_thread::yield();
    Slow* second = Slow::instance();
    // The builder thread writes first; the join makes that write visible before the comparison.
    builder.join();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first);
    Slow::destroy();
}

} // namespace
} // namespace tarvik
