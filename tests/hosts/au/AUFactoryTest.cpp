/*
 * Runs the factory over the test units' folder and checks its records, cache and blacklist files,
 * palette entries, aliases, log lines and modules. Constructing an AUFactory on a folder does the
 * scan, so several tests start one, change the files under it and start another on the same folder
 * to see what was carried over. The fixture holds that folder and the texts shown to the user; its
 * base brings the log and the switches shared with the loaded units. Units that crash or hang are
 * scanned in child processes until the blacklist holds them.
 */
#include "hosts/au/AUFormat.h"
#include "hosts/au/AUTestSupport.h"
#include "platform/preferences/Settings.h"
#include "util/SettingNames.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik::test {
namespace {

using namespace au;

// Binary mode keeps the bytes as written, so two results can be compared for an exact match of the
// files. A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last newline adds no empty element, so the size of the result is the number of lines. A
// missing file gives an empty vector.
std::vector<std::string> lines(const std::string& path)
{
    std::vector<std::string> out;
    std::istringstream in(fileText(path));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class AUFactoryTest : public TestUnitTest {
protected:
    void SetUp() override
    {
        TestUnitTest::SetUp();
        UserMessenger::install(&shown);
    }
    // The messenger was given a pointer to the fixture's member, so it has to let go of it before
    // shown is destroyed with the fixture.
    void TearDown() override { UserMessenger::install(nullptr); }
    // Gives the first record with this subtype and exactly this layout, or null. The pointer leads
    // into what infos() holds, so use it only while the factory lives.
    const AUInfo* record(const AUFactory& f, const char (&subType)[5], int32_t ins, int32_t outs)
    {
        for (const auto& [code, info] : f.format().infos())
            if (info.subType == fourCC(subType) && info.numIns == ins && info.numOuts == outs)
                return &info;
        return nullptr;
    }
    // Counts layouts, not units: "tgan" gives 2 for its mono and stereo records. A result of 0
    // means that the unit has no record at all.
    size_t records(const AUFactory& f, const char (&subType)[5])
    {
        size_t n = 0;
        for (const auto& [code, info] : f.format().infos())
            n += info.subType == fourCC(subType);
        return n;
    }
    ScratchFolder folder;
    ShownTexts shown;
};

TEST_F(AUFactoryTest, AFirstStartProbesEveryUnitAndWritesTheCache)
{
    AUFactory factory(folder.path());
    // Gain: (1,1) and (2,2), two multi-layout records.
    const AUInfo* mono = record(factory, "tgan", 1, 1);
    const AUInfo* stereo = record(factory, "tgan", 2, 2);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    EXPECT_TRUE(mono->multiLayout);
    EXPECT_EQ(stereo->company, "Tarvik Tests");
    EXPECT_EQ(stereo->category, "AU Effects");
    // Synth: (0,2), one plain record; the transposer (no table): (0,0).
    ASSERT_NE(record(factory, "tsyn", 0, 2), nullptr);
    EXPECT_FALSE(record(factory, "tsyn", 0, 2)->multiLayout);
    ASSERT_NE(record(factory, "tmid", 0, 0), nullptr);
    EXPECT_TRUE(factory.format().blacklist().empty());
    // Exactly one text for the whole scan, not one for each unit.
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0], "8 Audio Unit(s) found");

    std::vector<FactoryEntry> entries;
    factory.list(entries);
    // A module id is maker, type, subtype, inputs and outputs joined by underscores, so each
    // layout of one unit has its own id; this one ends in "_2_2".
    const std::string stereoId = std::to_string(kTestMaker) + "_" + std::to_string(kTypeEffect) + "_" +
                                 std::to_string(fourCC("tgan")) + "_2_2";
    bool found = false;
    for (const FactoryEntry& e : entries)
        if (e.getTypeId() == stereoId) {
            found = true;
            // Tabs part the levels of the palette. The path pads the counts to two digits ("02
            // ins"), the display name does not ("2 ins").
            EXPECT_EQ(e.getPalettePath(), "AU Effects\tTarvik Tests\tGain\t02 ins 02 outs");
            EXPECT_EQ(e.getDisplayName(), "Gain  2 ins  2 outs");
        }
    EXPECT_TRUE(found);

    // Cache lines: eleven fields, manufacturer third, no trailing ";".
    const std::vector<std::string> cache = lines(factory.format().cachePath());
    // One line for each record in memory, so a layout that is lost or written twice shows here.
    EXPECT_EQ(cache.size(), factory.format().infos().size());
    // The fields in order: unit code, version, manufacturer, type, subtype, inputs, outputs,
    // category, company, name and the multi-layout flag. Unit code and subtype are the same for
    // this unit, which is why that number appears twice.
    const std::string expected = std::to_string(fourCC("tgan")) + ";65536;" + std::to_string(kTestMaker) + ";" +
                                 std::to_string(kTypeEffect) + ";" + std::to_string(fourCC("tgan")) +
                                 ";2;2;AU Effects;Tarvik Tests;Gain;1";
    EXPECT_NE(std::find(cache.begin(), cache.end(), expected), cache.end()) << fileText(factory.format().cachePath());
}

TEST_F(AUFactoryTest, WithoutCompanySortingThePaletteDropsTheCompanyLevelWithoutAScan)
{
    AUFactory factory(folder.path());
    // Drops the text of the first scan, so that the last check sees only what came after it.
    shown.shown.clear();
    // The setting is 0 only while clearCaches runs and is back at 1 before list is called. A path
    // without the company therefore shows that clearCaches reads the setting and that list hands
    // out what was settled then.
    writeConfigIntValue(setting::AU_sortCompanyNames, 0);
    factory.clearCaches();
    writeConfigIntValue(setting::AU_sortCompanyNames, 1);
    std::vector<FactoryEntry> entries;
    factory.list(entries);
    const std::string id = record(factory, "tgan", 1, 1)->moduleId();
    bool found = false;
    for (const FactoryEntry& e : entries)
        if (e.getTypeId() == id) {
            found = true;
            EXPECT_EQ(e.getPalettePath(), "AU Effects\tGain\t01 ins 01 outs");
            EXPECT_EQ(e.getDisplayName(), "Gain  1 ins  1 outs");
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(shown.shown.empty()) << "nothing probed";
}

TEST_F(AUFactoryTest, AnUnchangedSystemIsReadFromTheCacheWithoutProbing)
{
    { AUFactory first(folder.path()); }
    shown.shown.clear();
    // The first start wrote this file; the second has to leave it the same byte for byte.
    const std::string before = fileText(folder.path() + "/au_x64.cache");
    AUFactory second(folder.path());
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(fileText(second.format().cachePath()), before);
    EXPECT_FALSE(second.rescan());
}


// The update's steps, logged under the factory's name: the short road of
// an unchanged system, and the whole one when a cached unit has gone.
TEST_F(AUFactoryTest, AnUpdateLogsEachOfItsSteps)
{
    { AUFactory first(folder.path()); }
    // Picks the messages that carry this method's name, so that other log output of a start does
    // not disturb the comparison of the exact sequence.
    const auto updateLines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : log.infos())
            if (line.find("::internalUpdate ") != std::string::npos)
                out.push_back(line);
        return out;
    };
    const std::string p = "AUFactory::internalUpdate ";
    log.clear();
    { AUFactory unchanged(folder.path()); }
    EXPECT_EQ(updateLines(), (std::vector<std::string>{p + "in", p + "1", p + "2", p + "3", p + "toAdd: 0",
                                                      p + "toRemove: 0", p + "out"}));

    // A complete record of a unit that no scanned folder has: the line itself is well formed, so
    // the update has to find out that its unit is gone.
    AUInfo gone;
    gone.unitCode = gone.subType = fourCC("gone");
    gone.type = kTypeEffect;
    gone.manufacturer = kTestMaker;
    gone.version = 1;
    gone.numIns = gone.numOuts = 2;
    gone.category = "AU Effects";
    gone.company = "Tarvik Tests";
    gone.name = "Gone";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next factory reads it.
    std::ofstream(folder.path() + "/au_x64.cache", std::ios::app) << gone.toLine() << "\n";
    log.clear();
    AUFactory updated(folder.path());
    EXPECT_EQ(records(updated, "gone"), 0u);
    // One stale line is enough to take the update on to steps 4 to 7; with nothing to add or
    // remove it ended right after the two counts.
    EXPECT_EQ(updateLines(),
              (std::vector<std::string>{p + "in", p + "1", p + "2", p + "3", p + "toAdd: 0", p + "toRemove: 1",
                                        p + "4", p + "5", p + "6", p + "7", p + "out"}));
}
// A cache of many lines of units that are gone: each is removed and the
// installed units kept, and an update of twice the lines makes about twice
// the comparisons of units (n log n), where checking every line against
// every unit to remove made four times.
TEST_F(AUFactoryTest, AnUpdateOverManyGoneUnitsComparesWithoutASearchPerLine)
{
    { AUFactory first(folder.path()); }
    // The lines of the installed units alone. They head each file written below and are also the
    // expected content after each update.
    const std::string kept = fileText(folder.path() + "/au_x64.cache");
    const auto update = [&](int gone) {
        {
            // Opened without append, so each run starts from the kept lines alone. The enclosing
            // block closes the stream before the factory reads the file.
            std::ofstream cache(folder.path() + "/au_x64.cache", std::ios::binary);
            cache << kept;
            for (int i = 0; i < gone; ++i) {
                AUInfo info;
                // Four lines share one unit, with the layouts 1/1 to 4/4: i = 0 to 3 give code
                // 1000, i = 4 starts code 1001. So 1500 lines stand for 375 units and 3000 lines
                // for 750.
                info.unitCode = info.subType = static_cast<uint32_t>(1000 + i / 4);
                info.type = kTypeEffect;
                info.manufacturer = kTestMaker;
                info.version = 1;
                info.numIns = info.numOuts = 1 + i % 4;
                info.category = "AU Effects";
                info.company = "Tarvik Tests";
                info.name = "Gone";
                cache << info.toLine() << "\n";
            }
        }
        // The counter runs on across factories, so the cost of one update is the difference
        // between two readings.
        const uint64_t start = AUFormat::unitKeyComparisons();
        AUFactory updated(folder.path());
        const uint64_t compared = AUFormat::unitKeyComparisons() - start;
        EXPECT_EQ(fileText(updated.format().cachePath()), kept) << gone;
        return compared;
    };
    const uint64_t few = update(1500);
    const uint64_t many = update(3000);
    EXPECT_GT(few, 0u);
    // With n log n, going from 1500 to 3000 lines multiplies the count by about 2.2 (twice 11.6 /
    // 10.6); a search per line would multiply it by 4. The limit of 3 lies between the two.
    EXPECT_LT(many, 3 * few) << few << ", " << many;
}

TEST_F(AUFactoryTest, IdsAliasesAndUnknownIds)
{
    AUFactory factory(folder.path());
    const std::map<std::string, FactoryAlias> aliases = factory.getIdAliases();
    // The older id has no maker and no type, just the unit's code and its layout; the alias leads
    // from it to the full module id.
    const std::string older = std::to_string(fourCC("tgan")) + "_2_2";
    ASSERT_TRUE(aliases.count(older));
    EXPECT_EQ(aliases.at(older).targetTypeId, record(factory, "tgan", 2, 2)->moduleId());
    EXPECT_EQ(aliases.at(older).factory, &factory);

    ModuleBench host(44100, 64);
    EXPECT_EQ(factory.create(&host.context(), "1_2_3_4_5"), nullptr);
    EXPECT_EQ(factory.instanceCount("1_2_3_4_5"), 1) << "an unknown id is counted too";
    // This module is not loaded into the bench, so the test itself has to delete it.
    NodletAU* made = static_cast<NodletAU*>(factory.create(&host.context(), record(factory, "tgan", 2, 2)->moduleId()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getInstanceName(), "Gain");
    delete made;
}

// Probed here or in the probe program, a unit's candidate gives the
// layouts the factory's own scan keeps, and modules of their ids.
TEST_F(AUFactoryTest, AsAPluginFormatItFindsProbesAndMakesWhatItsScanDoes)
{
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "in the probe program" : "here");
        // An empty program path makes the runner probe inside this process; the other pass starts
        // the probe program.
        AUFactory factory(folder.path(), outside ? ProbeRunner(NODLET_PROBE_PROGRAM) : ProbeRunner(""));
        PluginFormat& format = factory.format();
        EXPECT_EQ(format.formatName(), "au");
        std::vector<std::string> gains;
        // A candidate reads maker:type:subtype@path, and a match at position 0 picks those of the
        // gain unit. Its layouts share one candidate, hence one string here but two descriptions
        // from the probe.
        for (const std::string& c : format.findCandidates({NODLET_TEST_UNITS}))
            if (c.rfind(std::to_string(kTestMaker) + ":" + std::to_string(kTypeEffect) + ":" +
                            std::to_string(fourCC("tgan")) + "@",
                        0) == 0)
                gains.push_back(c);
        ASSERT_EQ(gains.size(), 1u);
        const std::vector<PluginDescription> found = format.probe(gains[0]);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].typeId, record(factory, "tgan", 1, 1)->moduleId());
        EXPECT_EQ(found[1].typeId, record(factory, "tgan", 2, 2)->moduleId());
        EXPECT_EQ(found[1].vendor, "Tarvik Tests");
        EXPECT_TRUE(found[1].usesIOConfig);
        EXPECT_EQ(found[1].bundlePath, gains[0].substr(gains[0].find('@') + 1));
        EXPECT_THROW(format.probe("not a candidate"), std::exception);

        const std::unique_ptr<Nodlet> module = format.createModule(found[1]);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), found[1].typeId);
        EXPECT_EQ(module->getInstanceName(), "Gain");
        // An unknown type id gives null, whereas a malformed candidate makes probe throw; callers
        // have to handle both ways.
        PluginDescription unknown;
        unknown.typeId = "no id";
        EXPECT_EQ(format.createModule(unknown), nullptr);
    }
}

TEST_F(AUFactoryTest, ChannelTablesGiveTheirLayouts)
{
    struct Case {
        std::vector<PAUChannelInfo> table;
        std::vector<std::pair<int32_t, int32_t>> records;
    };
    // Pairs of (inputs, outputs) and the layouts expected from them. The first table is taken over
    // entry by entry, its negative count included. (-1, -1) gives mono and stereo, (0, -2) one or
    // two outputs without inputs, and (-1, 2) one or two inputs with two outputs. (-2, -2) beside
    // (0, 0) gives no record, and (-2, -3) a single one left unsettled.
    const Case cases[] = {
        {{{2, 0}, {2, -2}}, {{2, 0}, {2, -2}}},
        {{{-1, -1}}, {{1, 1}, {2, 2}}},
        {{{0, -2}}, {{0, 1}, {0, 2}}},
        {{{-2, -2}, {0, 0}}, {}},
        {{{-1, 2}}, {{1, 2}, {2, 2}}},
        {{{-2, -3}}, {{NodletAU::kUnsettled, NodletAU::kUnsettled}}},
    };
    for (const Case& c : cases) {
        // The control object is shared with the loaded unit, so the table has to be in place
        // before probeUnit runs.
        control->tableEntries = static_cast<int32_t>(c.table.size());
        std::copy(c.table.begin(), c.table.end(), control->table);
        PAUComponentDesc desc{kTypeEffect, fourCC("ttab"), kTestMaker, 0, 0};
        const PAUComponent* component = PAUComponents::instance().findNext(nullptr, desc);
        ASSERT_NE(component, nullptr);
        std::vector<AUInfo> results;
        AUFormat::probeUnit(*component, results);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const AUInfo& r : results) {
            got.emplace_back(r.numIns, r.numOuts);
            EXPECT_EQ(r.multiLayout, results.size() > 1);
        }
        EXPECT_EQ(got, c.records);
    }
}

// Without a readable output format the probe has no count to go by. It falls back to a single
// record of 2 inputs and 2 outputs and says so in the log.
TEST_F(AUFactoryTest, AMusicDeviceWithoutChannelInformationGetsTwoOutputs)
{
    control->outputBuses = 0;  // its output format cannot be read
    PAUComponentDesc desc{kTypeMusicDevice, fourCC("tbar"), kTestMaker, 0, 0};
    const PAUComponent* component = PAUComponents::instance().findNext(nullptr, desc);
    ASSERT_NE(component, nullptr);
    std::vector<AUInfo> results;
    AUFormat::probeUnit(*component, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].numIns, 2);
    EXPECT_EQ(results[0].numOuts, 2);
    EXPECT_FALSE(results[0].multiLayout);
    EXPECT_TRUE(log.contains("numOuts is still 0! what the @?!#!@#, forcing it to 2"));
}

TEST_F(AUFactoryTest, DamagedCacheAndBlacklistLinesAreSkipped)
{
    {
        std::ofstream cache(folder.path() + "/au_x64.cache", std::ios::binary);
        // Several kinds of damage: too few fields, an empty line, separators with nothing between
        // them before a carriage return, one very long field, and eleven fields with words where
        // numbers belong.
        cache << "1;2;3\n\n;;;;;;;;;;\r\n" << std::string(100000, 'x') << "\nnot;a;number;x;y;z;q;c;co;n;1\n";
        std::ofstream blacklist(folder.path() + "/au_x64_blacklist.cache", std::ios::binary);
        // A blacklist line has five fields: maker, type, subtype, version and company. The short
        // first line must not keep the good second one from being read, so the list ends up with
        // one entry.
        blacklist << "1;2\n" << std::to_string(kTestMaker) << ";" << kTypeEffect << ";" << fourCC("tlat")
                  << ";65536;Tarvik Tests\n";
    }
    AUFactory factory(folder.path());
    EXPECT_EQ(records(factory, "tlat"), 0u) << "a blacklisted unit is not probed";
    // Damaged lines do not stop the scan: the gain unit, which has no usable line, gets its two
    // records as on a first start.
    EXPECT_EQ(records(factory, "tgan"), 2u);
    EXPECT_EQ(factory.format().blacklist().size(), 1u);
    for (const auto& [code, info] : factory.format().infos())
        EXPECT_NE(info.type, 0u) << "the damaged lines left no record behind after the update";
}

// A cache that cannot be replaced (a folder stands in its place) is not
// written, the log says why, and no temporary file is left beside it.
TEST_F(AUFactoryTest, ACacheThatCannotBeReplacedIsReportedAndLeftAlone)
{
    const std::string cache = folder.path() + "/au_x64.cache";
    ASSERT_TRUE(std::filesystem::create_directory(cache));
    // This capture hides the fixture's member of the same name, so the checks below read this one.
    LogCapture log;
    AUFactory factory(folder.path());
    EXPECT_NE(record(factory, "tgan", 2, 2), nullptr);
    EXPECT_TRUE(log.contains("AU cache " + cache + " not written: "));
    EXPECT_FALSE(log.has("Saving AU Cache done"));
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    // The dot that ends the prefix leaves out the folder au_x64.cache itself; just names that
    // extend the cache's name are caught.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("au_x64.cache.", 0), std::string::npos)
            << entry.path();
}

TEST_F(AUFactoryTest, ANameWithSeparatorsIsStoredWithUnderscores)
{
    AUInfo info;
    info.name = "Semi;colon\nline";
    info.company = "A;B";
    const std::string line = info.toLine();
    // Eleven fields take ten separators. Kept as they were, the semicolons in the name and the
    // company would make twelve.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 10);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    AUInfo back;
    ASSERT_TRUE(AUInfo::fromLine(line, back));
    // The replacement is one-way: reading the line back gives the underscores, not the characters
    // they stand for.
    EXPECT_EQ(back.name, "Semi_colon_line");
    EXPECT_EQ(back.company, "A_B");
}

// Probed in child processes: the crashing and the hanging unit leave the
// program up, stay in the blacklist and are not probed at the next start.
TEST_F(AUFactoryTest, CrashingAndHangingUnitsProbedOutsideLeaveTheProgramUp)
{
    useTestUnitFolders({NODLET_TEST_CRASH_UNITS});
    ProbeRunner::Limits limits;
    // Bounds the wait for the hanging unit, and serves as the yardstick for the second start: if
    // that ends within 1.5 seconds, it cannot have waited for the unit again.
    limits.timeout = std::chrono::milliseconds(1500);
    {
        AUFactory first(folder.path(), ProbeRunner(NODLET_PROBE_PROGRAM, limits));
        EXPECT_EQ(records(first, "tgan"), 2u) << "probed in the child, read back here";
        EXPECT_EQ(records(first, "tsyn"), 1u);
        EXPECT_EQ(records(first, "tcrs"), 0u);
        EXPECT_EQ(records(first, "thng"), 0u);
        // Both ways of failing, the crash and the timeout, lead to an entry.
        ASSERT_EQ(first.format().blacklist().size(), 2u);
        EXPECT_EQ(lines(first.format().blacklistPath()).size(), 2u);
        EXPECT_TRUE(log.contains("AU probe: "));
        EXPECT_EQ(shown.shown.back(), "8 Audio Unit(s) found");
    }
    const auto started = std::chrono::steady_clock::now();
    AUFactory second(folder.path(), ProbeRunner(NODLET_PROBE_PROGRAM, limits));
    EXPECT_LT(std::chrono::steady_clock::now() - started, limits.timeout) << "the hanging unit is not probed again";
    EXPECT_EQ(second.format().blacklist().size(), 2u);
    EXPECT_EQ(records(second, "tgan"), 2u);
    // The folder list belongs to one shared instance, so the plain set is put back for whatever
    // runs next.
    useTestUnitFolders();
}

// Probed inside the program, a unit that kills or hangs it is found in the
// blacklist by the next start and skipped; the units probed before keep
// their records.
TEST_F(AUFactoryTest, CrashingAndHangingUnitsProbedInsideAreBlacklistedForTheNextStart)
{
    useTestUnitFolders({NODLET_TEST_CRASH_UNITS});
    // A start in a child process, ended by an alarm when a unit hangs.
    auto start = [&] {
        const pid_t child = fork();
        if (child == 0) {
            // If the scan still runs after three seconds, SIGALRM ends the child, and the status
            // then names that signal. A crash ends it sooner and in a different way.
            alarm(3);
            {
                LogCapture quiet;
                AUFactory scan(folder.path(), ProbeRunner(""));
            }
            // Leaves without returning into the test, which the child would otherwise carry on
            // with, and without the exit handlers and output buffers copied from the parent.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    };
    const std::string blacklistPath = folder.path() + "/au_x64_blacklist.cache";
    const std::string crasher = std::to_string(kTestMaker) + ";" + std::to_string(kTypeEffect) + ";" +
                                std::to_string(fourCC("tcrs")) + ";1;Tarvik Crash";
    const std::string hanger = std::to_string(kTestMaker) + ";" + std::to_string(kTypeEffect) + ";" +
                               std::to_string(fourCC("thng")) + ";1;Tarvik Crash";

    // Ended by the crash (a sanitizer's runtime may end it its own way).
    auto ended = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
    int status = start();
    EXPECT_TRUE(ended(status));
    // A process that has crashed writes nothing more, so the entry must reach the disk before the
    // unit is probed. The same goes for the cached records counted next.
    EXPECT_EQ(lines(blacklistPath), std::vector<std::string>{crasher});
    const size_t probedBefore = lines(folder.path() + "/au_x64.cache").size();
    EXPECT_GT(probedBefore, 0u) << "the units probed before the crash keep their records";

    status = start();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the next start skips the crasher and hangs";
    EXPECT_EQ(lines(blacklistPath), (std::vector<std::string>{crasher, hanger}));

    // This scan runs in the test process itself, which works only now that both units are listed:
    // probing either would take the test program down or stall it.
    AUFactory third(folder.path(), ProbeRunner(""));
    EXPECT_EQ(records(third, "tcrs"), 0u);
    EXPECT_EQ(records(third, "thng"), 0u);
    EXPECT_EQ(records(third, "tgan"), 2u);
    EXPECT_EQ(records(third, "tsyn"), 1u) << "the units after the hanging one are probed";
    EXPECT_EQ(third.format().blacklist().size(), 2u);
    useTestUnitFolders();
}

} // namespace
} // namespace tarvik::test
