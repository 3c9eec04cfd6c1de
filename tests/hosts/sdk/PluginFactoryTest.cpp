/*
 * Scans a folder of test bundles, creates modules from what was found, and checks the record lines
 * that carry a bundle's type descriptions. The fixture lays out good, failing, crashing, nested,
 * empty and linked bundles under a scratch folder and points the base folder setting at it. A
 * factory reads that setting, so the setting must be written before the factory is built. Entries
 * map a type to the bundle path that create later loads it from.
 */
#include "hosts/sdk/SDKPluginFormat.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "util/SettingNames.h"

#include <filesystem>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A copy of a built test bundle under another folder and name.
void copyBundle(const std::string& name, const std::string& folder, const std::string& as)
{
    const fs::path from(sdkTestBundle(name));
    const fs::path to = fs::path(folder) / (as + ".bundle");
    // The binary lies in a folder named after the architecture and carries the bundle's own name,
    // so the copy renames it along with the bundle.
    const std::string arch = std::string(PBundleCode::architecture()) + "-linux";
    fs::create_directories(to / "Contents" / arch);
    fs::copy_file(from / "Contents" / "Info.plist", to / "Contents" / "Info.plist");
    fs::copy_file(from / "Contents" / arch / (name + ".so"), to / "Contents" / arch / (as + ".so"));
}

class PluginFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeConfigStringValue(setting::Application_baseDir, base.path());
        copyBundle("Scripted", plugins, "Scripted");
        copyBundle("FailingIndex", plugins, "FailingIndex");
        copyBundle("Crashing", plugins, "Crashing");
        copyBundle("NoExport", plugins, "Outer");
        // Puts a second copy of FailingIndex inside a bundle that has no entry points, so its
        // types are declared at two paths.
        copyBundle("FailingIndex", outer + "/Contents/Resources", "Inner");
        fs::create_directories(plugins + "/Empty.bundle");
        // The link points back at its own parent; a scan that followed it would descend into the
        // same folders again and again.
        fs::create_directory_symlink(plugins, plugins + "/loop");
    }
    // The setting outlives the fixture, so it is blanked for the tests that run afterwards.
    void TearDown() override { writeConfigStringValue(setting::Application_baseDir, ""); }

    // The order matters: plugins is built from base, and outer from plugins.
    ScratchFolder base;
    const std::string plugins = base / "plugins";
    const std::string outer = plugins + "/Outer.bundle";
    LogCapture log;
};

TEST_F(PluginFactoryTest, TheScanListsTheTypesOfEveryBundleAtAnyDepthOnce)
{
    PluginFactory factory(childProbe());
    std::vector<FactoryEntry> listed;
    factory.list(listed);
    std::vector<std::string> ids;
    for (const FactoryEntry& e : listed)
        ids.push_back(e.getTypeId());
    // Type1 is absent because the bundle fails at that index. Type2 is still listed, so one failed
    // index does not end the reading of a bundle.
    EXPECT_EQ(ids, (std::vector<std::string>{"com.tarvik.test.sdk.Scripted", "com.tarvik.test.sdk.Type0",
                                             "com.tarvik.test.sdk.Type2"}));
    EXPECT_EQ(listed[1].getDisplayName(), "Type 0");
    EXPECT_EQ(listed[1].getPalettePath(), "Tests\tType 0");
    // The bundle inside another declares the same types: the later path wins.
    EXPECT_EQ(factory.getEntries().at(listed[1]), outer + "/Contents/Resources/Inner.bundle");
    EXPECT_EQ(factory.getEntries().at(listed[0]), plugins + "/Scripted.bundle");

    int failures = 0;
    for (const std::string& line : log.errors())
        failures += line == "fillNodletInfo failed";
    // One failed index in each of the two copies of the bundle makes 2.
    EXPECT_EQ(failures, 2);
    // Outer is rejected as a plug-in itself, yet the folders inside it are still searched, or
    // Inner would not be found.
    EXPECT_TRUE(log.has(outer + " is not a Nodlet plugin2! "));
    EXPECT_TRUE(log.has(plugins + "/Empty.bundle is not a Nodlet plugin1! "));
    EXPECT_TRUE(log.has("attempting to load: " + plugins + "/Scripted.bundle"));
    EXPECT_FALSE(log.contains(plugins + "/loop/")) << "links are not followed";
    // A crash by a signal, or under a sanitizer its report and exit.
    EXPECT_TRUE(log.contains("Nodlet SDK: skipped, "));
    EXPECT_TRUE(log.contains(") in: " + plugins + "/Crashing.bundle"));
}

TEST_F(PluginFactoryTest, InstanceNumbersRiseAcrossRescansAndStartAgainAfterClear)
{
    PluginFactory factory(childProbe());
    // The module is destroyed when make returns, so the rising numbers count creations and not
    // living instances.
    auto make = [&] {
        std::unique_ptr<Nodlet> module(factory.create(nullptr, "com.tarvik.test.sdk.Scripted"));
        EXPECT_NE(module, nullptr);
        return module ? module->getName() : std::string();
    };
    EXPECT_EQ(make(), "Scripted_0");
    EXPECT_EQ(make(), "Scripted_1");
    EXPECT_EQ(make(), "Scripted_2");
    EXPECT_TRUE(factory.rescan());
    EXPECT_EQ(make(), "Scripted_3");
    factory.reloadPath();
    EXPECT_EQ(make(), "Scripted_4");
    EXPECT_EQ(factory.create(nullptr, "com.tarvik.test.sdk.Nothing"), nullptr);
    // clear drops the entries along with the counter, so a rescan has to come before the next
    // create.
    factory.clear();
    EXPECT_TRUE(factory.getEntries().empty());
    factory.rescan();
    EXPECT_EQ(make(), "Scripted_0");

    // The type is loaded from the path that won the scan, the bundle nested in Outer.
    std::unique_ptr<Nodlet> module(factory.create(nullptr, "com.tarvik.test.sdk.Type2"));
    auto* plug = dynamic_cast<NodletPlug*>(module.get());
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getTypeId(), "com.tarvik.test.sdk.Type2");
    EXPECT_EQ(plug->getBundlePath(), outer + "/Contents/Resources/Inner.bundle");
}

TEST_F(PluginFactoryTest, NoBaseFolderNoScan)
{
    for (const char* setting : {"", "relative/folder"}) {
        SCOPED_TRACE(setting);
        // Overwrites the folder set by SetUp. A relative path is refused just like a missing one,
        // and no bundle is tried.
        writeConfigStringValue(setting::Application_baseDir, setting);
        log.clear();
        PluginFactory factory(childProbe());
        EXPECT_TRUE(factory.getEntries().empty());
        EXPECT_TRUE(log.contains("no plugins scanned"));
        EXPECT_FALSE(log.contains("attempting to load"));
    }
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

TEST(SDKProbeTest, RecordLinesCarryEveryTextBackWhole)
{
    PluginDescription d;
    d.typeId = "com.tarvik.odd\\id";
    d.name = "Two\nLines\r";
    // The three texts hold a backslash, a newline, a carriage return and tabs, characters that
    // could break a record made of tab-separated fields on one line.
    d.category = "Top\tMiddle\tName";
    const std::string line = SDKProbe::encode(d);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Three fields need two separators. The category has two tabs of its own, so a count of 4
    // would mean they were written raw.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2);
    PluginDescription back;
    ASSERT_TRUE(SDKProbe::decode(line, back));
    EXPECT_EQ(back.typeId, d.typeId);
    EXPECT_EQ(back.name, d.name);
    EXPECT_EQ(back.category, d.category);
    // These hold one, two and four fields; decode takes a line of exactly three.
    for (const char* bad : {"", "one\ttwo", "a\tb\tc\td"})
        EXPECT_FALSE(SDKProbe::decode(bad, back)) << bad;
}

} // namespace
} // namespace tarvik::test
