/*
 * Exercises preset files from the folder lookup up to the module's commands, panel calls and OSC
 * methods. A component name of the form "maker: unit" gives the folder, the files found there form
 * a tree, and that tree feeds the preset choices between the factory entries and "User". Saving
 * goes either by name into the user folder or by full path from the panel, which also updates the
 * list. The fixture redirects the user's data and documents folders into a scratch folder, which
 * the expected paths rely on.
 */
#include "hosts/au/AUPresetFiles.h"
#include "hosts/au/AUTestSupport.h"
#include "model/context/OSCArgument.h"
#include "support/ScratchFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tarvik::test {
namespace {

using namespace au;
using namespace aupreset;

// A preset file as a unit writes it (codes as signed 32-bit integers).
std::string presetXml(const std::string& name, uint32_t subType, uint32_t maker, const char* version = "0",
                      uint32_t type = kTypeEffect)
{
    // Only the identifying keys are written, no parameter state; a case that needs state inserts
    // it before the closing dict.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    xml += "<key>name</key><string>" + name + "</string>\n";
    xml += "<key>type</key><integer>" + std::to_string(int32_t(type)) + "</integer>\n";
    xml += "<key>subtype</key><integer>" + std::to_string(int32_t(subType)) + "</integer>\n";
    xml += "<key>manufacturer</key><integer>" + std::to_string(int32_t(maker)) + "</integer>\n";
    // A null version leaves the key out altogether, which is a different case from a version of
    // "0".
    if (version)
        xml += std::string("<key>version</key><integer>") + version + "</integer>\n";
    return xml + "</dict>\n</plist>\n";
}

// Gives each case its own user folders, along with helpers for expected paths, components and
// extra unit bundles. Modules must be loaded after the files or bundles they should find, since
// the unit and its preset list are looked up during load().
class NodletAUPresetFilesTest : public TestUnitTest {
protected:
    // Builds the expected path independently of the code under test, maker folder first and then
    // the unit.
    std::string userFolder(const std::string& maker, const std::string& unit) const
    {
        return scratch / ("data/Tarvik/Library/Audio/Presets/" + maker + "/" + unit);
    }
    // Only the name varies. The codes stay those of the gain unit, so the files must carry the
    // same subtype and maker to be listed, whatever the component is called.
    PAUComponent named(const std::string& name) const
    {
        PAUComponent c;
        c.name = name;
        c.desc = {kTypeEffect, fourCC("tgan"), kTestMaker, 0, 0};
        return c;
    }
    // Returns paths relative to the Gain folder in tree order. A null tree gives an empty list.
    // The prefix that is cut off is always Gain's, so the helper does not suit a component with
    // another name.
    std::vector<std::string> treeNames(const PAUComponent& c)
    {
        std::vector<std::string> files;
        if (auto tree = PmakeAUPresetTree(&c, kDomainUser))
            flattenAUPresetTree(*tree, files);
        for (std::string& f : files)
            f = f.substr(userFolder("Tarvik Tests", "Gain").size() + 1);
        return files;
    }
    // A bundle of more units of the test object, scanned besides the others.
    void addUnits(const std::string& components)
    {
        // The binary goes into a subfolder beside Info.plist, as the scan expects for this
        // platform.
        const std::string contents = "units/Extra.component/Contents";
        scratch.write(contents + "/Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "<key>CFBundleName</key><string>Extra</string><key>AudioComponents</key><array>" +
                          components + "</array></dict></plist>\n");
        const std::string code = scratch / (contents + "/x86_64-linux");
        std::filesystem::create_directories(code);
        // The bundle has no code of its own. A link to the test library lets the factoryFunction
        // named in the entry resolve to a function already built there.
        std::filesystem::create_symlink(NODLET_TEST_UNITS_SO, code + "/Extra.so");
        useTestUnitFolders({scratch / "units"});
    }
    // Must stay above the two environment overrides: members are built in the order declared, and
    // both overrides take their path from this folder. It is also destroyed after them.
    ScratchFolder scratch;
    ScopedEnv data{"XDG_DATA_HOME", scratch / "data"};
    ScopedEnv documents{"XDG_DOCUMENTS_DIR", scratch / "Documents"};
};

TEST_F(NodletAUPresetFilesTest, NamesAndFoldersComeFromTheComponentName)
{
    std::string unit, maker, folder;
    const PAUComponent two = named("Maker:  Unit Two");
    // The colon splits the name and the blanks after it are dropped, so "Maker:  Unit Two" gives
    // "Maker" and "Unit Two".
    EXPECT_EQ(PgetAUNames(&two, &unit, &maker), 0);
    EXPECT_EQ(maker, "Maker");
    EXPECT_EQ(unit, "Unit Two");
    EXPECT_EQ(PfindAUPresetFolder(&two, kDomainUser, false, folder), 0);
    EXPECT_EQ(folder, userFolder("Maker", "Unit Two"));
    EXPECT_FALSE(std::filesystem::exists(folder)) << "a lookup creates nothing";
    // The third argument asks for the folder to be created; the path is the same as from the
    // lookup.
    EXPECT_EQ(PfindAUPresetFolder(&two, kDomainUser, true, folder), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(PfindAUPresetFolder(&two, kDomainUser, true, folder), 0) << "an existing folder is found";
    // This domain lies outside the scratch folder, so the case looks it up without creating it.
    EXPECT_EQ(PfindAUPresetFolder(&two, kDomainLocal, false, folder), 0);
    EXPECT_EQ(folder, "/usr/local/share/tarvik/Library/Audio/Presets/Maker/Unit Two");

    const PAUComponent noColon = named("Maker Unit");
    // Maker may be null when the caller wants just the unit name; the missing colon is still what
    // gets reported.
    EXPECT_EQ(PgetAUNames(&noColon, &unit, nullptr), kNoColon);
    EXPECT_EQ(PfindAUPresetFolder(&noColon, kDomainUser, true, folder), kNoColon);
    EXPECT_EQ(PmakeAUPresetTree(&noColon, kDomainUser), nullptr);
    const PAUComponent longName = named(std::string(79, 'm') + ": Unit");
    // The same long name gives one code for a lookup and another when creating, so a caller can
    // tell the two apart.
    EXPECT_EQ(PfindAUPresetFolder(&longName, kDomainUser, false, folder), kNameTooLong);
    EXPECT_EQ(PfindAUPresetFolder(&longName, kDomainUser, true, folder), kNameTooLongCreating);
    // As a folder name ".." would lead from the maker's folder back up to Presets, so it is
    // refused even with creation asked for.
    const PAUComponent up = named("Maker: ..");
    EXPECT_EQ(PfindAUPresetFolder(&up, kDomainUser, true, folder), kNoFolderPath);
    EXPECT_EQ(PgetAUNames(nullptr, &unit, &maker), kNoUnit);
}

TEST_F(NodletAUPresetFilesTest, OnlyFittingFilesAreListedSortedIgnoringCase)
{
    const std::string f = userFolder("Tarvik Tests", "Gain");
    const uint32_t sub = fourCC("tgan");
    // write() takes paths relative to the scratch folder, so its own path and the slash after it
    // are cut off.
    scratch.write(f.substr(scratch.path().size() + 1) + "/b.aupreset", presetXml("b", sub, kTestMaker));
    scratch.write(f.substr(scratch.path().size() + 1) + "/A/one.aupreset", presetXml("one", sub, kTestMaker));
    scratch.write(f.substr(scratch.path().size() + 1) + "/C.AUPRESET", presetXml("C", sub, kTestMaker));
    // The type code is not compared: this file names another type but is still in the expected
    // list, unlike those with a foreign subtype or maker below.
    scratch.write(f.substr(scratch.path().size() + 1) + "/other type.aupreset",
                  presetXml("t", sub, kTestMaker, "0", kTypeMusicDevice));
    const std::string rel = f.substr(scratch.path().size() + 1);
    scratch.write(rel + "/v1.aupreset", presetXml("v1", sub, kTestMaker, "1"));
    // A file without a version is left out just like one with version 1, so a missing key does not
    // count as 0.
    scratch.write(rel + "/noversion.aupreset", presetXml("nv", sub, kTestMaker, nullptr));
    scratch.write(rel + "/maker.aupreset", presetXml("m", sub, fourCC("Othr")));
    scratch.write(rel + "/sub.aupreset", presetXml("s", fourCC("tsyn"), kTestMaker));
    scratch.write(rel + "/broken.aupreset", "<plist><dict><key>");
    scratch.write(rel + "/notes.txt", presetXml("x", sub, kTestMaker));
    // Nested, so that pruning has to work upwards: Emptier goes first, and Empty is then empty
    // itself.
    std::filesystem::create_directories(f + "/Empty/Emptier");
    scratch.write(rel + "/locked.aupreset", presetXml("locked", sub, kTestMaker));
    // Mode 0 keeps an ordinary user from reading the file, so it cannot be checked and is left
    // out.
    chmod((f + "/locked.aupreset").c_str(), 0);
    // A link back up would walk forever.
    symlink(f.c_str(), (f + "/A/loop").c_str());
    // Root reads the file in spite of its mode, so the expected list depends on who runs the test.
    const bool root = geteuid() == 0;

    const PAUComponent gain = named("Tarvik Tests: Gain");
    // Case is ignored when sorting. By byte value "C.AUPRESET" would come before "b.aupreset".
    std::vector<std::string> expected = {"A/one.aupreset", "b.aupreset", "C.AUPRESET"};
    if (root)
        expected.push_back("locked.aupreset");
    expected.push_back("other type.aupreset");
    EXPECT_EQ(treeNames(gain), expected);
    auto tree = PmakeAUPresetTree(&gain, kDomainUser);
    ASSERT_NE(tree, nullptr);
    // Checked first because children[0] is read next.
    ASSERT_GE(tree->children.size(), 3u);
    EXPECT_TRUE(tree->children[0].folder) << "the folder A sorts with the files";
    for (const AUPresetNode& n : tree->children)
        EXPECT_NE(n.path, f + "/Empty") << "a folder of empty folders leaves no node";
}

TEST_F(NodletAUPresetFilesTest, NoFittingFileGivesNoTree)
{
    const PAUComponent gain = named("Tarvik Tests: Gain");
    // First the folder itself is missing, then it exists with nothing but an empty subfolder. Both
    // give null, so a caller needs one test for "no presets".
    EXPECT_EQ(PmakeAUPresetTree(&gain, kDomainUser), nullptr);
    std::filesystem::create_directories(userFolder("Tarvik Tests", "Gain") + "/Sub");
    EXPECT_EQ(PmakeAUPresetTree(&gain, kDomainUser), nullptr);
}

TEST_F(NodletAUPresetFilesTest, FileNamesKeepToTheFileSystemsLimits)
{
    // An empty file field means that only the general limits are checked. The 300-byte name is cut
    // to 239, which with the 9 bytes of the extension makes 248. The last name has 150 + 100 + 2 =
    // 252 bytes, fits by itself, and exceeds 255 only once the extension is added.
    struct Case {
        std::string name, file;
    } cases[] = {
        {"Warm", "Warm.aupreset"},
        {"Warm.AUPRESET", "Warm.AUPRESET"},
        {std::string(300, 'x'), std::string(239, 'x') + ".aupreset"},
        {std::string(150, 'x') + std::string(100, 'e') + "\xc3\xa9", ""},
    };
    for (const Case& c : cases) {
        const std::string file = presetFileNameOf(c.name);
        // An extension already present is kept in its own case and not doubled, as the second row
        // shows.
        if (!c.file.empty()) {
            EXPECT_EQ(file, c.file);
        }
        EXPECT_LE(file.size(), 255u);
        // The size is tested first, since for a shorter name size() - 9 would wrap around and
        // compare() would throw.
        EXPECT_TRUE((file.size() >= 9 && file.compare(file.size() - 9, 9, ".aupreset") == 0) ||
                    file == "Warm.AUPRESET");
    }
}

TEST_F(NodletAUPresetFilesTest, TheSaveCommandWritesANamedFileInTheUserFolder)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    const std::string folder = userFolder("Tarvik Tests", "Gain");
    // The folder does not exist yet, so the command has to create it on the way.
    EXPECT_TRUE(m.executeCommand("AU_SavePreset", "Warm"));
    PPlistNode saved;
    ASSERT_TRUE(readAUPresetFile(folder + "/Warm.aupreset", saved));
    ASSERT_NE(saved.find("name"), nullptr);
    EXPECT_EQ(saved.find("name")->textValue(), "Warm");
    EXPECT_NE(saved.find("p0.0.0"), nullptr) << "the unit's state is in the file";

    const std::string longName(300, 'L');
    EXPECT_TRUE(m.executeCommand("AU_SavePreset", longName));
    // The file name is shortened while the stored name is not, so the file has to be looked up
    // through presetFileNameOf().
    ASSERT_TRUE(readAUPresetFile(folder + "/" + presetFileNameOf(longName), saved));
    EXPECT_EQ(saved.find("name")->textValue(), longName) << "the stored name is whole";

    // A refused name still returns true: the command counts as handled although nothing is
    // written. False is what a failed write returns, as shown further down.
    for (const char* refused : {"", "/", ".", "..", "../../escape", "a/b"})
        EXPECT_TRUE(m.executeCommand("AU_SavePreset", refused)) << refused;
    // Two steps up from the unit's folder is Presets, so this is where "../../escape" would have
    // landed.
    EXPECT_FALSE(std::filesystem::exists(scratch / "data/Tarvik/Library/Audio/Presets/escape.aupreset"));
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(scratch / "data"))
        files += e.is_regular_file();
    // The two files are Warm and the long name; a leftover from a refused name would raise the
    // count.
    EXPECT_EQ(files, 2u) << "refused names write nothing, no temporary file stays";

    // A failed write is reported, and the command says so.
    chmod(folder.c_str(), 0500);
    // Mode 0500 does not stop root from writing, so the failure can be expected only for an
    // ordinary user.
    if (geteuid() != 0) {
        EXPECT_FALSE(m.executeCommand("AU_SavePreset", "Blocked"));
        EXPECT_TRUE(log.contains("could not write the preset file"));
    }
    // Removing the files inside needs write permission on the folder, so it is given back before
    // the scratch folder is cleared.
    chmod(folder.c_str(), 0700);
}

TEST_F(NodletAUPresetFilesTest, APanelSaveJoinsTheListAtItsSortedPlace)
{
    // The files are written before the module is loaded, because the choices are put together
    // during load().
    const std::string rel = userFolder("Tarvik Tests", "Synth").substr(scratch.path().size() + 1);
    for (const char* name : {"Alpha", "Gamma"})
        scratch.write(rel + "/" + name + ".aupreset", presetXml(name, fourCC("tsyn"), kTestMaker, "0", kTypeMusicDevice));
    NodletAU& m = load(makeUnitModule(kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    Parameter* number = m.getParameter(Nodlet::ParamPresetNumber);
    ASSERT_NE(number, nullptr);
    // Three factory presets take 0 to 2, the files follow in sorted order, and "User" closes the
    // list.
    ASSERT_EQ(number->getChoices(), (std::vector<std::string>{"Init", "Bright", "Dark", "Alpha", "Gamma", "User"}));

    const std::string path = userFolder("Tarvik Tests", "Synth") + "/Beta.aupreset";
    ASSERT_TRUE(m.savePresetFile(path));
    EXPECT_EQ(number->getChoices(),
              (std::vector<std::string>{"Init", "Bright", "Dark", "Alpha", "Beta", "Gamma", "User"}));
    // Saving also selects the new entry: after the three factory presets and Alpha at 3, Beta
    // lands at 4.
    EXPECT_EQ(bench.parameterInt(Nodlet::ParamPresetNumber), 4);
    EXPECT_DOUBLE_EQ(number->getMax(), 6.0);
    const auto& numbers = m.getPresetIndexToNumber();
    // The map from index to number has to shift together with the choices. After the insert Gamma
    // is at 5 with -2 and "User" at 6 with -1; a stale map would make Gamma act as "User".
    EXPECT_EQ(numbers.at(5), -2);
    EXPECT_EQ(numbers.at(6), -1);
    PPlistNode saved;
    ASSERT_TRUE(readAUPresetFile(path, saved));
    // A panel save gets a path and no name, so the stored name is the file name without its
    // extension.
    EXPECT_EQ(saved.find("name")->textValue(), "Beta");

    // Choosing the moved entries reaches the right files and "User".
    ASSERT_TRUE(m.savePresetFile(userFolder("Tarvik Tests", "Synth") + "/aardvark.aupreset"));
    // Sorting covers the file entries alone, so the first place a saved file can take is index 3.
    EXPECT_EQ(number->getChoices()[3], "aardvark") << "never among the factory presets";
    // aardvark has moved Gamma from 5 to 6 and "User" to 7. Gamma is found by name although the
    // number passed is 0, and an unknown name with -1 ends at "User".
    EXPECT_EQ(m.findPresetIndex(0, "Gamma"), 6);
    EXPECT_EQ(m.findPresetIndex(-1, "no such"), 7);

    ASSERT_TRUE(m.savePresetFile(userFolder("Tarvik Tests", "Synth") + "/Gamma.aupreset"));
    // Three factory presets, four files and "User" make 8. The selection still moves to the file
    // just saved.
    EXPECT_EQ(number->getChoices().size(), 8u) << "saving over a listed file adds no entry";
    EXPECT_EQ(bench.parameterInt(Nodlet::ParamPresetNumber), 6);
}

TEST_F(NodletAUPresetFilesTest, AFailedPanelSaveIsReportedAndNotListed)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    Parameter* number = m.getParameter(Nodlet::ParamPresetNumber);
    // A copy and not a reference, so a change to the live list cannot alter what it is compared
    // with.
    const auto before = number->getChoices();
    // The parent folder is missing and a panel save does not create it, unlike the save command
    // with its own folder.
    EXPECT_FALSE(m.savePresetFile(scratch / "missing/folder/X.aupreset"));
    EXPECT_TRUE(log.contains("Error with SaveAUStateToPresetFile: "));
    EXPECT_EQ(number->getChoices(), before);
}

TEST_F(NodletAUPresetFilesTest, AUnitNameWithoutColonGetsItsFileButNoListEntry)
{
    // The bundle must be in place before load(). Its unit name has no colon, so no maker and no
    // preset folder can be derived from it.
    addUnits("<dict><key>type</key><string>aufx</string><key>subtype</key><string>tnoc</string>"
             "<key>manufacturer</key><string>Tstv</string><key>name</key><string>No Colon Gain</string>"
             "<key>version</key><integer>1</integer><key>factoryFunction</key><string>testGainFactory</string></dict>");
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tnoc", 2, 2, "No Colon"));
    ASSERT_TRUE(m.isEnabled());
    Parameter* number = m.getParameter(Nodlet::ParamPresetNumber);
    const auto before = number->getChoices();
    const std::string chosen = scratch / "Chosen.aupreset";
    // False here does not mean that nothing was written. The file goes to the chosen path first,
    // and the step that needs the unit's folder then fails with the logged code.
    EXPECT_FALSE(m.savePresetFile(chosen));
    EXPECT_TRUE(std::filesystem::exists(chosen)) << "the confirmed file is written all the same";
    EXPECT_TRUE(log.contains("Error with SaveAUStateToPresetFile: -2070"));
    EXPECT_EQ(number->getChoices(), before);
    // The command needs that folder before it can write, so it leaves no file, yet it still
    // returns true.
    EXPECT_TRUE(m.executeCommand("AU_SavePreset", "Warm"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "data/Tarvik")) << "the command finds no folder and writes nothing";
}

TEST_F(NodletAUPresetFilesTest, RestoringAFileHandsItsStateToTheUnit)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    std::string xml = presetXml("Half", fourCC("tgan"), kTestMaker);
    // The inserted key carries the state: it sets parameter 0 in the global scope to 0.5, which is
    // then read back from the unit.
    xml.insert(xml.find("</dict>"), "<key>p0.0.0</key><real>0.5</real>\n");
    const std::string file = scratch.write("Half.aupreset", xml);
    EXPECT_EQ(PrestoreAUPresetFile(m.getUnit(), file), 0);
    float gain = 0;
    m.getUnit()->getParameter(0, kScopeGlobal, 0, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    // Moved away from 0.5, so that a later 0.5 can come only from loading the file.
    m.getUnit()->setParameter(0, kScopeGlobal, 0, 1.5f, 0);
    std::string started;
    // The chooser receives the start folder and returns false for cancel, or true with the path
    // written to its second argument.
    auto cancel = [&](const std::string& from, std::string&) {
        started = from;
        return false;
    };
    // Cancelling returns 0, the same as a successful load, so the result alone does not tell
    // whether a preset was restored.
    EXPECT_EQ(CustomRestoreAUPresetFile(m.getUnit(), m.getComponent(), cancel), 0);
    EXPECT_EQ(started, userFolder("Tarvik Tests", "Gain"));
    EXPECT_TRUE(std::filesystem::is_directory(started)) << "the panel's folder is made";
    m.getUnit()->getParameter(0, kScopeGlobal, 0, &gain);
    EXPECT_FLOAT_EQ(gain, 1.5f) << "cancelling loads nothing";
    auto pick = [&](const std::string&, std::string& chosen) {
        chosen = file;
        return true;
    };
    EXPECT_EQ(CustomRestoreAUPresetFile(m.getUnit(), m.getComponent(), pick), 0);
    m.getUnit()->getParameter(0, kScopeGlobal, 0, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    // The failures stay distinct: a missing file gives the system's ENOENT, an unreadable plist
    // kBadData, and a null unit kNoUnit even though the file is good.
    EXPECT_EQ(PrestoreAUPresetFile(m.getUnit(), scratch / "none.aupreset"), ENOENT);
    EXPECT_EQ(PrestoreAUPresetFile(m.getUnit(), scratch.write("bad.aupreset", "<plist>")), kBadData);
    EXPECT_EQ(PrestoreAUPresetFile(nullptr, file), kNoUnit);
}

TEST_F(NodletAUPresetFilesTest, OscMethodsQueueTheirCommandsOnlyForOneString)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    std::vector<std::string> methods;
    m.getOSCMethods(methods);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "aupreset_save"), methods.end());
    // The method is tied to a particular unit. For others it is missing from the list, and asking
    // for its help returns false.
    EXPECT_EQ(std::find(methods.begin(), methods.end(), "impulse_set"), methods.end());
    std::string help;
    ASSERT_TRUE(m.getOSCMethodHelp("aupreset_save", help));
    EXPECT_EQ(help, "Save an aupreset file (preset name only):\n [string]");
    EXPECT_FALSE(m.getOSCMethodHelp("impulse_set", help));

    OSCArgument text;
    text.type = OSCArgument::String;
    text.stringValue = "Warm";
    OSCArgument number;
    number.type = OSCArgument::Float;
    // No argument, one too many, and one of the wrong type.
    const std::vector<std::vector<OSCArgument>> dropped = {{}, {text, text}, {number}};
    for (const auto& args : dropped)
        m.oscMessage("/Patch/Gain/aupreset_save", args);
    // The queue is run before checking, so a command queued by mistake would have left its folder
    // behind.
    bench.runModuleCommands();
    EXPECT_FALSE(std::filesystem::exists(userFolder("Tarvik Tests", "Gain")));
    // The message only queues the command; the file is written when the module commands run.
    m.oscMessage("/Patch/Gain/aupreset_save", {text});
    bench.runModuleCommands();
    EXPECT_TRUE(std::filesystem::exists(userFolder("Tarvik Tests", "Gain") + "/Warm.aupreset"));
}

TEST_F(NodletAUPresetFilesTest, ImpulseFilesComeOnlyFromTheDocumentAndMediaFolders)
{
    addUnits("<dict><key>type</key><string>aufx</string><key>subtype</key><string>CKSI</string>"
             "<key>manufacturer</key><string>Knuf</string><key>name</key><string>Knuf: Impulse</string>"
             "<key>version</key><integer>1</integer><key>factoryFunction</key><string>testGainFactory</string></dict>");
    // The type, subtype and maker have to match the bundle entry above, or the module would find
    // no unit to open.
    NodletAU& m = load(new NodletAU("impulse", kTypeEffect, fourCC("CKSI"), fourCC("Knuf"), "Impulse", 2, 2, nullptr));
    ASSERT_TRUE(m.isEnabled());
    std::string help;
    ASSERT_TRUE(m.getOSCMethodHelp("impulse_set", help));
    EXPECT_EQ(help, "Set SIR2 impulse file:\n [string]");
    const std::string inside = scratch.write("Documents/Rooms/hall.wav", "RIFF");
    // A real file, so its refusal comes from where it lies and not from its absence.
    const std::string outside = scratch.write("elsewhere/hall.wav", "RIFF");
    // Clears the unit's path, sends the message, runs the queued command and returns what reached
    // the unit. An empty result therefore means refused and cannot be left over from the call
    // before.
    auto send = [&](const std::string& path) {
        OSCArgument a;
        a.type = OSCArgument::String;
        a.stringValue = path;
        control->impulsePath[0] = 0;
        m.oscMessage("/Patch/Impulse/impulse_set", {a});
        bench.runModuleCommands();
        return std::string(control->impulsePath);
    };
    // The unit gets the canonical path, with links and dots resolved.
    EXPECT_EQ(send(inside), std::filesystem::canonical(inside).string());
    // The second path begins with the Documents folder but climbs out to the same outside file, so
    // comparing the start of the unresolved text would let it through. The third is relative and
    // is refused although such a file exists under Documents.
    for (const std::string& refused :
         {outside, scratch / "Documents/../elsewhere/hall.wav", std::string("Rooms/hall.wav"), std::string("/etc/passwd")})
        EXPECT_EQ(send(refused), "") << refused;
    EXPECT_TRUE(log.contains("refused the impulse file"));
}

} // namespace
} // namespace tarvik::test
