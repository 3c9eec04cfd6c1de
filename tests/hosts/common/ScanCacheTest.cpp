// Scan caches of both formats read back only what the factory wrote, and
// many entries of one name get distinct palette paths.
#include "hosts/common/ScanCache.h"
#include "hosts/vst2/VSTFormat.h"
#include "hosts/vst3/VST3Format.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "util/SettingNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// Bytes no factory wrote: a fixed pseudo-random stream, the same on every run.
std::string cacheNoise(size_t bytes)
{
    std::string out(bytes, '\0');
    // The shifts below map zero to zero, so the state must start at another value or the whole
    // stream would be zeros.
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Takes bits 24 to 31 of the state, so every byte value can occur, line ends and
        // semicolons included.
        c = static_cast<char>(x >> 24);
    }
    return out;
}

void appendCacheText(const std::string& path, const std::string& text)
{
    // Append mode creates a missing file, so an empty text is enough to make an empty file.
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::string cacheText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> palettePathsOf(NodletFactory& f)
{
    std::vector<FactoryEntry> list;
    // The order of the list is kept, since the tests compare whole vectors from two runs.
    f.list(list);
    std::vector<std::string> out;
    for (const FactoryEntry& e : list)
        out.push_back(e.palettePath);
    return out;
}

size_t distinctCount(const std::vector<std::string>& paths)
{
    return std::set<std::string>(paths.begin(), paths.end()).size();
}

const std::string kLongName(200, 'L');

// Lines as damage leaves them: cut, binary, or with fields no factory writes.
const char* const kDamagedVst2[] = {
    "/v/cut.so;cut;Cut;Vendor;;1234;abcd;0;0;0",
    "/v/bin.so;b\x01n;Bin;Vendor;;1234;abcd;0;0;0;0;",
    "/v/utf.so;\xff\xfe;Utf;Vendor;;1234;abcd;0;0;0;0;",
    "relative.so;rel;Rel;Vendor;;1234;abcd;0;0;0;0;",
    "/v/id.so;id;Id;Vendor;;12x4;abcd;0;0;0;0;",
    "/v/four.so;four;Four;Vendor;;1234;abc;0;0;0;0;",
    "/v/flag.so;flag;Flag;Vendor;;1234;abcd;7;0;0;0;",
    "/v/more.so;more;More;Vendor;;1234;abcd;0;0;0;0;extra;",
};

// Gives each test empty plug-in folders and points the VST search path at one of them. The
// settings and the messenger outlive a test, so TearDown sets them again.
class ScanCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(vstFolder);
        fs::create_directories(vst3Folder);
        writeConfigStringValue(setting::VST_path, vstFolder);
        UserMessenger::install(&shown);
    }
    void TearDown() override
    {
        // Must come before the members are destroyed, as the installed messenger is the member
        // shown.
        UserMessenger::install(nullptr);
        writeConfigStringValue(setting::VST_path, "");
        // One test changes this setting to 0; it is written here for all, so that an assertion
        // failing early cannot leak it into the next test.
        writeConfigIntValue(setting::VST_alwaysScan, 2);
    }
    std::unique_ptr<VSTFactory> startVst2(const std::string& folder)
    {
        VSTFormat::Options o;
        o.cacheFolder = folder;
        o.probeProgram = NODLET_PROBE_PROGRAM;
        o.probeLimits.timeout = std::chrono::milliseconds(2000);
        // Without system folders, plug-ins installed on the machine cannot add entries or probes.
        o.systemFolders = {};
        return std::make_unique<VSTFactory>(o);
    }
    VST3Format::Config vst3Config() const
    {
        VST3Format::Config c;
        c.applicationFolder = appFolder;
        c.searchFolders = {vst3Folder};
        // Probes inside the test process, unlike the VST 2 factory above, which starts the probe
        // program.
        c.prober = &VST3Format::probeInProcess;
        return c;
    }

    // Declared first because the folder names below are built from it, and members are initialised
    // in this order.
    ScratchFolder scratch;
    std::string vstFolder = scratch / "vst";
    std::string vst3Folder = scratch / "vst3";
    std::string appFolder = scratch / "app";
    ShownTexts shown;
    LogCapture log;
};

TEST_F(ScanCacheTest, Vst2DamagedCacheGivesNoEntriesAndTheDamagedBundleIsProbedAgain)
{
    const std::string gain = vstFolder + "/gain.so";
    // The sole plug-in in the search folder, which is why a probe count of exactly 1 can be
    // expected later.
    fs::copy_file(NODLET_TEST_VST, gain);
    // The application folder does not exist yet: the factory makes it.
    const std::vector<std::string> first = palettePathsOf(*startVst2(appFolder));
    ASSERT_FALSE(first.empty());
    const std::string cache = appFolder + "/" + VSTFormat::kCacheName;
    ASSERT_NE(cacheText(cache).find(gain + ";gain;"), std::string::npos);
    ASSERT_NE(cacheText(appFolder + "/" + VSTFormat::kFileListName).find(gain + ":"), std::string::npos);

    // One of the bundle's records is cut; noise and damaged lines follow.
    std::string text = cacheText(cache);
    // Steps past the first line so that the cut lands in a later one. The newline goes in behind
    // the first ";0;" found there, leaving two halves with too few fields each.
    const size_t secondLine = text.find('\n') + 1;
    text.insert(text.find(";0;", secondLine) + 2, "\n");
    for (const char* line : kDamagedVst2)
        text += std::string(line) + "\n";
    // 8 MiB of noise (8 times 1048576 bytes) behind the damaged lines, so the reader has to get
    // through bad input in bulk.
    text += cacheNoise(8u << 20);
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;

    auto again = startVst2(appFolder);
    EXPECT_EQ(again->format().probeCount(), 1) << "the bundle with the damaged record";
    // The new probe brings back the same paths in the same order, so the damage leaves no trace in
    // the palette.
    EXPECT_EQ(palettePathsOf(*again), first);
    for (const auto& [path, record] : again->format().getRecords())
        EXPECT_EQ(path, gain);
    EXPECT_EQ(cacheText(cache).find("/v/"), std::string::npos) << "the damaged lines are gone from the cache";
}

TEST_F(ScanCacheTest, ManyRecordsOfOneNameGetDistinctPalettePathsInBothFormats)
{
    constexpr int kRecords = 16000;
    fs::create_directories(appFolder);
    // The records below name a bundle that is not in the search folder, so the test depends on the
    // cached records being used as they stand.
    writeConfigIntValue(setting::VST_alwaysScan, 0);
    std::string vst2, vst3;
    for (int i = 0; i < kRecords; ++i) {
        // The first three share the 200-character name, which tests distinct paths for long names
        // too; the other 15997 are all called "Same".
        const std::string name = i < 3 ? kLongName : "Same";
        // Each record has its own identifier, 1000 to 16999, so the entries differ in that alone
        // and cannot count as the same plug-in.
        vst2 += "/v/same.so;same;" + name + ";Acme;;" + std::to_string(1000 + i) + ";abcd;0;0;0;0;\n";
        char id[40];
        // Writes 38 characters and the closing zero, 39 bytes in all, which fits the 40. For i =
        // 15999 the first group is 00003E7F.
        std::snprintf(id, sizeof id, "{%08X-0000-0000-0000-000000000000}", i);
        vst3 += "/v/Same.vst3;" + name + ";Acme;" + id + ";0;0;0;0;0;\n";
    }
    appendCacheText(appFolder + "/" + VSTFormat::kCacheName, vst2);
    appendCacheText(appFolder + "/" + VSTFormat::kFileListName, "");
    appendCacheText(appFolder + "/" + VST3Format::kClassCacheName, vst3);
    appendCacheText(appFolder + "/" + VST3Format::kFileListName, "");

    const std::vector<std::string> two = palettePathsOf(*startVst2(appFolder));
    ASSERT_EQ(two.size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(distinctCount(two), two.size());
    VST3Factory factory(vst3Config());
    const std::vector<std::string> three = palettePathsOf(factory);
    ASSERT_EQ(three.size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(distinctCount(three), three.size());
    const std::set<std::string> named(three.begin(), three.end());
    EXPECT_TRUE(named.count("VST3\tAcme\tSame"));
    // Of the 15997 entries called "Same" one keeps the plain path; numbering the other 15996 from
    // 1 ends at this suffix.
    EXPECT_TRUE(named.count("VST3\tAcme\tSame_15996"));
}

TEST_F(ScanCacheTest, Vst3DamagedCacheGivesNoEntriesAndTheDamagedBundleIsProbedAgain)
{
    // The layout of a VST 3 bundle on Linux: the library lies in a folder named after the
    // architecture and bears the bundle's name.
    const std::string to = vst3Folder + "/Alpha.vst3/Contents/" + PBundleCode::architecture() + "-linux";
    fs::create_directories(to);
    fs::copy_file(testLibrary(), to + "/Alpha.so");
    // The lambda destroys the factory before the cache file is read and overwritten below.
    const std::vector<std::string> first = [&] {
        VST3Factory f(vst3Config());
        return palettePathsOf(f);
    }();
    // The test library holds two classes, so damage to the second one's line leaves a good record
    // of the same bundle next to it.
    ASSERT_EQ(first.size(), 2u);

    const std::string cache = appFolder + "/" + VST3Format::kClassCacheName;
    std::string text = cacheText(cache);
    // The second class's line loses its end.
    text.resize(text.size() - 4);
    // The leading newline closes the shortened line, which would otherwise run into this one. The
    // three added lines have a control character in the name, an unreadable identifier and too few
    // fields.
    text += "\n/v/bin.vst3;N\x02me;Acme;{4E6F644C-5465-7374-4566-666563743031};0;0;0;0;0;\n";
    text += "/v/id.vst3;Name;Acme;{not-an-id};0;0;0;0;0;\n";
    text += "/v/cut.vst3;Name;Acme;{4E6F644C-5465-7374-4566-666563743031};0;0\n";
    text += cacheNoise(8u << 20);
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;

    VST3Factory again(vst3Config());
    // The bundle is probed once although it has two classes, and the made-up bundles under /v/ are
    // not probed.
    EXPECT_EQ(again.format().probesRun(), 1);
    EXPECT_EQ(palettePathsOf(again), first);
    EXPECT_EQ(cacheText(cache).find("/v/"), std::string::npos);
}

TEST(ScanCacheNumbers, TheLeadingDecimalStopsWhereItWouldPassItsLimit)
{
    struct Case {
        const char* text;
        int64_t value;
        bool cut;
    };
    // A digit that would pass the limit is not taken: 2147483648 is one above INT32_MAX, so its
    // last 8 is dropped and 214748364 remains, with cut set. Stopping at a character that is no
    // digit, as in "-42_2_2", does not set cut.
    for (const Case& c : {Case{"", 0, false}, Case{"x12", 0, false}, Case{"-42_2_2", -42, false},
                          Case{"+7;", 7, false}, Case{"2147483647", INT32_MAX, false},
                          Case{"2147483648", 214748364, true}, Case{"-99999999999", -999999999, true}}) {
        bool cut = false;
        EXPECT_EQ(scancache::leadingDecimal(c.text, INT32_MAX, &cut), c.value) << c.text;
        EXPECT_EQ(cut, c.cut) << c.text;
    }
    // INT64_MAX has 19 digits and begins with 92, so 18 nines fit and a nineteenth does not. The
    // cut flag may be left out.
    EXPECT_EQ(scancache::leadingDecimal("99999999999999999999", INT64_MAX), 999999999999999999);
}

} // namespace
} // namespace tarvik::test
