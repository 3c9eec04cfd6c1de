/*
 * Runs the VST3 factory on copies of the test bundle in a scratch folder and checks the classes
 * offered, the texts shown and the two cache files. Constructing a factory already scans;
 * entries() lists the result, and rescan() follows later changes on disk. The caches lie in the
 * scratch application folder, so a second factory with the same config starts from what the first
 * one wrote. probesRun() is what tells a start from the caches apart from one that loaded bundles.
 */
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utime.h>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives no lines, just like an empty one, so an empty result does not
// show that the file exists.
std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class VST3FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In place before a test makes its factory, because the scan in the constructor already
        // shows texts.
        UserMessenger::install(&shown);
        fs::create_directories(plugins());
        fs::create_directories(scratch / "app");
    }
    // shown is a member, so the messenger has to let go of it before the fixture is destroyed.
    void TearDown() override { UserMessenger::install(nullptr); }
    std::string plugins() const { return scratch / "vst3"; }
    // A copy of the test bundle in the search folder.
    std::string addBundle(const std::string& name)
    {
        // The library sits in the folder for its architecture and bears the bundle's name. Every
        // copy is the same library, so two bundles added here hold the same class ids; the
        // duplicate tests rest on that.
        const std::string to = plugins() + "/" + name + ".vst3";
        fs::create_directories(to + "/Contents/" + PBundleCode::architecture() + "-linux");
        fs::copy_file(testLibrary(), to + "/Contents/" + PBundleCode::architecture() + "-linux/" + name + ".so",
                      fs::copy_options::overwrite_existing);
        return to;
    }
    VST3Format::Config config()
    {
        VST3Format::Config c;
        c.applicationFolder = scratch / "app";
        c.searchFolders = {plugins()};
        // The library is loaded into the test process itself, so a crash in it would end the test
        // run; VST3ProbeTest goes through a child process instead.
        c.prober = &VST3Format::probeInProcess;
        return c;
    }
    std::vector<FactoryEntry> entries(VST3Factory& f)
    {
        std::vector<FactoryEntry> out;
        f.list(out);
        return out;
    }
    ScratchFolder scratch;
    ShownTexts shown;
    LogCapture log;
};

TEST_F(VST3FactoryTest, AScanOffersEveryAudioModuleClassAndKeepsItInTheCaches)
{
    const std::string bundle = addBundle("Alpha");
    VST3Factory factory(config());
    const std::vector<FactoryEntry> list = entries(factory);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].getTypeId(), kEffectClass);
    // Tabs part the levels of the palette: group, vendor, name. The synth goes into a group of its
    // own.
    EXPECT_EQ(list[0].getPalettePath(), "VST3\tTarvik Tests\tTest Effect");
    EXPECT_EQ(list[0].getExtra(), "Tarvik Tests");
    EXPECT_EQ(list[1].getTypeId(), kSynthClass);
    EXPECT_EQ(list[1].getPalettePath(), "VST3 Instruments\tTarvik Tests\tTest Synth");
    EXPECT_EQ(shown.shown, std::vector<std::string>{"2 VST3 plugin(s) found"});

    const auto classLines = fileLines(factory.format().classCachePath());
    ASSERT_EQ(classLines.size(), 2u);
    // After path, name, vendor and class id come five numbers, and each field ends with a
    // semicolon, the last one too. The effect has 0 in all five, the synth 1 in the first two.
    EXPECT_EQ(classLines[0], bundle + ";Test Effect;Tarvik Tests;" + kEffectClass + ";0;0;0;0;0;");
    EXPECT_EQ(classLines[1], bundle + ";Test Synth;Tarvik Tests;" + kSynthClass + ";1;1;0;0;0;");
    const auto files = fileLines(factory.format().fileListPath());
    ASSERT_EQ(files.size(), 1u);
    // A search from position 0 can only match at the start, so this asks for a line beginning with
    // the path and a colon and leaves the rest open.
    EXPECT_EQ(files[0].rfind(bundle + ":", 0), 0u);

    // A start with nothing changed reads the caches and probes nothing.
    VST3Factory again(config());
    EXPECT_EQ(again.format().probesRun(), 0);
    EXPECT_EQ(entries(again).size(), 2u);
    EXPECT_FALSE(again.rescan());

    // create returns a plain pointer that the caller owns, so each result goes straight into a
    // unique_ptr.
    std::unique_ptr<Nodlet> first(again.create(nullptr, kEffectClass));
    std::unique_ptr<Nodlet> second(again.create(nullptr, kEffectClass));
    ASSERT_TRUE(first && second);
    // Modules of one class are numbered as they are made, which keeps their names apart. An id
    // that no bundle has gives null, not an exception.
    EXPECT_EQ(first->getName(), "Test Effect_0");
    EXPECT_EQ(second->getName(), "Test Effect_1");
    EXPECT_EQ(again.create(nullptr, "{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST_F(VST3FactoryTest, ChangedAddedAndRemovedBundlesAreFollowed)
{
    const std::string alpha = addBundle("Alpha");
    VST3Factory factory(config());
    ASSERT_EQ(factory.format().probesRun(), 1);

    // Touched: probed again, same type ids.
    struct utimbuf times {1000000000, 1000000000};
    // The time is set on the bundle's folder, not on the library in it, and it lies far in the
    // past: a different time counts as a change, not just a newer one.
    ASSERT_EQ(utime(alpha.c_str(), &times), 0);
    EXPECT_TRUE(factory.rescan());
    EXPECT_EQ(factory.format().probesRun(), 2);
    EXPECT_EQ(entries(factory).size(), 2u);

    // A second bundle with the same classes: the first in path order keeps them.
    const std::string beta = addBundle("Beta");
    // Earlier scans left their own texts; without this the count of 1 below would include them.
    shown.shown.clear();
    EXPECT_TRUE(factory.rescan());
    EXPECT_EQ(entries(factory).size(), 2u);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_NE(shown.shown[0].find(std::string("Duplicate ID: ") + kEffectClass + " ( " + beta + " )"),
              std::string::npos);

    fs::remove_all(alpha);
    fs::remove_all(beta);
    EXPECT_TRUE(factory.rescan());
    EXPECT_TRUE(entries(factory).empty());
    // Both caches are emptied along with the list, or the next start would offer classes whose
    // library is gone.
    EXPECT_TRUE(fileLines(factory.format().classCachePath()).empty());
    EXPECT_TRUE(fileLines(factory.format().fileListPath()).empty());
}

TEST_F(VST3FactoryTest, CacheReadersSurviveAnyLine)
{
    // Lines no factory wrote drop every class of their bundle (it is probed
    // again); the whole lines of another bundle stay.
    const std::string path = plugins() + "/Gone.vst3";
    const std::string kept = plugins() + "/Kept.vst3";
    // Gone's first two lines have too few fields and its third has letters where numbers belong;
    // its fourth is whole and goes only because of them. One of Kept's lines ends in a carriage
    // return and must still be read.
    std::ofstream(scratch / "app/vst3_x64.cache")
        << path + ";Three;Fields\n"
        << path + ";Four;V;{11111111-2222-3333-4444-555555555555};\n"
        << path + ";Sized;V;{11111111-2222-3333-4444-555555555556};x;y;1;-1;-1;\n"
        << path + ";Whole;V;{11111111-2222-3333-4444-555555555559};0;0;0;0;0;\n"
        << std::string(100000, ';') << "\n"
        << "\r\n;;;;;;;;;\n"
        << kept + ";Same;V;{11111111-2222-3333-4444-555555555557};0;0;0;2;4;\r\n"
        << kept + ";Same;V;{11111111-2222-3333-4444-555555555558};0;0;0;0;0;\n";
    // Lines that name no probed bundle; the classes stay as the cache has them.
    std::ofstream(scratch / "app/vst3filelist_x64.cache") << ":1:2\n" << "no colon\n" << "a:b\n" << ":\n";
    VST3Format::Config c = config();
    // Neither bundle exists on disk, and with no folder to search, whatever is listed can only
    // come from the lines written above.
    c.searchFolders.clear();
    VST3Factory factory(c);
    const std::vector<FactoryEntry> list = entries(factory);
    std::vector<std::pair<std::string, std::string>> got;
    for (const FactoryEntry& e : list)
        got.emplace_back(e.getDisplayName(), e.getPalettePath());
    std::sort(got.begin(), got.end());
    // Two classes of the same name and vendor but with different ids are both kept; the second
    // becomes Same_1 so that their palette paths differ.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"Same", "VST3\tV\tSame"},
                       {"Same_1", "VST3\tV\tSame_1"},
                   }));
}

TEST_F(VST3FactoryTest, SummariesAreShortenedAndNoFolderMeansNoCaches)
{
    const std::string summary(300, 'x');
    // 300 characters are cut to the first 225, and the note of 29 makes that 254. A text of 255 is
    // passed on whole, so the cut one is no longer than that either.
    EXPECT_EQ(VST3Format::shownSummary(summary), std::string(225, 'x') + "... [more in nodlet.log file]");
    EXPECT_EQ(VST3Format::shownSummary(std::string(255, 'y')), std::string(255, 'y'));

    addBundle("Alpha");
    VST3Format::Config c = config();
    // Without an application folder there is nowhere to put the caches: their path is empty, yet
    // the scan still offers both classes.
    c.applicationFolder.clear();
    VST3Factory factory(c);
    EXPECT_TRUE(log.contains("VST3 caches location fallback"));
    EXPECT_TRUE(factory.format().classCachePath().empty());
    EXPECT_EQ(entries(factory).size(), 2u);
}

TEST_F(VST3FactoryTest, ABundleThatFailsItsProbeIsReportedAndStaysListed)
{
    // An empty Contents folder has no library to load, so this probe fails while the two classes
    // of Good are still offered.
    fs::create_directories(plugins() + "/Broken.vst3/Contents");
    addBundle("Good");
    VST3Factory factory(config());
    EXPECT_EQ(entries(factory).size(), 2u);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_NE(shown.shown[0].find("These VST3 problems were encountered"), std::string::npos);
    EXPECT_NE(shown.shown[0].find("Broken.vst3"), std::string::npos);
    EXPECT_EQ(factory.format().fileList().size(), 2u) << "a failed bundle is not probed again";
    VST3Factory again(config());
    EXPECT_EQ(again.format().probesRun(), 0);
}

// A cache may give one class id to two bundles (the later line holds it);
// when the other one goes, the id stays taken, so no third bundle's class
// of that id is offered beside it.
TEST_F(VST3FactoryTest, AClassIdStaysTakenWhenAnotherBundleThatClaimedItGoes)
{
    const std::string alpha = addBundle("Alpha");
    const std::string beta = addBundle("Beta");
    {
        VST3Factory first(config());
        ASSERT_EQ(fileLines(first.format().classCachePath()).size(), 2u) << "Beta's classes are duplicates";
    }
    // A scan keeps Beta's classes out as duplicates, so the double claim has to be written by
    // hand. Appending puts Beta's lines after Alpha's, which makes Beta the holder.
    std::ofstream(scratch / "app/vst3_x64.cache", std::ios::app)
        << beta + ";Test Effect;Tarvik Tests;" + kEffectClass + ";0;0;0;0;0;\n"
        << beta + ";Test Synth;Tarvik Tests;" + kSynthClass + ";1;1;0;0;0;\n";
    VST3Factory factory(config());
    // No probe ran, so the lines added above were taken as they stand.
    ASSERT_EQ(factory.format().probesRun(), 0);
    fs::remove_all(alpha);
    addBundle("Gamma");
    EXPECT_TRUE(factory.rescan());
    const std::vector<FactoryEntry> list = entries(factory);
    ASSERT_EQ(list.size(), 2u);
    // Two entries would also be the result if Gamma had taken the ids over; only the path shows
    // that they are still Beta's.
    for (const auto& [path, r] : factory.format().classes())
        EXPECT_EQ(path, beta);
    ASSERT_FALSE(shown.shown.empty());
    EXPECT_NE(shown.shown.back().find("Duplicate ID: "), std::string::npos);
}

TEST_F(VST3FactoryTest, AsAPluginFormatItFindsProbesAndMakesWhatItsScanDoes)
{
    const std::string bundle = addBundle("Alpha");
    fs::create_directories(bundle + "/Contents/Resources/Inner.vst3");
    fs::create_directories(plugins() + "/Broken.vst3/Contents");
    VST3Factory factory(config());
    PluginFormat& format = factory.format();
    EXPECT_EQ(format.formatName(), "vst3");
    EXPECT_EQ(format.defaultSearchFolders(), std::vector<std::string>{plugins()});
    // A search folder that does not exist is passed over without an error.
    EXPECT_EQ(format.findCandidates({plugins(), plugins() + "/none"}),
              (std::vector<std::string>{bundle, plugins() + "/Broken.vst3"}))
        << "no bundle inside another";

    const std::vector<PluginDescription> found = format.probe(bundle);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].typeId, kEffectClass);
    EXPECT_EQ(found[0].name, "Test Effect");
    EXPECT_EQ(found[0].vendor, "Tarvik Tests");
    EXPECT_EQ(found[0].bundlePath, bundle);
    EXPECT_FALSE(found[0].isInstrument);
    EXPECT_TRUE(found[1].isInstrument);
    // The scan in the constructor met the same bundle without throwing; whoever calls probe
    // directly has to catch the exception.
    EXPECT_THROW(format.probe(plugins() + "/Broken.vst3"), std::exception);

    const std::unique_ptr<Nodlet> module = format.createModule(found[1]);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getTypeId(), kSynthClass);
}

} // namespace
} // namespace tarvik::test
