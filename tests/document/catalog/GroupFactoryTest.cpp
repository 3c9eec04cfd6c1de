/*
 * Tests the library of group files that GroupFactory offers, with its folders redirected into a
 * ScratchFolder. The library keeps two caches, an index of paths, sizes and times and a catalogue
 * of entries, and compares the index with the files to decide what must be read again. The fixture
 * replaces the shared factory instance around a test, and restart() imitates a new program start.
 * Whether group files were read is seen from the log message that
 * CatalogSerializer::buildFromFiles writes. The last test adds GroupDownload, which fetches a file
 * from a local server and hands it to the library.
 */
#include "document/DocumentTestSupport.h"
#include "document/catalog/GroupDownload.h"
#include "document/catalog/GroupFactory.h"
#include "support/LoopbackHttpServer.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"
#include "platform/folders/Folders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace tarvik {
namespace {

using test::ScratchFolder;

// A minimal group file; the given attributes are pasted into the NodletGroup tag, so values need
// their own quotes and XML escapes.
std::string groupFile(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n<NodletGroup id=\"UID_901\" " + attributes +
           "/>\n</BoardLayout>\n";
}

// Sets up the shared factory on a private folder tree. The factory itself is created at the first
// instance() call, so a test can put its files in place beforehand and have them seen as present
// at the first start.
class GroupLibrary : public ::testing::Test {
protected:
    GroupLibrary()
    {
        // An instance left by another test would keep its old folders, so it is removed before the
        // new folders are set. The folder member is already constructed when this body runs,
        // although it is declared last.
        GroupFactory::destroy();
        GroupFactory::setFolders({"", {folder / "app", ""}});
    }
    ~GroupLibrary() override
    {
        // Runs before the scratch folder member is destroyed, so the factory is gone before its
        // files are. The standard folders are restored for tests that follow.
        GroupFactory::destroy();
        GroupFactory::useStandardFolders();
    }
    // Writes a group file below app/groups, where the library looks. The name may include a
    // subfolder, and the returned path is the one expected in the index and in catalogue URLs.
    std::string group(const std::string& name, const std::string& attributes = "")
    {
        return folder.write("app/groups/" + name, groupFile(attributes));
    }
    std::vector<FactoryEntry> offered()
    {
        std::vector<FactoryEntry> out;
        GroupFactory::instance()->list(out);
        return out;
    }
    // Drops the instance and makes a new one, which has to rely on the cache files and the group
    // files on disk.
    static void restart()
    {
        GroupFactory::destroy();
        GroupFactory::instance();
    }
    // Sets a fixed modification time in whole seconds, so that a change can be made visible
    // without waiting for the clock to move on.
    static void setMtime(const std::string& path, time_t when)
    {
        struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    ScratchFolder folder;
};

TEST_F(GroupLibrary, FirstStartIndexesEveryFileAndLaterStartsReadOnlyChanges)
{
    const std::string echo = group("My Echo.ngrp");
    const std::string verb = group("sub/Verb.ngrp", "displayName=\"Big Verb\" type=\"com.x.Verb\" displayPath=\"Delays\\tEcho\"");
    const std::string junk = folder.write("app/groups/junk.ngrp", "not a group");
    setMtime(echo, 1000000000);

    GroupFactory* library = GroupFactory::instance();
    // Builds the index line expected for a file from its state at the moment of the call, as path,
    // size and modification time. After a setMtime() the same call therefore gives a different
    // line.
    auto line = [](const std::string& path) {
        struct stat info;
        ::stat(path.c_str(), &info);
        return path + "," + std::to_string(info.st_size) + "," + std::to_string(info.st_mtime) + "\n";
    };
    // Lines are sorted by path in byte order, where the capital M of My Echo comes before the j of
    // junk. The junk file is indexed although it is no group; otherwise it would look new, and be
    // read again, at the next start.
    EXPECT_EQ(test::readFile(library->getIndexPath()), line(echo) + line(junk) + line(verb));
    // Makes sure that the fixed time really took effect, so that the later change to 1000000500 is
    // a true difference.
    EXPECT_NE(line(echo).find(",1000000000\n"), std::string::npos);
    ASSERT_TRUE(wrap_FileExists(library->getCatalogPath()));
    const std::vector<FactoryEntry> first = offered();
    auto typesOf = [](const std::vector<FactoryEntry>& entries) {
        std::vector<std::string> types;
        for (const FactoryEntry& e : entries)
            types.push_back(e.getTypeId() + "|" + e.getPalettePath());
        return types;
    };
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].getTypeId(), "com.tarvik.groups.My Echo");
    // Without a displayPath the group is offered under "Groups" by its name. In the other file the
    // path holds a backslash and the letter t, which must become a real tab in the palette path.
    EXPECT_EQ(first[0].getPalettePath(), "Groups\tMy Echo");
    EXPECT_EQ(first[0].getFlag(), FactoryEntry::kGroupFile);
    EXPECT_EQ(first[1].getTypeId(), "com.x.Verb");
    EXPECT_EQ(first[1].getPalettePath(), "Delays\tEcho");
    EXPECT_EQ(first[1].getDisplayName(), "Big Verb");

    {
        // The capture has to exist before the restart, because the files are compared during
        // creation of the instance. No start message means that the entries came from the cached
        // catalogue, and they must equal those of the first start.
        test::LogCapture log;
        restart();
        const auto infos = log.infos();
        EXPECT_EQ(std::count(infos.begin(), infos.end(), "CatalogSerializer::buildFromFiles start"), 0);
        EXPECT_EQ(typesOf(offered()), typesOf(first));
    }

    // Touched, deleted and new files.
    setMtime(echo, 1000000500);
    std::filesystem::remove(verb);
    const std::string added = group("Added.ngrp", "type=\"com.x.Added\"");
    // One rescan on the living instance has to handle three cases: the touched file is read again,
    // the deleted one leaves both caches, and the new one is added.
    GroupFactory::instance()->rescan();
    std::vector<std::string> types;
    for (const FactoryEntry& e : offered())
        types.push_back(e.getTypeId());
    EXPECT_EQ(types, (std::vector<std::string>{"com.tarvik.groups.My Echo", "com.x.Added"}));
    const std::string after = test::readFile(GroupFactory::instance()->getIndexPath());
    EXPECT_NE(after.find(line(echo)), std::string::npos);
    EXPECT_NE(line(echo).find(",1000000500\n"), std::string::npos);
    EXPECT_EQ(after.find(verb), std::string::npos);
    EXPECT_NE(after.find(added + ","), std::string::npos);
    EXPECT_EQ(GroupFactory::instance()->getCatalog().size(), 2u);
}

// The line written here has a path and one number, where a complete one has two numbers. The file
// is then read again, and the entry already in the catalogue must be replaced and not doubled, so
// one group is offered.
TEST_F(GroupLibrary, IndexLinesWithTooFewFieldsCountAsNewFiles)
{
    const std::string echo = group("Echo.ngrp");
    GroupFactory::instance();
    // The instance is removed before the index is overwritten, so that the next instance() call
    // reads the changed file.
    GroupFactory::destroy();
    const std::string indexPath = folder / "app/groupsfilelist.cache";
    std::ofstream(indexPath, std::ios::trunc) << echo << ",12\n";
    test::LogCapture log;
    GroupFactory::instance();
    const auto infos = log.infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "CatalogSerializer::buildFromFiles start"), infos.end());
    EXPECT_EQ(offered().size(), 1u);
}

// The index splits a line at its last two commas: a file name with commas
// is found there on the next start, which then reads no group file again.
TEST_F(GroupLibrary, FileNamesWithCommasAreFoundInTheIndex)
{
    group("Bass, Lead.ngrp", "type=\"com.x.BassLead\"");
    // The index line for this file has four commas. Splitting at the first ones would give the
    // path "a", which does not exist, and the file would count as new at each start.
    group("a,b,c.ngrp", "type=\"com.x.Abc\"");
    GroupFactory::instance();
    test::LogCapture log;
    restart();
    const auto infos = log.infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "CatalogSerializer::buildFromFiles start"), 0);
    std::vector<std::string> types;
    for (const FactoryEntry& e : offered())
        types.push_back(e.getTypeId());
    // Sorted because the order of the entries is not what is tested here.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"com.x.Abc", "com.x.BassLead"}));
}

TEST_F(GroupLibrary, InstancesAreNamedAfterTheLoadedNameWithACount)
{
    group("Echo.ngrp", "displayName=\"Echo\"");
    test::DocumentContext c;
    GroupFactory* library = GroupFactory::instance();
    for (int n = 0; n < 3; ++n) {
        // The caller owns what create() returns, and the group is released at the end of each
        // round. The count still goes on from 0 to 2, so it counts creations and not living
        // instances.
        std::unique_ptr<Nodlet> made(library->create(&c.context, "com.tarvik.groups.Echo"));
        ASSERT_NE(made, nullptr);
        auto* made_group = dynamic_cast<NodletGroup*>(made.get());
        ASSERT_NE(made_group, nullptr);
        EXPECT_EQ(made_group->getTypeId(), "com.tarvik.groups.Echo");
        EXPECT_EQ(made_group->getInstanceName(), "Echo");
        ASSERT_FALSE(c.context.events.empty());
        // The numbered name is carried by the event sent to the context, while the instance itself
        // keeps the plain name Echo.
        EXPECT_EQ(std::string(c.context.events.back().longText()), "Echo_" + std::to_string(n));
    }
    EXPECT_EQ(library->create(&c.context, "com.tarvik.groups.Unknown"), nullptr);
}

TEST_F(GroupLibrary, AStopBetweenTheTwoCacheWritesLeavesAConsistentLibrary)
{
    group("Echo.ngrp");
    GroupFactory* library = GroupFactory::instance();
    // Kept so that it can be put back later: addGroupFile() writes both caches, and restoring the
    // old index gives the state in which the catalogue knows Added.ngrp and the index does not.
    const std::string oldIndex = test::readFile(library->getIndexPath());
    // The new catalogue was written, the process stopped before the index.
    const std::string added = group("Added.ngrp");
    CatalogEntry entry;
    library->addGroupFile(added, entry);
    EXPECT_EQ(entry.type, "com.tarvik.groups.Added");
    GroupFactory::destroy();
    std::ofstream(folder / "app/groupsfilelist.cache", std::ios::trunc) << oldIndex;

    test::LogCapture log;
    library = GroupFactory::instance();
    std::vector<std::string> urls;
    for (const CatalogEntry& e : library->getCatalog())
        urls.push_back(e.url);
    std::sort(urls.begin(), urls.end());
    // To the index the file looks new, so it is read again although the catalogue already has it.
    // Comparing the full list shows that it does not end up there twice.
    EXPECT_EQ(urls, (std::vector<std::string>{added, folder / "app/groups/Echo.ngrp"}));
    EXPECT_EQ(offered().size(), 2u);
    const std::string index = test::readFile(library->getIndexPath());
    EXPECT_NE(index.find(added + ","), std::string::npos);

    // Removing writes both caches too.
    std::string error;
    // A path that the library does not hold is refused, with a message that names the file.
    EXPECT_FALSE(library->deleteGroupFile(folder / "app/other.ngrp", error));
    EXPECT_EQ(error, "Unable to delete file: " + folder / "app/other.ngrp");
    ASSERT_TRUE(library->deleteGroupFile(added, error));
    EXPECT_FALSE(wrap_FileExists(added));
    // A fresh start shows that the removal reached the cache files and not just the lists in
    // memory.
    restart();
    EXPECT_EQ(offered().size(), 1u);
    EXPECT_EQ(test::readFile(GroupFactory::instance()->getIndexPath()).find(added), std::string::npos);
}

TEST_F(GroupLibrary, DownloadedGroupsReplaceTheInstalledOneOnlyWhenWhole)
{
    test::LoopbackHttpServer server;
    const std::string installed = group("Echo.ngrp", "type=\"com.x.Echo\" version=\"1.0\"");
    server.replies["/cat/sub/Echo.ngrp"] = {200, groupFile("type=\"com.x.Echo\" version=\"1.1\""), "", 0, false};
    // Under cut/ the server sends no more than the first characters of a group file, which must
    // not replace the installed one.
    server.replies["/cat/cut/Echo.ngrp"] = {200, "<Board", "", 4000, false};
    GroupFactory* library = GroupFactory::instance();
    HttpTransfer::Options options;
    options.proxy = "none";
    options.totalTimeoutSeconds = 5;

    CatalogEntry remote("Echo", "com.x.Echo", "", "", "", "cut/Echo.ngrp", "", 1, 1, 0, 9);
    // The address is the base plus the entry's URL, but the target leaves out the cut folder: it
    // is the Echo.ngrp already installed in the library.
    GroupDownload failing(remote, server.url("/cat/"), library->getDownloadFolder());
    ASSERT_TRUE(failing.valid()) << failing.error();
    EXPECT_EQ(failing.address(), server.url("/cat/cut/Echo.ngrp"));
    EXPECT_EQ(failing.target(), installed);
    EXPECT_TRUE(failing.targetExists());
    ASSERT_TRUE(failing.start(nullptr, options));
    failing.wait();
    CatalogEntry got;
    // install() comes after wait(), as it needs the finished transfer. It must refuse this one,
    // explain why, and leave the installed file as it was, byte for byte.
    EXPECT_FALSE(failing.install(*library, got));
    EXPECT_EQ(failing.error().rfind("Unable to download group\n", 0), 0u);
    EXPECT_EQ(test::readFile(installed), groupFile("type=\"com.x.Echo\" version=\"1.0\""));

    remote.url = "sub/Echo.ngrp";
    GroupDownload upgrade(remote, server.url("/cat/"), library->getDownloadFolder());
    ASSERT_TRUE(upgrade.start(nullptr, options));
    upgrade.wait();
    ASSERT_TRUE(upgrade.install(*library, got)) << upgrade.error();
    EXPECT_EQ(got.versionMinor, 1u);
    // The upgrade has the same type and target as the installed group, so the catalogue still
    // holds one entry, now with version 1.1.
    ASSERT_EQ(library->getCatalog().size(), 1u);
    EXPECT_EQ(library->getCatalog()[0].versionMinor, 1u);

    // URLs that step up through "..", at the start or further in, and one that ends in a slash and
    // so names no file, make the download invalid from construction on. Calling start() on it
    // answers false.
    for (const char* url : {"../Echo.ngrp", "a/../../x.ngrp", "dir/", "noslash"}) {
        remote.url = url;
        GroupDownload bad(remote, std::string(url) == "noslash" ? "" : server.url("/cat/"),
                          library->getDownloadFolder());
        EXPECT_FALSE(bad.valid()) << url;
        EXPECT_FALSE(bad.start(nullptr, options));
    }
}

} // namespace
} // namespace tarvik
