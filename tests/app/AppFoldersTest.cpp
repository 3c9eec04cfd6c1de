/*
 * Points XDG_DATA_HOME and XDG_DATA_DIRS into a scratch folder, lets the application make its
 * folder tree there, and checks the outcome on the real file system. The fixture sets up two empty
 * base folders, "user" and "local", and the paths come back in an array of three slots indexed by
 * domain. Domain 0 follows the first variable and domain 1 the second. The device link test uses
 * the same tree, but its cases share one link and build on each other.
 */
#include "app/AppFolders.h"

#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only variables that are set get recorded, copied into strings because the setenv calls
        // below may overwrite what getenv points to.
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
        mkdir((folder / "user").c_str(), 0700);
        mkdir((folder / "local").c_str(), 0755);
        setenv("XDG_DATA_HOME", (folder / "user").c_str(), 1);
        // The slash binds before the plus, so with a root of /tmp/s the list reads
        // "/tmp/s/missing:/tmp/s/local". The first entry does not exist, so domain 1 has to pass
        // over it and settle on the second.
        setenv("XDG_DATA_DIRS", (folder / "missing:" + folder / "local").c_str(), 1);
    }
    void TearDown() override
    {
        // Unsetting first matters for a variable that was absent before the test: it has no entry
        // in the saved list and so ends absent again.
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
    test::ScratchFolder folder;
};

TEST_F(AppFoldersTest, FirstStartMakesTheTreeWithTempInTheUserDomainOnly)
{
    std::array<std::string, 3> appFolders;
    // Slots run from 0 to 2, so 3 and -1 must be turned away before they are used as an index.
    for (int domain : {0, 1, 2, 3, -1})
        AppFolders::createUserFolders(domain, appFolders);
    EXPECT_EQ(appFolders[0], folder / "user/Tarvik/Nodlet");
    EXPECT_EQ(appFolders[1], folder / "local/Tarvik/Nodlet");
    EXPECT_EQ(appFolders[2], "");
    for (const char* sub : {"Skins", "groups", "presets/default", "Temp"})
        EXPECT_TRUE(fs::is_directory(appFolders[0] + "/" + sub)) << sub;
    for (const char* sub : {"Skins", "groups", "presets/default"})
        EXPECT_TRUE(fs::is_directory(appFolders[1] + "/" + sub)) << sub;
    EXPECT_FALSE(fs::exists(appFolders[1] + "/Temp"));
}

TEST_F(AppFoldersTest, AFreshAccountGetsItsUserDataFolder)
{
    // Neither "fresh" nor anything below it exists, so the whole chain of parents has to be made,
    // not just the last two folders.
    setenv("XDG_DATA_HOME", (folder / "fresh/.local/share").c_str(), 1);
    std::array<std::string, 3> appFolders;
    AppFolders::createUserFolders(0, appFolders);
    EXPECT_EQ(appFolders[0], folder / "fresh/.local/share/Tarvik/Nodlet");
    EXPECT_TRUE(fs::is_directory(appFolders[0] + "/Temp"));
}

TEST_F(AppFoldersTest, AnExistingPresetsFolderGetsNoDefault)
{
    // The default goes only into a presets folder made by the same call. Skins still appears,
    // which shows that the call carries on past a folder it finds.
    fs::create_directories(folder / "user/Tarvik/Nodlet/presets");
    std::array<std::string, 3> appFolders;
    AppFolders::createUserFolders(0, appFolders);
    EXPECT_TRUE(fs::is_directory(appFolders[0] + "/Skins"));
    EXPECT_FALSE(fs::exists(appFolders[0] + "/presets/default"));
}

TEST_F(AppFoldersTest, ReWireDeviceLinkIsMadeReplacedOrLeftAlone)
{
    const std::string resources = folder / "resources";
    const std::string bundle = resources + "/ReWireUB/" + AppFolders::kDeviceBundle;
    fs::create_directories(bundle);
    fs::create_directories(folder / "old");
    const std::string link = folder / "user/Propellerhead Software/ReWire/" + AppFolders::kDeviceBundle;

    struct Case {
        const char* name;
        std::function<void()> before;
        bool linkToBundle;
        bool adds;
        bool notAlias;
    };
    // The order counts, as each case starts from the link the one before it left: made, kept,
    // swapped for one to "old", then replaced by a real folder.
    const Case cases[] = {
        {"nothing there", [] {}, true, true, false},
        {"current link stays", [] {}, true, false, false},
        {"link to another copy", [&] { fs::remove(link); fs::create_directory_symlink(folder / "old", link); }, true,
         true, false},
        {"real folder stays", [&] { fs::remove(link); fs::create_directory(link); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        test::LogCapture log;
        AppFolders::installReWireDevice(0, resources);
        EXPECT_EQ(fs::is_symlink(link), c.linkToBundle);
        if (c.linkToBundle) {
            // Resolving both sides compares where the link leads, not how its target is spelled.
            EXPECT_EQ(fs::canonical(link), fs::canonical(bundle));
        }
        EXPECT_EQ(log.has("ReWire device files not found in Application Support, adding them 0"), c.adds);
        EXPECT_EQ(log.has("is not an alias?!"), c.notAlias);
    }
    test::LogCapture log;
    AppFolders::installReWireDevice(2, resources);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace tarvik
