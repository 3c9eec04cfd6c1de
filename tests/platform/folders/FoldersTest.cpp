/*
 * Checks the path, listing and folder helpers against a scratch folder with real files, links and
 * permission bits. Many helpers write into a text or set passed by the caller, so the tests fill
 * it beforehand to see whether a failure leaves it alone and whether results are added or replace
 * it. Folder lookups depend on environment variables, and the temp folder's path is remembered for
 * the whole process, so its tests forget it before and after they run.
 */
#include "platform/folders/Folders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;

// Uses lstat so that a link is judged itself and not its target. The mask keeps the permission,
// set-id and sticky bits, and the failure value mode_t(-1) has bits outside it, so it cannot equal
// a real mode.
mode_t modeOf(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

TEST(FileNames, LastComponentExtensionAndFolder)
{
    struct Case {
        std::string path;
        std::string extension;
        std::string name;
        std::string stem;
        std::string folder;
    };
    // "=" stands for "out text left as it was".
    const Case cases[] = {
        {"/a/Song.WAV", "wav", "Song.WAV", "Song", "/a"},
        {"/a/b/Song.wav", "wav", "Song.wav", "Song", "/a/b"},
        {"Song.wav", "wav", "Song.wav", "Song", "="},
        {"/a/b/", "", "b", "b", "/a"},
        {"/a/archive.tar.GZ", "gz", "archive.tar.GZ", "archive.tar", "/a"},
        {"/a/.hidden", "", ".hidden", ".hidden", "/a"},
        {"/a/README", "", "README", "README", "/a"},
        {"/Song.wav", "wav", "Song.wav", "Song", "/"},
        {"", "", "=", "=", "="},
        {"/a/caf\xE9.wav", "=", "=", "=", "="},
    };
    for (const auto& c : cases) {
        // The rules behind the table: the extension is lower-cased and starts at the last dot, a
        // leading dot does not start one, and a trailing slash is dropped first. With an empty
        // path the extension is still cleared while the other texts stay. The last row holds the
        // byte E9 alone, which is not valid UTF-8, and leaves all four untouched.
        std::string extension = "=", name = "=", stem = "=", folder = "=";
        wrap_FilenameExtension(c.path, extension);
        wrap_FilenameFilename(c.path, name, false);
        wrap_FilenameFilename(c.path, stem, true);
        wrap_FilenamePath(c.path, folder);
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(stem, c.stem) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}

TEST(FileLister, MatchesExtensionOrWholeNameAtAnyDepth)
{
    ScratchFolder root;
    // One of these four files matches "*.ngrp": the comparison minds upper and lower case, the
    // extension has to be the last one, and a file named just ".ngrp" has nothing before its
    // extension.
    root.write("groups/a/b/a.ngrp", "");
    root.write("groups/b.NGRP", "");
    root.write("groups/c.ngrp.bak", "");
    root.write("groups/.ngrp", "");
    root.write("skins/skin", "");
    root.write("skins/dark/skin", "");
    root.write("skins/dark/skin.txt", "");
    std::filesystem::create_directories(root / "plugins/Synth.vst/Contents");
    // The link points back at its own parent. A lister that followed it would report the same
    // files again under skins/loop, level after level.
    std::filesystem::create_directory_symlink(root / "skins", root / "skins/loop");

    // The entry from before the call must survive, as matches are added to the set.
    std::set<std::string> found = {"/already/there"};
    wrap_FileLister(root / "groups", "*.ngrp", found, false);
    EXPECT_EQ(found, (std::set<std::string>{"/already/there", root / "groups/a/b/a.ngrp"}));

    found.clear();
    wrap_FileLister(root / "skins", "skin", found, true);
    // The same folder with a trailing slash has to give identical texts; a doubled slash in the
    // results would show as extra entries in the set.
    wrap_FileLister(root / "skins/", "skin", found, true);
    EXPECT_EQ(found, (std::set<std::string>{root / "skins/dark/skin", root / "skins/skin"}));

    found.clear();
    // Folders can match as well as files: Synth.vst is a directory. The root is given as a file
    // URL here, which is accepted like a plain path.
    wrap_FileLister(PFileURLFromPath(root / "plugins"), "*.vst", found, false);
    EXPECT_EQ(found, (std::set<std::string>{root / "plugins/Synth.vst"}));

    found.clear();
    wrap_FileLister(root / "missing", "*.ngrp", found, false);
    EXPECT_TRUE(found.empty());
}

TEST(Folders, ExistsAndCreate)
{
    ScratchFolder root;
    root.write("file.txt", "x");
    EXPECT_TRUE(wrap_FileExists(root / "file.txt"));
    EXPECT_TRUE(wrap_FileExists(root.path()));
    EXPECT_TRUE(wrap_FileExists(PFileURLFromPath(root / "file.txt")));
    EXPECT_FALSE(wrap_FileExists(root / "none"));
    EXPECT_FALSE(wrap_FileExists(""));

    // The flag decides whether missing parents are made too. With false, just the last level may
    // be new.
    EXPECT_FALSE(wrap_CreateFolders(root / "x/y", false)) << "the parent is missing";
    // The URL carries the blank as %20 and the percent sign as %25, so the folder on disk proves
    // that the URL was decoded before use.
    EXPECT_TRUE(wrap_CreateFolders(PFileURLFromPath(root / "x y/z%"), true));
    EXPECT_TRUE(std::filesystem::is_directory(root / "x y/z%"));
    EXPECT_TRUE(wrap_CreateFolders(root / "single", false));
    EXPECT_FALSE(wrap_CreateFolders(root / "single", false)) << "it exists already";
    // A regular file stands where a parent folder is needed, so even the creation of parents
    // cannot succeed.
    EXPECT_FALSE(wrap_CreateFolders(root / "file.txt/sub", true));
}

TEST(Folders, FileUrls)
{
    // The percent sign itself has to be encoded. Left alone, the "%d" of the name would look like
    // the start of an escape on the way back.
    EXPECT_EQ(PFileURLFromPath("/a b/c%d"), "file:///a%20b/c%25d");
    EXPECT_EQ(PPathFromFileURL("file:///a%20b/c%25d"), "/a b/c%d");
    // An empty host and "localhost" both mean this machine. Another host or another scheme has no
    // local path and gives an empty text.
    EXPECT_EQ(PPathFromFileURL("file://localhost/x"), "/x");
    EXPECT_EQ(PPathFromFileURL("file://elsewhere/x"), "");
    EXPECT_EQ(PPathFromFileURL("http://host/x"), "");
}

TEST(Folders, FindFolderKindsAndDomains)
{
    ScratchFolder data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path());
    std::string out = "untouched";
    EXPECT_TRUE(wrap_FindFolder(kFolderApplicationData, kDomainUser, out));
    EXPECT_EQ(out, data.path());
    EXPECT_TRUE(wrap_FindFolder(kFolderApplicationData, 17, out)) << "unknown domains are the user's";
    EXPECT_EQ(out, data.path());
    EXPECT_TRUE(wrap_FindFolder(kFolderApplicationData, kDomainLocal, out));
    EXPECT_EQ(out, "/usr/local/share");

    // Reset so that the two refused lookups can be seen to leave the text alone: one has an
    // unsupported kind, the other an unsupported domain for a supported kind.
    out = "untouched";
    EXPECT_FALSE(wrap_FindFolder(2, kDomainUser, out));
    EXPECT_FALSE(wrap_FindFolder(kFolderLibrary, kDomainNetwork, out));
    EXPECT_EQ(out, "untouched");

    // A relative XDG_DATA_HOME counts as not set, so the answer falls back to .local/share under
    // HOME.
    ScopedEnv relative("XDG_DATA_HOME", "relative/path");
    ScopedEnv home("HOME", data.path());
    EXPECT_TRUE(wrap_FindFolder(kFolderApplicationData, kDomainUser, out));
    EXPECT_EQ(out, data / ".local/share");
}

// Gives each test its own data folder and a forgotten temp path. The order of the members matters:
// xdg and expected are built from data, so data has to be declared before them.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override { forgetNodletTempDir(); }
    void TearDown() override { forgetNodletTempDir(); }

    ScratchFolder data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path()};
    std::string expected = data / "Tarvik/Nodlet/Temp";
};

TEST_F(TempDir, IsMadePrivateOnDemandAndKept)
{
    EXPECT_EQ(getNodletTempDir(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // The lookup would now lead to another folder, so an unchanged answer shows that it came from
    // memory.
    ScopedEnv elsewhere("XDG_DATA_HOME", data / "other");
    std::string out;
    getNodletTempDir(out);
    EXPECT_EQ(out, expected) << "the first answer is kept";
}

TEST_F(TempDir, ExistingFolderIsTightened)
{
    std::filesystem::create_directories(expected);
    // Set separately because the process's umask may take bits away from a newly created folder.
    // The test needs it wide open to see it narrowed to 0700.
    chmod(expected.c_str(), 0777);
    EXPECT_EQ(getNodletTempDir(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // The start-up copies the parent's rights onto new folders; never onto this one.
    chmod((data / "Tarvik/Nodlet").c_str(), 0755);
    wrap_fixFilePermission(data / "Tarvik/Nodlet", "Temp");
    EXPECT_EQ(modeOf(expected), 0700u);
}

TEST_F(TempDir, LinkedFolderIsRefusedUntilRepaired)
{
    ScratchFolder planted;
    std::filesystem::create_directories(data / "Tarvik/Nodlet");
    // The link stands at the temp folder's place and leads outside the data folder, so following
    // it would put temporary files somewhere else.
    std::filesystem::create_directory_symlink(planted.path(), expected);
    EXPECT_EQ(getNodletTempDir(), "");
    // Removes the link itself, not the folder it leads to. The next call must try again instead of
    // repeating the earlier failure.
    std::filesystem::remove(expected);
    EXPECT_EQ(getNodletTempDir(), expected) << "an empty answer is not kept";
}

TEST(Folders, PrivateFolderRefusesFilesAndLinks)
{
    ScratchFolder root;
    root.write("file", "");
    EXPECT_FALSE(makePrivateFolder(root / "file"));
    std::filesystem::create_directory_symlink(root.path(), root / "link");
    EXPECT_FALSE(makePrivateFolder(root / "link"));
    // One level is made at most: "no" does not exist, so the call fails.
    EXPECT_FALSE(makePrivateFolder(root / "no/parent"));
    EXPECT_TRUE(makePrivateFolder(root / "mine"));
    EXPECT_EQ(modeOf(root / "mine"), 0700u);
}

TEST(Folders, FixFilePermissionCopiesTheFolderRights)
{
    ScratchFolder root;
    std::filesystem::create_directories(root / "parent/child");
    root.write("parent/file", "");
    // All three modes differ from the start, so equal modes at the end can only come from the
    // copy. The file receives the folder's execute bits as well, going from 0600 to 0750.
    chmod((root / "parent").c_str(), 0750);
    chmod((root / "parent/child").c_str(), 0700);
    chmod((root / "parent/file").c_str(), 0600);
    wrap_fixFilePermission(root / "parent", "child");
    wrap_fixFilePermission(root / "parent", "file");
    EXPECT_EQ(modeOf(root / "parent/child"), 0750u);
    EXPECT_EQ(modeOf(root / "parent/file"), 0750u);
}

} // namespace
} // namespace tarvik
