/*
 * Runs candidate scanning against small files in a scratch folder: it compares a stored file list
 * with what was found, drives a pass over candidates, and reads and writes the line files a scan
 * keeps. Plain callbacks stand in for entering and probing a candidate, so the order of steps and
 * the summary text can be compared exactly. The last test starts the real probe program. The
 * progress listener is process-wide, so the test that installs its own puts the previous one back.
 */
#include "document/ProgressListener.h"
#include "hosts/common/PluginScanner.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utime.h>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// Flattens the progress calls into strings in the order they arrive, so a test can check the first
// step, the latest one and how many ends came.
struct PassSteps : ProgressListener {
    void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override
    {
        steps.push_back("begin " + title + "|" + message + "|" + std::to_string(maximum) +
                        (look == Look::Scan ? "|scan" : ""));
    }
    bool update(int64_t value, const std::string& message) override
    {
        steps.push_back(std::to_string(value) + " " + message);
        return true;
    }
    void end() override { steps.push_back("end"); }
    std::vector<std::string> steps;
};

// The temporary stream closes at the end of its statement, so the file is complete when the path
// is returned. Binary mode keeps the size on disk equal to the length of the text.
std::string writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(PluginScannerTest, ChangesAreNewChangedOrGoneAgainstTheFileList)
{
    ScratchFolder scratch;
    const std::string same = writeFile(scratch / "same.so", "aa");
    const std::string touched = writeFile(scratch / "touched.so", "bb");
    const std::string grown = writeFile(scratch / "grown.so", "ccc");
    const std::string fresh = writeFile(scratch / "fresh.so", "d");
    const std::string unreadable = scratch / "listed-but-gone-from-disk.so";
    CandidateStatus sameStatus, touchedStatus;
    ASSERT_TRUE(CandidateStatus::of(same, sameStatus));
    ASSERT_TRUE(CandidateStatus::of(touched, touchedStatus));
    EXPECT_EQ(sameStatus.size, "2");
    EXPECT_FALSE(CandidateStatus::of(unreadable, touchedStatus));
    // The failed call above was handed the same object, so it is filled again before its values go
    // into the list.
    ASSERT_TRUE(CandidateStatus::of(touched, touchedStatus));
    // Moves the file's times away from those just recorded while its size stays 2, so the time is
    // the one thing that tells the change.
    struct utimbuf old {1000000000, 1000000000};
    ASSERT_EQ(utime(touched.c_str(), &old), 0);

    // The list disagrees with the disk in one way per file: grown.so holds 3 bytes but is listed
    // with 2, fresh.so has no entry, and removed.so has an entry but is not among the files found.
    std::map<std::string, CandidateStatus> fileList = {
        {same, sameStatus},
        {touched, touchedStatus},
        {grown, {"2", sameStatus.modTime}},
        {unreadable, {"1", "1"}},  // still found, but it cannot be examined: unchanged
        {scratch / "removed.so", {"1", "1"}},
    };
    const ScanChanges c =
        ScanChanges::between(fileList, std::vector<std::string>{same, touched, grown, fresh, unreadable});
    // A changed file stands in both sets: its old records are dropped and it is probed anew. A new
    // file needs the probe alone, a vanished one the forgetting alone.
    EXPECT_EQ(c.probe, (std::set<std::string>{touched, grown, fresh}));
    EXPECT_EQ(c.forget, (std::set<std::string>{touched, grown, scratch / "removed.so"}));
    EXPECT_TRUE(c.any());
    fileList.erase(scratch / "removed.so");
    fileList.erase(touched);
    fileList.erase(grown);
    EXPECT_FALSE(ScanChanges::between(fileList, std::vector<std::string>{same, unreadable}).any());
}

TEST(PluginScannerTest, APassEntersEachCandidateBeforeItsProbeAndSumsUpWhatWentWrong)
{
    ScratchFolder scratch;
    const std::string a = writeFile(scratch / "a.so", "a");
    const std::string b = writeFile(scratch / "b.so", "b");
    const std::string c = writeFile(scratch / "c.so", "c");
    const std::string missing = scratch / "missing.so";
    PassSteps progress;
    ProgressListener* previous = ProgressListener::installed();
    ProgressListener::install(&progress);
    LogCapture log;
    std::vector<std::string> order;
    std::string summary;
    {
        // The block destroys the pass while the test's listener is still installed. The count of
        // one "end" further down thus also shows that destruction after finish() does not end the
        // progress again.
        ScanPass pass({"FMT", "Updating FMT plugins cache"}, 4);
        pass.run(
            {a, b, c, missing},
            [&](const std::string& path, const CandidateStatus& status) {
                order.push_back("enter " + fs::path(path).filename().string() + " " + status.size);
            },
            [&](const std::string& path) {
                order.push_back("probe " + fs::path(path).filename().string());
                if (path == a)
                    throw std::runtime_error("caused an error while loading");
                // An int carries no message, unlike the runtime_error above, so the summary falls
                // back to a general sentence that names the path.
                if (path == b)
                    throw 42;
                // Reached by c.so and missing.so, hence the 2 added plug-ins and the two duplicate
                // lines expected below.
                pass.gaveRecords();
                pass.added();
                pass.duplicate("ABCD", path);
            });
        // Steps count from 0, so the fourth candidate is announced with 3 although the maximum is
        // 4.
        EXPECT_EQ(progress.steps.back(), "3 Processing : " + missing);
        summary = pass.finish();
        EXPECT_EQ(progress.steps.back(), "end");
        EXPECT_TRUE(pass.gaveAnyRecords());
        EXPECT_EQ(pass.addedCount(), 2u);
    }
    // The listener is a local object and must not stay installed once the test returns.
    ProgressListener::install(previous);
    // A candidate that cannot be examined is probed without an entry.
    EXPECT_EQ(order, (std::vector<std::string>{"enter a.so 1", "probe a.so", "enter b.so 1", "probe b.so",
                                               "enter c.so 1", "probe c.so", "probe missing.so"}));
    EXPECT_EQ(progress.steps.front(), "begin Updating FMT plugins cache|Processing : |4|scan");
    EXPECT_EQ(std::count(progress.steps.begin(), progress.steps.end(), "end"), 1) << "ended once";
    EXPECT_EQ(summary, "2 FMT plugin(s) found\n\nThese FMT problems were encountered: \n\n"
                       "caused an error while loading in: " + a + "\n"
                       "Unknown exception while querying " + b + ". It will not be used.\n"
                       "Duplicate ID: ABCD ( " + c + " )\n"
                       "Duplicate ID: ABCD ( " + missing + " )\n");
    EXPECT_TRUE(log.contains("These FMT problems were encountered"));

    // 255 characters is the longest text left whole; at 256 the first 225 are kept and the pointer
    // to the log follows.
    EXPECT_EQ(ScanPass::shortened(std::string(255, 'y')), std::string(255, 'y'));
    EXPECT_EQ(ScanPass::shortened(std::string(256, 'y')), std::string(225, 'y') + ScanPass::kMoreInLog);
}

TEST(PluginScannerTest, ScanFilesAreReplacedWholeAndReadInBoundedWholeLines)
{
    ScratchFolder scratch;
    const std::string file = scratch / "list.cache";
    LogCapture log;
    ASSERT_TRUE(scanfiles::replace(file, "Test list", [](const auto& line) {
        line("one");
        line("two");
    }));
    scanfiles::append(file, "three");
    // Mixes line ends: CR LF and a lone CR both end a line without leaving an empty one. "six"
    // with 50 more characters is 53 long, past the limit of 20, and "seven" counts though no line
    // end follows it.
    std::ofstream(file, std::ios::binary | std::ios::app) << "four\r\nfive\rsix" << std::string(50, 'x') << "\nseven";
    std::vector<std::string> got;
    ASSERT_TRUE(scanfiles::readLines(file, 100, 20, [&](const std::string& l) { got.push_back(l); }));
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three", "four", "five", "seven"}))
        << "a line past the length is passed over whole";
    got.clear();
    // The first number bounds the lines handed over: the file has more, but reading stops after
    // two.
    scanfiles::readLines(file, 2, 20, [&](const std::string& l) { got.push_back(l); });
    EXPECT_EQ(got.size(), 2u);
    EXPECT_FALSE(scanfiles::readLines(scratch / "none", 10, 10, [](const std::string&) {}));

    // A folder that cannot take the new file: said so, nothing made.
    const std::string lost = scratch / "no-folder/kept.cache";
    EXPECT_FALSE(scanfiles::replace(lost, "Test list", [](const auto& line) { line("new"); }));
    EXPECT_TRUE(log.contains("Test list " + lost + " not written"));
    EXPECT_FALSE(fs::exists(lost));
    // With an empty path the writer must not be called at all; a call would fail the test.
    EXPECT_FALSE(scanfiles::replace("", "Test list", [](const auto&) { ADD_FAILURE() << "nothing to write to"; }));

    // Empty parts, here from the double and the trailing colon, are dropped, while a space inside
    // a name stays.
    EXPECT_EQ(scanfiles::folderList("/a::/b c:"), (std::vector<std::string>{"/a", "/b c"}));
    EXPECT_TRUE(scanfiles::folderList("").empty());
}

TEST(PluginScannerTest, FailedProbesThrowTheirSummaryText)
{
    ProbeRunner::Limits limits;
    limits.timeout = std::chrono::milliseconds(20000);
    const ProbeRunner runner(NODLET_PROBE_PROGRAM, limits);
    const std::vector<std::string> lines = probeRecords(runner, "vst2", NODLET_TEST_VST);
    EXPECT_FALSE(lines.empty());
    try {
        probeRecords(runner, "vst2", NODLET_TEST_VST_CRASH);
        ADD_FAILURE() << "a crash is no answer";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 matches at the start only, so this is a prefix test that leaves
        // the signal number open.
        EXPECT_EQ(std::string(e.what()).rfind("crashed while probed (signal", 0), 0u) << e.what();
    }
    EXPECT_THROW(probeRecords(ProbeRunner(""), "vst2", NODLET_TEST_VST), std::runtime_error);
}

} // namespace
} // namespace tarvik::test
