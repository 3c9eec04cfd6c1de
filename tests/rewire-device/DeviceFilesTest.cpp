/*
 * Exercises the files and settings through which the device library and the Nodlet program meet:
 * the parameter file, the pid file, the integer settings and the launch itself. The fixture gives
 * each test its own settings and temporary folder, so leftovers of one test can't reach another.
 * Files are written by the library and read back raw, or planted raw and read by the library. The
 * launch test builds up its conditions step by step, and its order matters.
 */
#include "platform/preferences/Settings.h"
#include "rewire-device/DeviceFiles.h"
#include "rewire-device/DeviceTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::test {
namespace {

std::string contents(const std::string& path)
{
    // A file that can't be opened also yields an empty string, so an empty result alone doesn't
    // prove that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DeviceFilesTest : public ::testing::Test {
protected:
    std::string params() const { return folder.temp() + "/nodlet.params"; }
    DeviceTestFolder folder;
};

TEST_F(DeviceFilesTest, ParamsAndPidFilesHaveTheirExactFormats)
{
    writeParamsFile(44100, 512, 1);
    EXPECT_EQ(contents(params()), "rewire\n44100\n512\n");
    // 7 bytes for "rewire", 6 for the rate and 4 for the block size, newlines included, with no
    // closing zero.
    EXPECT_EQ(std::filesystem::file_size(params()), 17u);
    struct stat st;
    ASSERT_EQ(::stat(folder.temp().c_str(), &st), 0);
    // The folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    writeZePid();
    const std::string pid = contents(folder.temp() + "/nodlet.pid");
    // The file has a fixed size of 1000 bytes. The number ends at the first zero byte, which is
    // why the next check goes through c_str().
    ASSERT_EQ(pid.size(), 1000u);
    EXPECT_EQ(std::string(pid.c_str()), std::to_string(::getpid()));

    // With 2 as the last argument the file is created but left empty; paramFileExists below tells
    // this apart from a missing file.
    writeParamsFile(44100, 512, 2);
    EXPECT_EQ(contents(params()), "");
    int64_t seconds = 0;
    EXPECT_TRUE(paramFileExists(seconds));
    EXPECT_GT(seconds, 0);
    EXPECT_TRUE(deleteParamsFile());
    EXPECT_FALSE(deleteParamsFile());
    EXPECT_FALSE(paramFileExists(seconds));
}

TEST_F(DeviceFilesTest, ReadingTakesEachLineOnItsOwn)
{
    struct Case {
        const char* text;
        // The values 7 and 8 are what the variables hold before the call. A line that is absent
        // leaves them alone, while a line that is no number gives -1, and neither stops the other
        // lines from being read.
        int32_t kind, rate, block;
    } cases[] = {
        {"rewire\n44100\n512\n", 1, 44100, 512},
        {"rewire\n", 1, 7, 8},
        {"rewire\nabc\n256\n", 1, -1, 256},
        {"other\n48000\nx\n", 0, 48000, -1},
        {"", 0, 7, 8},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the library reads it.
        std::ofstream(params(), std::ios::binary | std::ios::trunc) << c.text;
        int32_t rate = 7, block = 8, kind = 0;
        // Even an empty file counts as read; the call answers false once the file is gone.
        EXPECT_TRUE(readParamsFile(rate, block, kind)) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(rate, c.rate) << c.text;
        EXPECT_EQ(block, c.block) << c.text;
    }
    ::unlink(params().c_str());
    int32_t rate = 7, block = 8, kind = 0;
    EXPECT_FALSE(readParamsFile(rate, block, kind));
}

TEST_F(DeviceFilesTest, APlantedLinkIsReplacedNotWrittenThrough)
{
    const std::string victim = folder.scratch.write("victim", "keep");
    ASSERT_EQ(::symlink(victim.c_str(), params().c_str()), 0);
    writeParamsFile(48000, 256, 1);
    // Reading params() alone would prove nothing, since a surviving link would show the new text
    // too. The untouched victim shows that the link was replaced.
    EXPECT_EQ(contents(victim), "keep");
    EXPECT_EQ(contents(params()), "rewire\n48000\n256\n");
}

TEST_F(DeviceFilesTest, SettingsReadAsMissingAtMinusOne)
{
    EXPECT_EQ(getKeyLong("ReWireDevice.ReWireChannels"), -1);
    writeConfigIntValue(setting::ApplicationId, "ReWireDevice.ReWireChannels", 8);
    EXPECT_EQ(getKeyLong("ReWireDevice.ReWireChannels"), 8);
    writeConfigIntValue(setting::ApplicationId, "ReWireDevice.ReWireChannels", -1);
    // A stored -1 and a missing key look the same to the reader, so -1 can't serve as a real
    // setting.
    EXPECT_EQ(getKeyLong("ReWireDevice.ReWireChannels"), -1);
}

TEST_F(DeviceFilesTest, ALaunchThatCannotStartIsReportedAsFailedAndARunningOneIsNotStartedAgain)
{
    EXPECT_FALSE(launchNodlet());  // no base folder
    const std::string base = folder / "base";
    std::filesystem::create_directories(base);
    writeConfigStringValue(setting::ApplicationId, "Application.baseDir", base);
    EXPECT_FALSE(launchNodlet());  // no program
    folder.scratch.write("base/Nodlet64", "not a program\n");
    EXPECT_FALSE(launchNodlet());  // not executable
    ::chmod((base + "/Nodlet64").c_str(), 0755);
    // The file now has the execute bit but is neither a binary nor a script with an interpreter
    // line, so the failure arises when it is run and still has to reach the caller.
    EXPECT_FALSE(launchNodlet());  // cannot be run
    // The exec makes sleep take over the shell's process, so the kill below hits the sleeping
    // process itself and leaves no child behind.
    folder.scratch.write("base/Nodlet64", "#!/bin/sh\nexec sleep 5\n");
    ASSERT_TRUE(launchNodlet());
    const pid_t pid = launchedNodletPid();
    ASSERT_GT(pid, 0);
    // While it runs, a launch starts no second one.
    EXPECT_TRUE(launchNodlet());
    EXPECT_EQ(launchedNodletPid(), pid);
    ::kill(pid, SIGKILL);
    // The kill takes effect some time later, so the pid is polled for up to about a second (200
    // times 5 ms) until it reads 0.
    for (int i = 0; i < 200 && launchedNodletPid() != 0; ++i)
        ::usleep(5000);
    EXPECT_EQ(launchedNodletPid(), 0);
}

} // namespace
} // namespace tarvik::test
