/*
 * Builds small zip archives in a scratch folder and runs the skin check and installation on them,
 * then compares the folder's files with what is expected. The check yields the skin's name, from
 * which the caller makes the target path, and the installation fills that target. The later tests
 * cover the name rules and the domain choices, and the number and index parsing of the choice
 * preference, without any archive.
 */
#include "app/preferences/PrefField.h"
#include "app/preferences/SkinArchive.h"

#include "SkinZip.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

using Entries = test::ZipEntries;

class SkinArchiveTest : public ::testing::Test {
protected:
    // Both statics outlive the suite. When the tests are repeated in one process, this function
    // runs again, and the flag keeps a second archive handler from being added. wxFileSystem owns
    // the handler it is given, so nothing here deletes it.
    static void SetUpTestSuite()
    {
        // The toolkit's modules (the local file handler among them) start
        // with it; the application registers the archive handler.
        static wxInitializer toolkit;
        static bool registered = false;
        if (!registered)
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }

    std::string zip(const std::string& name, const Entries& entries)
    {
        const std::string path = scratch / name;
        test::writeZip(path, entries);
        return path;
    }

    // Maps each file's path relative to the folder to its content, sub-folders included. Folders
    // themselves leave no entry. With the error code a missing folder gives an empty map instead
    // of an exception.
    static std::map<std::string, std::string> filesIn(const std::string& folder)
    {
        std::map<std::string, std::string> found;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file())
                found[fs::relative(entry.path(), folder).string()] = test::readFile(entry.path().string());
        return found;
    }

    test::ScratchFolder scratch;
};

TEST_F(SkinArchiveTest, FindsAndInstallsFolderAndFlatSkins)
{
    struct Case {
        const char* archive;
        Entries entries;
        const char* name;
        std::map<std::string, std::string> files;
    };
    // A skin in a folder is named after the folder, a flat one after its archive: "Flat.zip" gives
    // "Flat". The flat case also has its file stored as "SKIN" and expects it installed as "skin".
    const Case cases[] = {
        {"Dark.zip",
         {{"Dark Theme/", ""}, {"Dark Theme/skin", "name=Dark"}, {"Dark Theme/bg.png", "png"}},
         "Dark Theme",
         {{"skin", "name=Dark"}, {"bg.png", "png"}}},
        {"Flat.zip", {{"SKIN", "name=Flat"}, {"knob.png", "k"}}, "Flat", {{"skin", "name=Flat"}, {"knob.png", "k"}}},
        // Files in sub-folders of the skin folder stay behind.
        {"Deep.zip",
         {{"Deep/skin", "s"}, {"Deep/images/knob.png", "k"}, {"Deep/a.png", "a"}},
         "Deep",
         {{"skin", "s"}, {"a.png", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string path = zip(c.archive, c.entries);
        std::string name;
        ASSERT_EQ(SkinArchive::check(path, name), SkinArchive::Status::Ok);
        EXPECT_EQ(name, c.name);
        // Only the parent is made here. The installation makes the skin's own folder but fails
        // when the parent is missing.
        fs::create_directories(scratch / "Skins");
        const std::string target = scratch / ("Skins/" + name);
        // The result is the number of files written, so the folder entry "Dark Theme/" does not
        // count: that case gives 2.
        EXPECT_EQ(SkinArchive::install(path, target), static_cast<int>(c.files.size()));
        EXPECT_EQ(filesIn(target), c.files);
    }
}

TEST_F(SkinArchiveTest, RefusesArchivesWithoutASkinFileOrWithUnsafeNames)
{
    struct Case {
        const char* archive;
        Entries entries;
        SkinArchive::Status status;
    };
    const Case cases[] = {
        {"Nested.zip", {{"Outer/Inner/skin", "s"}}, SkinArchive::Status::NoSkinFile},
        // A root skin file beside a folder: the folder is the skin, and it
        // has none.
        {"Extras.zip", {{"skin", "s"}, {"extras/readme", "r"}}, SkinArchive::Status::NoSkinFile},
        {"Empty.zip", {{"readme", "r"}}, SkinArchive::Status::NoSkinFile},
        {"Escape.zip", {{"../x/skin", "s"}, {"../x/evil.png", "e"}}, SkinArchive::Status::UnsafeName},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // The preset text shows that a refused archive leaves the caller's name as it was.
        std::string name = "unchanged";
        EXPECT_EQ(SkinArchive::check(zip(c.archive, c.entries), name), c.status);
        EXPECT_EQ(name, "unchanged");
    }
    // One error is expected over all four archives, so the capture spans the whole loop.
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(SkinArchiveTest, AnArchiveNamingAParentFolderWritesNothing)
{
    test::LogCapture log;
    const std::string path = zip("Escape.zip", {{"../x/skin", "s"}, {"../x/evil.png", "e"}});
    // The target exists, so a missing folder cannot be what stops the installation. check() is not
    // called first: install() has to refuse the names by itself, and it answers 0 here, not -1.
    fs::create_directories(scratch / "data/Skins/Safe");
    EXPECT_EQ(SkinArchive::install(path, scratch / "data/Skins/Safe"), 0);
    EXPECT_TRUE(filesIn(scratch.path()).count("Escape.zip"));
    // The whole scratch folder is listed, because "../x" would land beside the target and not in
    // it. The archive is the one file that may be there.
    EXPECT_EQ(filesIn(scratch.path()).size(), 1u);
}

TEST_F(SkinArchiveTest, InstallingAgainReplacesFilesOfTheSameNameAndKeepsTheOthers)
{
    const std::string target = scratch / "Skins/Dark";
    fs::create_directories(target);
    scratch.write("Skins/Dark/skin", "old");
    scratch.write("Skins/Dark/mine.png", "mine");
    // The answer is 1 although the folder then holds two files: files that were already there are
    // not counted.
    EXPECT_EQ(SkinArchive::install(zip("Dark.zip", {{"Dark/skin", "new"}}), target), 1);
    EXPECT_EQ(filesIn(target), (std::map<std::string, std::string>{{"skin", "new"}, {"mine.png", "mine"}}));
    // A target whose parent is missing cannot be made.
    EXPECT_EQ(SkinArchive::install(zip("Dark2.zip", {{"Dark/skin", "new"}}), scratch / "no/such/Dark"), -1);
}

TEST(SkinArchiveNames, UnsafeNamesAndDomainChoices)
{
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(SkinArchive::isSafeName(bad)) << bad;
    // Dots are refused only as the whole name "." or "..", so "..hidden" and "a.b" pass.
    for (const char* good : {"Dark Theme", "..hidden", "a.b"})
        EXPECT_TRUE(SkinArchive::isSafeName(good)) << good;

    using Folders = std::array<std::string, 3>;
    // The answers are indices into the three folders, not positions in the offered list, so a
    // choice must be mapped back through them.
    EXPECT_EQ(SkinArchive::domainChoices(Folders{"/u", "/l", "/n"}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SkinArchive::domainChoices(Folders{"/u", "/l", ""}), (std::vector<int>{0, 1}));
    // An unknown local folder is not offered; the network one keeps its index.
    EXPECT_EQ(SkinArchive::domainChoices(Folders{"/u", "", "/n"}), (std::vector<int>{0, 2}));
    EXPECT_EQ(SkinArchive::archiveBaseName("/tmp/x/Flat.zip"), "Flat");
}

TEST(PrefFieldValues, LeadingIntegerAndInitialIndex)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. No digits give 0, and a number too large for int ends at its maximum, 2147483647.
    const std::pair<const char*, int> numbers[] = {
        {"44100 Hz", 44100}, {"  512", 512}, {"-3x", -3}, {"Hz", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ChoicePrefField::leadingInt(text), value) << text;
    const std::vector<std::string> ports = {"0", "1", "2", "4", "8"};
    // Ports are compared as text: "4" is found at index 3, but "04" is not found. What is not
    // found falls back to index 0, even with an empty list, so the caller cannot index by it
    // unchecked.
    EXPECT_EQ(ChoicePrefField::initialIndexOf(ports, "4"), 3);
    EXPECT_EQ(ChoicePrefField::initialIndexOf(ports, "3"), 0);
    EXPECT_EQ(ChoicePrefField::initialIndexOf(ports, "04"), 0);
    EXPECT_EQ(ChoicePrefField::initialIndexOf({}, "4"), 0);
}

} // namespace
} // namespace tarvik
