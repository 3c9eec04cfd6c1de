/*
 * Starts plug-in factories on scratch folders and checks the scan, the probing in a child program,
 * the cache files and the palette and aliases built from them. The fixture points the settings at
 * its folders, collects messages and log lines, and puts plug-ins in place. Making a factory runs
 * the scan, so making another on the same folders stands for the next start of the program, with
 * only the files of the application folder carried over. The derived fixture writes those files by
 * hand and so tests naming and lookup without probing.
 */
#include "document/ProgressListener.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst2/VSTFormat.h"
#include "model/context/UserMessenger.h"
#include "platform/preferences/Settings.h"
#include "model/context/InstanceEvent.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "util/SettingNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

// A VST folder and an application folder in a scratch folder, "VST.path"
// naming the former, and a messenger that keeps what would be shown.
class VSTFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch / "vst";
        appFolder = scratch / "app";
        fs::create_directories(root);
        fs::create_directories(appFolder);
        // Has to be written before start(), since the factory scans while it is being made.
        writeConfigStringValue(setting::VST_path, root);
        previousMessenger = UserMessenger::installed();
        UserMessenger::install(&shown);
    }
    void TearDown() override
    {
        // Put back first of all, because the installed messenger is a member that dies with the
        // fixture.
        UserMessenger::install(previousMessenger);
        writeConfigStringValue(setting::VST_path, "");
        // Settings are not tied to a fixture, so those that tests change go back to the values the
        // other tests build on: scanning at 2 and both sortings on.
        writeConfigIntValue(setting::VST_alwaysScan, 2);
        writeConfigIntValue(setting::VST_sortCompanyNames, 1);
        writeConfigIntValue(setting::VST_sortInternalNames, 1);
    }

    // Copies the library instead of linking to it, so that a test can touch or delete the bundle
    // without harm to the built file. The returned full path is the one that the caches and log
    // lines carry.
    std::string addPlugin(const std::string& relative, const char* from)
    {
        const std::string to = root + "/" + relative;
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // Without arguments no system folder is searched, which keeps plug-ins installed on the
    // machine out of the expected counts. The default of 2000 ms is what the log reports as
    // "within 2 seconds".
    std::unique_ptr<VSTFactory> start(std::vector<std::string> systemFolders = {},
                                      std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        VSTFormat::Options o;
        o.cacheFolder = appFolder;
        o.probeProgram = NODLET_PROBE_PROGRAM;
        o.probeLimits.timeout = timeout;
        o.systemFolders = std::move(systemFolders);
        return std::make_unique<VSTFactory>(o);
    }
    // The paths come in the factory's own order, with tabs between the levels of the palette.
    static std::vector<std::string> palettePaths(VSTFactory& f)
    {
        std::vector<FactoryEntry> list;
        f.list(list);
        std::vector<std::string> out;
        for (const FactoryEntry& e : list)
            out.push_back(e.palettePath);
        return out;
    }
    std::string file(const char* name) const { return readFile(appFolder + "/" + name); }

    ScratchFolder scratch;
    std::string root, appFolder;
    ShownTexts shown;
    UserMessenger* previousMessenger = nullptr;
    LogCapture log;
};

TEST_F(VSTFactoryTest, ProbesOnceCachesAndProbesOnlyWhatChanged)
{
    const std::string gain = addPlugin("Acme/gain.so", NODLET_TEST_VST);
    const std::string synth = addPlugin("synth.so", NODLET_TEST_VST_SYNTH);
    const std::string crash = addPlugin("crash.so", NODLET_TEST_VST_CRASH);
    const std::string hang = addPlugin("hang.so", NODLET_TEST_VST_HANG);
    addPlugin("Reverb.SO", NODLET_TEST_VST);

    auto first = start();
    EXPECT_EQ(first->format().probeCount(), 4) << "every bundle once, the upper-case one not at all";
    // The gain effect: its default and seven arrangement entries; the
    // instrument without inputs: its default and (0, 1), (0, 2).
    EXPECT_EQ(first->format().getRecords().size(), 11u);
    ASSERT_EQ(shown.shown.size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests how the message
    // begins and leaves the list of problems open.
    EXPECT_EQ(shown.shown[0].rfind("11 VST plugin(s) found\n\nThese VST problems were encountered: \n\n", 0), 0u)
        << shown.shown[0];
    EXPECT_TRUE(log.contains("crashed while probed (signal 4, Illegal instruction) in: " + crash));
    EXPECT_TRUE(log.contains("did not answer within 2 seconds in: " + hang));
    const std::vector<std::string> palette = palettePaths(*first);
    EXPECT_EQ(palette.size(), 11u);
    // The crashing and the hanging plug-in have no records, so neither may turn up in the palette,
    // although both stay in the file lists below.
    for (const std::string& p : palette) {
        EXPECT_EQ(p.find("crash"), std::string::npos);
        EXPECT_EQ(p.find("hang"), std::string::npos);
    }
    EXPECT_NE(std::find(palette.begin(), palette.end(), "VST\tTest Vendor\tTestGain\tdefault ins default outs"),
              palette.end());
    EXPECT_NE(std::find(palette.begin(), palette.end(), "VST Instruments\tTest Vendor\tTestSynth\t0 ins 2 outs"),
              palette.end());
    // Every probed bundle keeps its file-list line, the failed ones too.
    const std::string list = file(VSTFormat::kFileListName);
    for (const std::string& p : {gain, synth, crash, hang})
        EXPECT_NE(list.find(p + ":"), std::string::npos) << p;
    EXPECT_NE(file(VSTFormat::kFileList2Name).find(crash + ","), std::string::npos);
    // Position 0 makes this the first line of the cache. "Acme" is the bundle's folder below the
    // search root, and 1;-1;-1 marks the default entry of a plug-in with several arrangements.
    EXPECT_EQ(file(VSTFormat::kCacheName).find(gain + ";gain;TestGain;Test Vendor;Acme;4242;____;0;1;-1;-1;\n"), 0u);
    first.reset();

    // Nothing changed: nothing probed, nothing shown, the same palette.
    shown.shown.clear();
    auto second = start();
    // The crashing and the hanging bundle are not tried again either. Their file-list lines are
    // enough to know them as unchanged, which spares the user the wait and the message at each
    // start.
    EXPECT_EQ(second->format().probeCount(), 0);
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(palettePaths(*second), palette);
    second.reset();

    // A touched bundle alone is probed again; its records are replaced.
    struct utimbuf later{1900000000, 1900000000};
    // Only the modification time changes, not the content, and that is enough for a new probe. The
    // total stays at 11 because the eight new records of the gain effect take the place of the old
    // ones.
    ASSERT_EQ(::utime(gain.c_str(), &later), 0);
    auto third = start();
    EXPECT_EQ(third->format().probeCount(), 1);
    EXPECT_EQ(third->format().getRecords().size(), 11u);
    EXPECT_EQ(third->format().getFileList().at(gain).modTime, "1900000000");
    third.reset();

    // A deleted bundle goes without a probe or a message.
    shown.shown.clear();
    fs::remove(synth);
    auto fourth = start();
    EXPECT_EQ(fourth->format().probeCount(), 0);
    // The instrument had three of the 11 records, so 8 are left.
    EXPECT_EQ(fourth->format().getRecords().size(), 8u);
    EXPECT_EQ(fourth->format().getFileList().count(synth), 0u);
    EXPECT_TRUE(shown.shown.empty());

    // "&Scan plugins" probes every bundle again, the failed ones too.
    fourth->reloadPath();
    // Three bundles are left: the gain effect, the crashing and the hanging one. An explicit scan
    // does not ask whether they changed, unlike a start.
    EXPECT_EQ(fourth->format().probeCount(), 3);
    EXPECT_EQ(palettePaths(*fourth).size(), 8u);
}

// As wide as the widest plug-in Debian ships: offered by the scan in its
// child, made with every output pin, and each output carries its own signal.
TEST_F(VSTFactoryTest, APluginOfNinetyEightOutputsIsOfferedMadeAndRun)
{
    addPlugin("wide.so", NODLET_TEST_VST_WIDE);
    auto f = start();
    std::vector<FactoryEntry> list;
    f->list(list);
    ASSERT_EQ(list.size(), 1u) << (shown.shown.empty() ? "" : shown.shown[0]);
    EXPECT_EQ(list[0].palettePath, "VST\tTest Vendor\tTestWide");

    ModuleBench bench(44100, 64);
    // The cast gives null both for a failed create and for a module of another class, so the
    // assertion below covers the two.
    auto* made = dynamic_cast<NodletVST*>(f->create(nullptr, list[0].typeId));
    ASSERT_NE(made, nullptr);
    auto& module = bench.load(made);
    ASSERT_NE(module.getEffect(), nullptr);
    ASSERT_EQ(module.getNumInputs(SignalSample), 2u);
    ASSERT_EQ(module.getNumOutputs(SignalSample), 98u);
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, -1.0);
    bench.runBlocks(1);
    for (size_t c = 0; c < 98; ++c) {
        // The first two outputs carry the inputs at half level, 0.5 to 0.25 and -1.0 to -0.5. From
        // output 2 on each has its own constant, 3/256 up to 98/256 for the last. These fractions
        // are exact in binary, so the comparison needs no tolerance, and a swapped or missing
        // output shows.
        const double expected = c == 0 ? 0.25 : c == 1 ? -0.5 : double(c + 1) / 256.0;
        EXPECT_EQ(double(bench.output(c).front()), expected) << "output " << c;
        EXPECT_EQ(double(bench.output(c).back()), expected) << "output " << c;
    }
}

TEST_F(VSTFactoryTest, ReadsTheOlderFileListAndWritesBothAgain)
{
    addPlugin("gain.so", NODLET_TEST_VST);
    start().reset();
    // Leaves only the list with commas. With no probe made, the bundle must have been recognised
    // from that one, and the list with colons must have been written anew.
    fs::remove(appFolder + "/" + VSTFormat::kFileListName);
    auto again = start();
    EXPECT_EQ(again->format().probeCount(), 0);
    EXPECT_EQ(again->format().getRecords().size(), 8u);
    EXPECT_NE(file(VSTFormat::kFileListName).find(root + "/gain.so:"), std::string::npos);
}

// What the progress dialog would show.
struct ProgressSteps : ProgressListener {
    // Each call is turned into one text, so that a whole run can be compared as a list. Calls to
    // idle are only counted, since their number depends on timing.
    void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override
    {
        steps.push_back("begin " + title + "|" + message + "|" + std::to_string(maximum) +
                        (look == Look::Scan ? "|scan" : ""));
    }
    bool update(int64_t value, const std::string& message) override
    {
        steps.push_back(std::to_string(value) + " " + message);
        return true;
    }
    void end() override { steps.push_back("end"); }
    void idle() override { ++idles; }
    std::vector<std::string> steps;
    int idles = 0;
};

TEST_F(VSTFactoryTest, ProbingShowsItsProgressAndAnUnchangedStartShowsNone)
{
    const std::string a = addPlugin("a.so", NODLET_TEST_VST);
    const std::string b = addPlugin("b.so", NODLET_TEST_VST_SYNTH);
    ProgressSteps progress;
    ProgressListener* previous = ProgressListener::installed();
    ProgressListener::install(&progress);
    start().reset();
    // Copied before the steps are cleared, so that the second start is recorded on its own. The
    // checks wait until the former listener is back in place.
    const std::vector<std::string> first = progress.steps;
    progress.steps.clear();
    start().reset();
    ProgressListener::install(previous);
    // The maximum is the number of bundles to probe, here 2, and the values run from 0 to one
    // below it, each with the path of its bundle.
    EXPECT_EQ(first, (std::vector<std::string>{"begin Updating VST plugins cache|Processing : |2|scan",
                                               "0 Processing : " + a, "1 Processing : " + b, "end"}));
    EXPECT_TRUE(progress.steps.empty());
}

TEST_F(VSTFactoryTest, TheProgressKeepsItsShareWhileAProbeRunsAndNoLonger)
{
    addPlugin("slow.so", NODLET_TEST_VST_HANG);
    ProgressSteps progress;
    ProgressListener* previous = ProgressListener::installed();
    ProgressListener::install(&progress);
    // The bundle never answers, so the probe waits the full 600 ms. That makes about 15 shares,
    // and asking for only 5 leaves room for a busy machine.
    start({}, std::chrono::milliseconds(600)).reset();
    ProgressListener::install(previous);
    // 600 ms of waiting for the child: a share about every 40 ms.
    EXPECT_GE(progress.idles, 5);
    EXPECT_EQ(progress.steps.back(), "end");

    // A probe outside a scan calls nobody.
    const int before = progress.idles;
    ProbeRunner::Limits limits;
    limits.timeout = std::chrono::milliseconds(100);
    EXPECT_EQ(ProbeRunner(NODLET_PROBE_PROGRAM, limits).run("vst2", NODLET_TEST_VST_HANG).status,
              ProbeResult::Status::TimedOut);
    EXPECT_EQ(progress.idles, before);
}

TEST_F(VSTFactoryTest, WithoutChangeScanANewBundleWaitsForARescan)
{
    // This start meets an empty folder, so the bundle added next is in none of the stored lists.
    start().reset();
    addPlugin("gain.so", NODLET_TEST_VST);
    writeConfigIntValue(setting::VST_alwaysScan, 0);
    auto f = start();
    EXPECT_EQ(f->format().probeCount(), 0);
    EXPECT_TRUE(palettePaths(*f).empty());
    // The rescan probes the bundle even though the setting is 0, and returns true because
    // something changed. The second call finds nothing new and returns false.
    EXPECT_TRUE(f->rescan());
    EXPECT_EQ(f->format().probeCount(), 1);
    EXPECT_EQ(palettePaths(*f).size(), 8u);
    EXPECT_FALSE(f->rescan());
}

TEST_F(VSTFactoryTest, SearchRootsAreAbsoluteFoldersOnlyAndLinkLoopsEnd)
{
    addPlugin("a/gain.so", NODLET_TEST_VST);
    // With this link the folder contains itself, and the next one gives it a second name. The
    // bundle can then be reached as a/gain.so, b/gain.so or a/loop/a/gain.so, and a search that
    // follows links blindly would not end.
    fs::create_directory_symlink(root, root + "/a/loop");
    fs::create_directory_symlink(root + "/a", root + "/b");
    // The first folder repeats the one from the setting and must be searched once only. The
    // relative and the empty one are dropped, which leaves root alone.
    auto f = start({root, "relative/vst", ""});
    ASSERT_EQ(f->format().getRecords().size(), 8u) << "the bundle once, as one path";
    EXPECT_EQ(f->format().getRecords().begin()->first, root + "/a/gain.so");
    EXPECT_EQ(f->format().defaultSearchFolders(), std::vector<std::string>{root});

    writeConfigStringValue(setting::VST_path, "vst");
    // The absolute folder in second place does not help: the first entry is relative, so the
    // default falls back to .vst in the home folder.
    ScopedEnv vstPath{"VST_PATH", "relative:" + root};
    ScopedEnv home{"HOME", scratch / "home"};
    EXPECT_EQ(f->format().defaultFolder(), scratch / "home/.vst") << "a relative setting or first entry is not searched";
}

// Debian's plug-ins as a user has them: found in their folders, probed in
// the probe program beside a crashing and a hanging one, listed, made by
// type id and rendered; the next start loads none of them.
TEST_F(VSTFactoryTest, DebianPluginsAreFoundProbedListedCreatedAndRendered)
{
    constexpr const char* kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";
    // The test needs the installed packages, so it is skipped where they are missing and does not
    // fail.
    if (!fs::exists(kEqualiser) || !fs::exists("/usr/lib/lxvst"))
        GTEST_SKIP() << "Debian's dpf-plugins-vst and dragonfly-reverb-vst are not installed";
    fs::create_directories(root + "/Debian");
    fs::create_symlink(kEqualiser, root + "/Debian/3BandEQ-vst.so");
    addPlugin("crash.so", NODLET_TEST_VST_CRASH);
    addPlugin("hang.so", NODLET_TEST_VST_HANG);

    auto f = start({"/usr/lib/lxvst"});
    std::vector<FactoryEntry> list;
    f->list(list);
    const auto eq = std::find_if(list.begin(), list.end(),
                                 [](const FactoryEntry& e) { return e.palettePath == "VST\tDISTRHO\t3 Band EQ"; });
    ASSERT_NE(eq, list.end());
    EXPECT_EQ(eq->typeId, "1144210769");
    EXPECT_EQ(eq->displayName, "3 Band EQ");
    // How many of these are installed can vary, so they are counted here, and the size of the
    // whole list is checked against that count plus the equaliser.
    const size_t reverbs = std::count_if(list.begin(), list.end(), [](const FactoryEntry& e) {
        return e.palettePath.rfind("VST\tMichael Willis", 0) == 0 &&
               e.palettePath.find("\tDragonfly ") != std::string::npos;
    });
    EXPECT_GE(reverbs, 1u);
    EXPECT_EQ(list.size(), reverbs + 1) << "neither the crashing nor the hanging plug-in is listed";
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].rfind(std::to_string(list.size()) + " VST plugin(s) found", 0), 0u);
    EXPECT_TRUE(log.contains("crashed while probed (signal 4, Illegal instruction) in: " + root + "/crash.so"));
    EXPECT_TRUE(log.contains("did not answer within 2 seconds in: " + root + "/hang.so"));

    ModuleBench bench(44100, 64);
    auto* made = dynamic_cast<NodletVST*>(f->create(nullptr, "1144210769"));
    ASSERT_NE(made, nullptr);
    auto& module = bench.load(made);
    ASSERT_NE(module.getEffect(), nullptr);
    // As many samples as 200 blocks of 64 use up, about 0.29 seconds at 44100 Hz.
    std::vector<Sample> sine(64 * 200);
    for (size_t t = 0; t < sine.size(); ++t)
        sine[t] = Sample(0.5 * std::sin(2 * M_PI * 440.0 * double(t) / 44100.0));
    bench.setInput(0, sine);
    bench.setInput(1, sine);
    bench.runBlocks(200);
    double sum = 0.0;
    // Measures the second half only, so that the plug-in's first blocks do not count. A sine of
    // amplitude 0.5 has an RMS of about 0.354, so the limit of 0.05 proves that sound comes
    // through, not how loud it should be.
    for (size_t t = 64 * 100; t < 64 * 200; ++t) {
        ASSERT_TRUE(std::isfinite(double(bench.output(0)[t])));
        sum += double(bench.output(0)[t]) * double(bench.output(0)[t]);
    }
    EXPECT_GT(std::sqrt(sum / (64 * 100)), 0.05);

    auto next = start({"/usr/lib/lxvst"});
    EXPECT_EQ(next->format().probeCount(), 0);
    std::vector<FactoryEntry> again;
    next->list(again);
    EXPECT_EQ(again.size(), list.size());
}

// After a parameter change the state stored in the patch gives a second
// module of the same type the same state bytes and the sound of a module
// set by hand.
TEST_F(VSTFactoryTest, ADebianPluginKeepsItsStateThroughThePatch)
{
    constexpr const char* kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";
    if (!fs::exists(kEqualiser))
        GTEST_SKIP() << "Debian's dpf-plugins-vst is not installed";
    fs::create_symlink(kEqualiser, root + "/3BandEQ-vst.so");
    auto f = start();
    std::vector<Sample> sine(64 * 300);
    for (size_t t = 0; t < sine.size(); ++t)
        sine[t] = Sample(0.5 * std::sin(2 * M_PI * 3000.0 * double(t) / 44100.0));
    // Gives the last 100 of 300 blocks. The offset counts from the first block the bench ever ran,
    // so it fits only benches that were not run before.
    auto render = [&](ModuleBench& bench) {
        bench.setInput(0, sine);
        bench.setInput(1, sine);
        bench.runBlocks(300);
        return std::vector<Sample>(bench.output(0).begin() + 64 * 200, bench.output(0).end());
    };

    ModuleBench saved(44100, 64);
    auto& a = saved.load(dynamic_cast<NodletVST*>(f->create(nullptr, "1144210769")));
    ASSERT_NE(a.getEffect(), nullptr);
    saved.setParameter(0, 0.1);
    saved.setParameter(3, 0.8);
    saved.runBlocks(1);
    // Stores the plug-in's state in the module's properties, as saving a patch would. The loop
    // further down carries them to the second module.
    a.preSave();
    ASSERT_TRUE(a.hasProperty("VSTChunk"));

    ModuleBench byHand(44100, 64);
    byHand.load(dynamic_cast<NodletVST*>(f->create(nullptr, "1144210769")));
    byHand.setParameter(0, 0.1);
    byHand.setParameter(3, 0.8);

    ModuleBench loaded(44100, 64);
    auto& b = loaded.load(dynamic_cast<NodletVST*>(f->create(nullptr, "1144210769")));
    // Not every key has to be present, so only those that the first module has are copied.
    for (const char* key : {"VSTChunkCompressed", "VSTChunk", "VSTChunkSum", "VSTChunkSize", "curProg"})
        if (a.hasProperty(key))
            b.setProperty(key, a.getProperty(key));
    // Hands the copied state to the plug-in and removes the property, so the parameter values
    // checked next come from the plug-in's restored state and not from a call on this module.
    b.postLoad();
    EXPECT_FALSE(b.hasProperty("VSTChunk"));
    EXPECT_FLOAT_EQ(b.getParameterValue(0), 0.1f);
    EXPECT_FLOAT_EQ(b.getParameterValue(3), 0.8f);
    EXPECT_FLOAT_EQ(a.getParameterValue(3), 0.8f);

    // The plug-in's own smoothing makes a module set by hand differ from a
    // restored one in the last bits; it must sound the same.
    auto rms = [](const std::vector<Sample>& x) {
        double sum = 0.0;
        for (Sample s : x)
            sum += double(s) * double(s);
        return std::sqrt(sum / double(x.size()));
    };
    // Levels are compared in place of samples, with 1 percent allowed either way.
    const double expected = rms(render(byHand));
    EXPECT_NEAR(rms(render(loaded)), expected, expected * 0.01);
    // Saving the restored module again closes the circle: the bytes and their sum must equal the
    // first ones, even after 300 rendered blocks.
    b.preSave();
    EXPECT_EQ(b.getProperty("VSTChunk"), a.getProperty("VSTChunk")) << "the same state bytes";
    EXPECT_EQ(b.getProperty("VSTChunkSum"), a.getProperty("VSTChunkSum"));
}

// Records written by hand into the caches, with "VST.alwaysScan" 0 so that
// the factory takes them as they are.
class VSTFactoryCacheTest : public VSTFactoryTest {
protected:
    // Writes the cache and a matching file list, taking the text before the first ';' as the path.
    // The size and time of ":1:1" fit no real bundle, which does not matter with scanning at 0,
    // since the files are not compared then.
    std::unique_ptr<VSTFactory> startWith(const std::vector<std::string>& lines, int32_t alwaysScan = 0)
    {
        std::string cache, list;
        for (const std::string& l : lines) {
            cache += l + "\n";
            list += l.substr(0, l.find(';')) + ":1:1\n";
        }
        scratch.write("app/" + std::string(VSTFormat::kCacheName), cache);
        scratch.write("app/" + std::string(VSTFormat::kFileListName), list);
        writeConfigIntValue(setting::VST_alwaysScan, alwaysScan);
        return start();
    }
    static std::vector<std::pair<std::string, std::string>> entries(VSTFactory& f)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [e, path] : f.getEntries())
            out.emplace_back(e.palettePath, e.displayName);
        return out;
    }
};

TEST_F(VSTFactoryCacheTest, PalettePathsFollowTheSortingSettingsAndStayUnique)
{
    // The first record has a folder of two levels, the second no name of its own, and the last two
    // are arrangements of one bundle. Without sorting by company, "Effects/Space" becomes two
    // palette levels. The nameless one shows its bundle name under both settings, and counts of -1
    // read as "default".
    const std::vector<std::string> lines = {
        "/v/Effects/Space/Reverb.so;Reverb;Big Reverb;Acme;Effects/Space;1;aaaa;0;0;0;0;",
        "/v/Synth.so;Synth;;Acme;;2;bbbb;1;0;0;0;",
        "/v/Surround.so;Surround;Round;Acme;;3;cccc;0;1;-1;-1;",
        "/v/Surround.so;Surround;Round;Acme;;3_1_2;cccc;0;1;1;2;",
    };
    struct Case {
        int32_t byCompany, byName;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {1, 1,
         {{"VST Instruments\tAcme\tSynth", "Synth"},
          {"VST\tAcme\tBig Reverb", "Big Reverb"},
          {"VST\tAcme\tRound\tdefault ins default outs", "Round default ins default outs"},
          {"VST\tAcme\tRound\t1 ins 2 outs", "Round 1 ins 2 outs"}}},
        {0, 0,
         {{"VST Instruments\tSynth", "Synth"},
          {"VST\tEffects\tSpace\tReverb", "Reverb"},
          {"VST\tSurround\tdefault ins default outs", "Surround default ins default outs"},
          {"VST\tSurround\t1 ins 2 outs", "Surround 1 ins 2 outs"}}},
    };
    for (const Case& c : cases) {
        writeConfigIntValue(setting::VST_sortCompanyNames, c.byCompany);
        writeConfigIntValue(setting::VST_sortInternalNames, c.byName);
        auto f = startWith(lines);
        auto got = entries(*f);
        // Both lists are sorted, as the order of the entries is not what is tested here.
        std::sort(got.begin(), got.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.byCompany << c.byName;
        // A fresh build of the same records gives the same entries.
        f->clearCaches();
        auto again = entries(*f);
        std::sort(again.begin(), again.end());
        EXPECT_EQ(again, expected);
    }
}

TEST_F(VSTFactoryCacheTest, DuplicatePalettePathsGetTheBundleNameThenANumber)
{
    auto f = startWith({
        "/v/a/Reverb.so;Reverb;Reverb;Acme;;1;aaaa;0;0;0;0;",
        "/v/b/Other.so;Other;Reverb;Acme;;2;bbbb;0;0;0;0;",
        "/v/c/Other.so;Other;Reverb;Acme;;3;cccc;0;0;0;0;",
        "/v/d/Other.so;Other;Reverb;Acme;;4;dddd;0;0;0;0;",
        "/v/e/Twin.so;Twin;Twin;Acme;;4;eeee;0;0;0;0;",
    });
    // Two entries share the type id 4, so the map keeps the later one. The checks use ids 1 to 3,
    // and the total is taken from the entries themselves.
    std::map<std::string, std::pair<std::string, std::string>> byId;
    for (const auto& [e, path] : f->getEntries())
        byId[e.typeId] = {e.palettePath, e.displayName};
    EXPECT_EQ(byId["1"], std::make_pair(std::string("VST\tAcme\tReverb"), std::string("Reverb")));
    // The plain path went to the first record, so this one adds its bundle name. For id 3 "Reverb
    // (Other)" is taken as well, which leaves the number: "Reverb_1".
    EXPECT_EQ(byId["2"], std::make_pair(std::string("VST\tAcme\tReverb (Other)"), std::string("Reverb (Other)")));
    EXPECT_EQ(byId["3"], std::make_pair(std::string("VST\tAcme\tReverb_1"), std::string("Reverb_1")));
    // A later cache line of a known type id is still read (the first probe
    // kept it); the palette offers both.
    EXPECT_EQ(f->getEntries().size(), 5u);
}

TEST_F(VSTFactoryCacheTest, CreatesModulesByTypeIdAndAlias)
{
    // Has to be a library that can be loaded, since create makes real modules from these records.
    const std::string path = NODLET_TEST_VST;
    auto f = startWith({path + ";nodlet_testvst;TestGain;Test Vendor;;4242;Tg42;0;0;0;0;",
                        path + ";nodlet_testvst;TestGain;Test Vendor;;1886151033_6_6;play;0;1;6;6;"});
    FakeNodletContext context;
    // Each module is deleted at the end of its round, yet the names run on from _0 to _2, so a
    // number is not given out again.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Nodlet> made(f->create(&context, "4242"));
        ASSERT_NE(made, nullptr);
        auto* vst = dynamic_cast<NodletVST*>(made.get());
        ASSERT_NE(vst, nullptr);
        EXPECT_EQ(vst->getTypeId(), "4242");
    }
    std::vector<std::string> names;
    for (const InstanceEvent& e : context.events)
        if (e.kind == InstanceEvent::Rename)
            names.emplace_back(e.longText());
    EXPECT_EQ(names, (std::vector<std::string>{"TestGain_0", "TestGain_1", "TestGain_2"}));
    EXPECT_NE(std::unique_ptr<Nodlet>(f->create(nullptr, "Tg42")), nullptr) << "the four characters are an alias";
    // An id that is neither a record nor an alias gives no module.
    EXPECT_EQ(f->create(nullptr, "777"), nullptr);

    const auto aliases = f->getIdAliases();
    // No record has this id with 0 inputs. The alias leads to the one with six inputs and six
    // outputs, and so do the four characters "play".
    ASSERT_TRUE(aliases.count("1886151033_0_6"));
    EXPECT_EQ(aliases.at("1886151033_0_6").targetTypeId, "1886151033_6_6");
    EXPECT_EQ(aliases.at("1886151033_0_6").factory, f.get());
    EXPECT_EQ(aliases.at("Tg42").targetTypeId, "4242");
    EXPECT_EQ(aliases.at("play").targetTypeId, "1886151033_6_6");
    EXPECT_EQ(aliases.size(), 12u);
}

TEST_F(VSTFactoryCacheTest, AliasesOfVanishedPluginsThatNameEachOtherEndInNoModule)
{
    // Both bundles are gone at start: their records go, their aliases stay.
    auto f = startWith({"/v/a.so;a;A;Acme;;R;Q;0;0;0;0;", "/v/b.so;b;B;Acme;;Q;R;0;0;0;0;"}, 2);
    EXPECT_TRUE(f->format().getRecords().empty());
    // Q is an alias of R and R an alias of Q, with no record behind either. Following them without
    // a stop would go round for ever, so the lookup has to give up and return null.
    EXPECT_EQ(f->create(nullptr, "Q"), nullptr);
    EXPECT_EQ(f->create(nullptr, "R"), nullptr);
}

TEST_F(VSTFactoryCacheTest, DebugSettingLogsEveryCallOfThePlugins)
{
    writeConfigIntValue(setting::VST_debug, 1);
    auto f = startWith({});
    // The setting is read when the factory starts, so it can be changed back at once, before a
    // failing check could leave it behind.
    writeConfigIntValue(setting::VST_debug, 2);
    // The flag is shared by all modules, so it is read and switched off in one step. It is on
    // again below just for the single call whose log line is checked.
    const bool on = NodletVST::debugLogging.exchange(false);
    EXPECT_TRUE(on);
    EXPECT_TRUE(log.has("VST Plugin debugging turned on, THIS MIGHT slow down Nodlet!"));
    NodletVST::debugLogging = true;
    // A call without an effect cannot be tied to a module. It is answered all the same, and its
    // log line says "(no module)".
    EXPECT_EQ(NodletVST::hostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f), NodletVST::kHostVersion);
    NodletVST::debugLogging = false;
    EXPECT_TRUE(log.has("VST callback audioMasterVersion index 0 value 0 opt 0 (no module)"));
}

TEST(VSTFactorySummaryTest, LongSummariesAreCutForTheMessage)
{
    // 255 characters still pass whole. One more cuts the text to 225, and with the 29 characters
    // of the note the result is 254 long, again within the limit.
    EXPECT_EQ(VSTFormat::shortenSummary(std::string(255, 'x')), std::string(255, 'x'));
    EXPECT_EQ(VSTFormat::shortenSummary(std::string(256, 'x')),
              std::string(225, 'x') + "... [more in nodlet.log file]");
}

} // namespace
} // namespace tarvik::test
