/*
 * Starts the probe program as a child process on test plug-ins and checks what comes back:
 * records, a crash, a timeout or a failure text. Each run returns one ProbeResult, and the caller
 * must survive whatever the plug-in does. Shell scripts later take the program's place to send
 * answers that the real one would not, which tests the limits on lines, length and time.
 */
#include "hosts/common/ProbeRunner.h"
#include "hosts/vst2/VSTCacheRecord.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace tarvik::test {
namespace {

// The long default timeout keeps a slow machine from turning a good probe into a timeout. The line
// limits are small enough for a misbehaving script to pass them quickly.
ProbeRunner runner(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
    ProbeRunner::Limits limits;
    limits.timeout = timeout;
    limits.maxLines = 100;
    limits.maxLineLength = 1000;
    return ProbeRunner(NODLET_PROBE_PROGRAM, limits);
}

TEST(ProbeRunnerTest, ProbesAPluginInAChildAndRelaysItsLogLines)
{
    LogCapture log;
    const ProbeResult r = runner().run("vst2", NODLET_TEST_VST);
    ASSERT_TRUE(r.ok()) << r.text;
    ASSERT_FALSE(r.records.empty());
    VSTCacheRecord first;
    ASSERT_TRUE(VSTCacheRecord::parse(r.records[0], first)) << r.records[0];
    EXPECT_EQ(first.bundlePath, NODLET_TEST_VST);
    EXPECT_EQ(first.typeId, "4242");
    EXPECT_EQ(first.pluginName, "TestGain");
    EXPECT_EQ(first.vendor, "Test Vendor");
    EXPECT_TRUE(log.has(std::string(NODLET_TEST_VST) + " is a VST 2.4 ")) << "the child's log lines reach ours";
}

TEST(ProbeRunnerTest, ACrashingOrHangingPluginIsReportedAndLeavesTheCallerUp)
{
    LogCapture log;
    const ProbeResult crashed = runner().run("vst2", NODLET_TEST_VST_CRASH);
    EXPECT_EQ(crashed.status, ProbeResult::Status::Crashed);
    // The crashing plug-in stops in effOpen with __builtin_trap, which raises SIGILL on x86;
    // another processor may give another signal. The "signal 4" below is the same value as text.
    EXPECT_EQ(crashed.signal, SIGILL);
    EXPECT_TRUE(crashed.records.empty());
    EXPECT_EQ(crashed.summary("/p/x.so").rfind("crashed while probed (signal 4", 0), 0u) << crashed.summary("/p/x.so");
    EXPECT_NE(crashed.summary("/p/x.so").find(") in: /p/x.so"), std::string::npos);

    // This plug-in never answers, so the test lasts as long as the timeout; 1500 ms keeps it
    // short.
    const ProbeResult hung = runner(std::chrono::milliseconds(1500)).run("vst2", NODLET_TEST_VST_HANG);
    EXPECT_EQ(hung.status, ProbeResult::Status::TimedOut);
    EXPECT_EQ(hung.text, "did not answer within 1500 ms");
    EXPECT_TRUE(hung.records.empty());
}

TEST(ProbeRunnerTest, ProbesThatCannotRunOrFindNothingSaySo)
{
    // A program that cannot start and a format it does not know are failures. A candidate that is
    // missing or is no plug-in is a valid answer without records.
    struct Case {
        const char* program;
        const char* format;
        const char* candidate;
        ProbeResult::Status status;
        const char* text;
    } cases[] = {
        {"/no/such/nodlet-probe", "vst2", NODLET_TEST_VST, ProbeResult::Status::Failed,
         "could not start the probe program /no/such/nodlet-probe: No such file or directory"},
        {NODLET_PROBE_PROGRAM, "nofmt", NODLET_TEST_VST, ProbeResult::Status::Failed, "no plug-in format named nofmt"},
        {NODLET_PROBE_PROGRAM, "vst2", "/no/such/plugin.so", ProbeResult::Status::Ok, ""},
        {NODLET_PROBE_PROGRAM, "vst2", "/etc/passwd", ProbeResult::Status::Ok, ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const ProbeResult r = ProbeRunner(c.program).run(c.format, c.candidate);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.candidate;
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(r.records.empty());
    }
}

// A probe program that sends more than it may: a shell script started in
// its place (argument vector: script, format, candidate).
TEST(ProbeRunnerTest, AnAnswerPastItsBoundsIsCutOffAndTheChildKilled)
{
    ScratchFolder scratch;
    // Scripts answer on descriptor 3. A line starting with "R " is a record and one starting with
    // "U " is an error text; the prefix is stripped, so "R complete" arrives as "complete". "R
    // cut" has no line end and is not counted.
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"while :; do echo 'R x' >&3; done", "sent more than 100 lines while probed"},
        {"head -c 100000 /dev/zero | tr '\\0' a >&3; sleep 60", "sent a line longer than 1000 bytes while probed"},
        {"echo 'R complete' >&3; printf 'R cut' >&3; exit 0", ""},
        // A helper left running with the pipe: the answer ends with the probe.
        {"sleep 60 & echo 'R complete' >&3; exit 0", ""},
        {"echo 'R x' >&3; exit 3", "probe ended with status 3"},
        {"echo 'U odd' >&3; exit 2", "odd"},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, so the previous run must be over by then.
        const std::string path = scratch.write("probe.sh", std::string("#!/bin/sh\n") + c.script + "\n");
        ::chmod(path.c_str(), 0700);
        ProbeRunner::Limits limits;
        limits.maxLines = 100;
        limits.maxLineLength = 1000;
        // Far below the 60 seconds the scripts sleep: a runner that waited for the helper to let
        // go of the pipe would time out and fail the text comparison.
        limits.timeout = std::chrono::milliseconds(10000);
        const ProbeResult r = ProbeRunner(path, limits).run("vst2", "x.so");
        EXPECT_EQ(r.text, c.text) << c.script;
        if (r.ok()) {
            ASSERT_EQ(r.records.size(), 1u) << "only whole lines count";
            EXPECT_EQ(r.records[0], "complete");
        }
        if (std::string(c.text) == "odd") {
            // A text sent through the answer pipe is told apart from one taken from the child's
            // standard error.
            EXPECT_FALSE(r.standardError);
        }
    }
}

} // namespace
} // namespace tarvik::test
