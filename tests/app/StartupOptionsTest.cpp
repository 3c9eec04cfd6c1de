/*
 * Checks how the sample rate, block size and slave mode are settled at startup from command line
 * numbers and a params file. The tests set the options as the command line would leave them, apply
 * a file on top and look at the result. In that file the first line decides slave mode, the second
 * is the rate and the third the block size. A further test varies the file's kind and its folder's
 * permissions, on which it depends whether the file is read at all.
 */
#include "app/StartupOptions.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

// The params file of the ReWire device decides slave mode and beats the
// command line's numbers; only positive supported values count.
TEST(StartupOptions, ParamsFileCases)
{
    struct Case {
        const char* name;
        const char* text;
        int64_t commandRate, commandBlock;
        bool slave;
        int64_t rate, block;
    };
    // A line that is there but unusable gives -1 and does not fall back to the command line: "0"
    // over 44100 ends as -1. Only a missing line keeps the earlier number. The first line must be
    // exactly "rewire", yet the numbers count without it too.
    const Case cases[] = {
        {"beats the command line", "rewire\n48000\n256\n", 44100, 128, true, 48000, 256},
        {"trailing blank is not rewire", "rewire \n48000\n256\n", -1, -1, false, 48000, 256},
        {"bad rate", "rewire\nx\n256\n", 44100, 128, true, -1, 256},
        {"text after the digits", "rewire\n48000 Hz\n  512\n", -1, -1, true, 48000, 512},
        {"one line keeps the command line", "rewire\n", 44100, 128, true, 44100, 128},
        {"two lines keep the block size", "master\n96000\n", 44100, 128, false, 96000, 128},
        {"zero", "rewire\n0\n0\n", 44100, 128, true, -1, -1},
        {"negative", "rewire\n-5\n-5\n", 44100, 128, true, -1, -1},
        {"huge", "rewire\n10000000000\n10000000000\n", 44100, 128, true, -1, -1},
        {"no line end", "rewire\n22050\n64", -1, -1, true, 22050, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        const std::string path = folder.write("nodlet.params", c.text);
        StartupOptions options;
        // The command line's numbers have to be in place before the file is applied, as the file
        // overrides them.
        options.sampleRate = c.commandRate;
        options.blockSize = c.commandBlock;
        int64_t modified = 0;
        ASSERT_EQ(options.applyParamsFile(path, modified), StartupOptions::ParamsFile::Read);
        EXPECT_EQ(options.slaveMode, c.slave);
        EXPECT_EQ(options.sampleRate, c.rate);
        EXPECT_EQ(options.blockSize, c.block);
        EXPECT_GT(modified, 0);
    }
}

TEST(StartupOptions, CommandLineNumbersCountOnlyWhenPositiveAndSupported)
{
    struct Case {
        int64_t value;
        int64_t expected;
    };
    // The limit itself is still accepted, and anything above it gives -1 instead of being cut down
    // to the limit.
    for (const Case& c : {Case{44100, 44100}, Case{1, 1}, Case{0, -1}, Case{-5, -1}, Case{10000000000, -1},
                          Case{StartupOptions::kMaxSampleRate, StartupOptions::kMaxSampleRate}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StartupOptions::startNumber(c.value, StartupOptions::kMaxSampleRate), c.expected);
    }
    EXPECT_EQ(StartupOptions::startNumber(int64_t(16384), StartupOptions::kMaxBlockSize), -1);
}

// Only a file of the user's, no link, in a folder nobody else may enter, can
// make the process a slave.
TEST(StartupOptions, ParamsFileOutsideThePrivateFolderIsRefused)
{
    test::ScratchFolder folder;
    const std::string text = "rewire\n48000\n256\n";
    struct Case {
        const char* name;
        std::string path;
        StartupOptions::ParamsFile expected;
    };
    const std::string privateDir = folder / "private";
    const std::string openDir = folder / "open";
    mkdir(privateDir.c_str(), 0700);
    mkdir(openDir.c_str(), 0777);
    // mkdir() takes the umask's bits off the mode, so only chmod() makes sure that others may
    // enter.
    chmod(openDir.c_str(), 0777);
    folder.write("private/nodlet.params", text);
    folder.write("open/nodlet.params", text);
    folder.write("private/elsewhere", text);
    // The link points to a regular file with valid text in the private folder, so being a link is
    // the only ground for refusing it.
    symlink((privateDir + "/elsewhere").c_str(), (privateDir + "/linked.params").c_str());
    mkdir((privateDir + "/folder.params").c_str(), 0700);
    const Case cases[] = {
        {"private folder", privateDir + "/nodlet.params", StartupOptions::ParamsFile::Read},
        {"folder others may enter", openDir + "/nodlet.params", StartupOptions::ParamsFile::Refused},
        {"symbolic link", privateDir + "/linked.params", StartupOptions::ParamsFile::Refused},
        {"not a file", privateDir + "/folder.params", StartupOptions::ParamsFile::Refused},
        {"missing", privateDir + "/none.params", StartupOptions::ParamsFile::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupOptions options;
        int64_t modified = 0;
        EXPECT_EQ(options.applyParamsFile(c.path, modified), c.expected);
        // Every file here begins with "rewire", so slave mode would show that a refused file had
        // been used after all.
        EXPECT_EQ(options.slaveMode, c.expected == StartupOptions::ParamsFile::Read);
    }
}

} // namespace
} // namespace tarvik
