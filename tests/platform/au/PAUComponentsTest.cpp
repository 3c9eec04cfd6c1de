/*
 * Checks how plug-in component bundles are read from folders, how they are looked up by
 * description, and which folders are searched. Small bundles are written into a scratch folder and
 * read once directly and once through the shared instance. Both tests change something that
 * outlasts them, the folders of that instance or an environment variable, and put it back at the
 * end.
 */
#include "platform/au/PAUComponents.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarvik {
namespace {

using namespace au;

// The components text goes into the property list as it is, so a caller can also write a broken
// one.
void writeBundle(const std::string& folder, const std::string& name, const std::string& components)
{
    const std::string contents = folder + "/" + name + ".component/Contents";
    std::filesystem::create_directories(contents + "/x86_64-linux");
    // An empty file is enough, since listing a bundle takes its details from Info.plist.
    std::ofstream(contents + "/x86_64-linux/" + name + ".so") << "";
    std::ofstream(contents + "/Info.plist") << "<plist><dict><key>AudioComponents</key><array>" << components
                                            << "</array></dict></plist>";
}

// The version is a complete key and value, or empty to leave the key out altogether.
std::string component(const std::string& type, const std::string& sub, const std::string& version)
{
    return "<dict><key>type</key><string>" + type + "</string><key>subtype</key><string>" + sub +
           "</string><key>manufacturer</key><string>Mkr1</string><key>name</key><string>Maker: " + sub +
           "</string>" + version + "<key>factoryFunction</key><string>make</string></dict>";
}

TEST(PAUComponents, BundlesListTheirComponentsAndBadOnesAreSkipped)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    const std::string v = "<key>version</key><integer>3</integer>";
    writeBundle(folder.path(), "Good", component("aufx", "gain", v) + component("aumu", "synt", ""));
    // Only "neg!" survives here: "toolong" is no four-character code, and the string is no
    // dictionary. With two from Good and none from Broken, whose dictionary is never closed, that
    // makes three.
    writeBundle(folder.path(), "Odd", component("aufx", "toolong", v) + "<string>not a dict</string>" +
                                          component("aufx", "neg!", "<key>version</key><integer>-1</integer>"));
    writeBundle(folder.path(), "Broken", "<dict><key>type</key>");
    std::filesystem::create_directories(folder.path() + "/NotABundle.txt");

    std::vector<PAUComponent> found;
    PAUComponents::readFolder(folder.path(), found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].desc.type, fourCC("aufx"));
    EXPECT_EQ(found[0].desc.subType, fourCC("gain"));
    EXPECT_EQ(found[0].desc.manufacturer, fourCC("Mkr1"));
    EXPECT_EQ(found[0].name, "Maker: gain");
    EXPECT_TRUE(found[0].hasVersion);
    EXPECT_EQ(found[0].version, 3u);
    EXPECT_EQ(found[0].library, folder.path() + "/Good.component/Contents/x86_64-linux/Good.so");
    EXPECT_FALSE(found[1].hasVersion) << "a component without a version is listed but cannot be read";
    EXPECT_FALSE(found[2].hasVersion) << "a negative version is no version";

    // Lookups by description: zero fields match anything.
    PAUComponents& all = PAUComponents::instance();
    all.setFolders({folder.path()});
    // Only the type is set, so this matches "gain" and "neg!" and passes over the "aumu" entry
    // between them.
    PAUComponentDesc effects{fourCC("aufx"), 0, 0, 0, 0};
    // Null starts from the beginning; handing back the last match continues behind it, until null
    // says there are no more.
    const PAUComponent* first = all.findNext(nullptr, effects);
    ASSERT_NE(first, nullptr);
    const PAUComponent* second = all.findNext(first, effects);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->desc.subType, fourCC("neg!"));
    EXPECT_EQ(all.findNext(second, effects), nullptr);
    // The instance is shared by the whole process and would otherwise go on using the scratch
    // folder.
    all.setFolders(PAUComponents::defaultFolders());
}

TEST(PAUComponents, TheLibrariesFollowTheDataHome)
{
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the text getenv returned. Afterwards the old
    // pointer only tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    const std::vector<std::string> libraries = PAUComponents::libraryFolders();
    // The user's data home comes first, followed by two system folders that do not depend on the
    // variable.
    ASSERT_EQ(libraries.size(), 3u);
    EXPECT_EQ(libraries[0], "/data/home/Tarvik/Library");
    EXPECT_EQ(libraries[1], "/usr/local/share/tarvik/Library");
    EXPECT_EQ(libraries[2], "/usr/share/tarvik/Library");
    EXPECT_EQ(PAUComponents::defaultFolders()[0], "/data/home/Tarvik/Library/Audio/Plug-Ins/Components");
    // A variable that was not set is removed again, which is not the same as leaving it empty.
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace tarvik
