/*
 * Checks on real files in a scratch folder where a bundle's resources and its library are looked
 * up, and what a failed load leaves for the caller to read. The main folder is state shared by the
 * whole process, so the test that moves it sets it back to the executable's folder at its end.
 */
#include "platform/bundle/PBundle.h"
#include "platform/bundle/PBundleCode.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(PBundleCode, MainResourcesAreLookedUpInOrder)
{
    test::ScratchFolder folder;
    PBundle::setMainFolder(folder.path());
    EXPECT_EQ(PBundleCode::mainResource("X.bundle"), "");
    // The files of earlier steps stay in place while a new one is added, so a changed answer
    // proves precedence and not mere presence.
    folder.write("X.bundle", "beside");
    EXPECT_EQ(PBundleCode::mainResource("X.bundle"), folder / "X.bundle");
    folder.write("Resources/X.bundle", "resources");
    EXPECT_EQ(PBundleCode::mainResource("X.bundle"), folder / "Resources/X.bundle");
    folder.write("Contents/Resources/X.bundle", "contents");
    EXPECT_EQ(PBundleCode::mainResource("X.bundle"), folder / "Contents/Resources/X.bundle");
    EXPECT_EQ(PBundleCode::mainResource(""), "");
    PBundle::setMainFolder(PBundle::executableFolder());
}

TEST(PBundleCode, CodeOfABundleFolderOrAFile)
{
    test::ScratchFolder folder;
    folder.write("Empty.bundle/Contents/Info.plist", "");
    PBundleCode missing(folder / "Empty.bundle");
    EXPECT_FALSE(missing.isLoaded());
    // The folder holds no library, yet the path that was tried is still reported, its file name
    // taken from the bundle's name without ".bundle".
    EXPECT_EQ(missing.libraryPath(),
              folder / (std::string("Empty.bundle/Contents/") + PBundleCode::architecture() + "/Empty.so"));
    EXPECT_FALSE(missing.error().empty());
    EXPECT_EQ(missing.function("anything"), nullptr);

    folder.write("Flat.bundle/Flat.so", "not a library");
    PBundleCode flat(folder / "Flat.bundle");
    EXPECT_EQ(flat.libraryPath(), folder / "Flat.bundle/Flat.so");
    EXPECT_FALSE(flat.isLoaded());

    // A plain shared object by name, as the system's libraries are found.
    PBundleCode system("libc.so.6");
    ASSERT_TRUE(system.isLoaded()) << system.error();
    EXPECT_NE(system.function("strlen"), nullptr);
    EXPECT_EQ(system.function("no_such_function_here"), nullptr);
}

} // namespace
} // namespace tarvik
