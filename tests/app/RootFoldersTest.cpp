/*
 * Checks how the environment's folder variables are rewritten when the root variable names a
 * folder. Each case sets a former XDG_DATA_DIRS, makes the call and reads the variables back from
 * the process environment. Since that environment is shared by the whole process, scoped variables
 * surround every change.
 */
#include "app/NodletApp.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tarvik {
namespace {

TEST(RootFolders, SharedFolderGoesBeforeTheSystemDataFolders)
{
    test::ScratchFolder folder;
    const std::string root = folder.path();
    const std::string shared = root + "/shared";
    struct Case {
        std::optional<std::string> former;
        std::string expected;
    } cases[] = {
        {std::nullopt, shared + ":/usr/local/share:/usr/share"},
        {"", shared + ":/usr/local/share:/usr/share"},
        {"/opt/share:/usr/share", shared + ":/opt/share:/usr/share"},
        // Run twice (a second start under the same root): listed once.
        {shared + ":/usr/share", shared + ":/usr/share"},
    };
    // What the call sets is put back afterwards.
    const auto keep = [](const char* name) {
        // An unset variable gives null and is kept as nullopt, so it is told apart from one that
        // is set but empty.
        const char* value = std::getenv(name);
        return value ? std::make_unique<test::ScopedEnv>(name, value)
                     : std::make_unique<test::ScopedEnv>(name, std::nullopt);
    };
    const auto config = keep("XDG_CONFIG_HOME"), data = keep("XDG_DATA_HOME"),
               prefs = keep("NODLET_PREFERENCES_DIR");
    test::ScopedEnv rootVariable(NodletApp::kRootVariable, root);
    // Unset and empty must both end in the two standard system folders, whereas a former list is
    // kept in its order behind the shared folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.former.value_or("(unset)"));
        const auto dataDirs = c.former ? std::make_unique<test::ScopedEnv>("XDG_DATA_DIRS", *c.former)
                                       : std::make_unique<test::ScopedEnv>("XDG_DATA_DIRS", std::nullopt);
        NodletApp::pointFoldersAtRoot();
        EXPECT_EQ(std::getenv("XDG_DATA_DIRS"), c.expected);
        EXPECT_EQ(std::getenv("XDG_DATA_HOME"), root + "/data");
        EXPECT_TRUE(std::filesystem::is_directory(shared));
    }

    // A relative root changes nothing.
    test::ScopedEnv relative(NodletApp::kRootVariable, "relative/root");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", "/usr/share");
    NodletApp::pointFoldersAtRoot();
    // Both sides are C strings here, so EXPECT_EQ would compare addresses instead of text.
    EXPECT_STREQ(std::getenv("XDG_DATA_DIRS"), "/usr/share");
}

} // namespace
} // namespace tarvik
