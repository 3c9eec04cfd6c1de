/*
 * Drives the index-to-value maps, SampleMap and MIDIMap, through their trigger inputs, their text
 * form and their files, and compares what comes out. A test loads a map into a ModuleBench, sets
 * inputs or calls readContents(), and then looks at the outputs or at writeContents(), which
 * serves as the picture of the whole table. The file tests make a MapFolder before they touch a
 * file, because it redirects the folder that MapFiles works in. That redirection is an environment
 * variable, so it is state of the whole process until the MapFolder is destroyed.
 */
#include "modules/param/maps/MIDIMap.h"
#include "modules/param/maps/MapFiles.h"
#include "modules/param/maps/SampleMap.h"

#include "modules/param/lists/ListTestSupport.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvik {
namespace map_test {

using list_test::pulses;
using test::LogCapture;
using test::ModuleBench;
using test::ScratchFolder;

// The application data folder of the test is a scratch folder.
class MapFolder {
public:
    // The old value is copied into saved_ before setenv(), since the pointer from getenv() may not
    // outlive a change of the environment. MapFiles::folder() is asked last, so that it sees the
    // scratch path and not the user's own data folder.
    MapFolder()
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        maps = MapFiles::folder();
    }
    // Puts the environment back as it was. The body runs before the member home is destroyed, so
    // the variable does not point to the scratch folder any more when that goes away.
    ~MapFolder()
    {
        if (had_)
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Takes a name relative to the maps folder, which may contain a subfolder such as
    // "sub/nested.txt", and returns the path given by the scratch folder, which resize_file() can
    // use directly.
    std::string write(const std::string& name, const std::string& text) const
    {
        return home.write("Tarvik/Nodlet/maps/" + name, text);
    }

    ScratchFolder home;
    std::string maps;

private:
    // Kept apart from saved_ because a variable that was unset and one that was set to an empty
    // text both leave saved_ empty, yet need different calls to restore.
    bool had_;
    std::string saved_;
};

// Builds n samples of 0 with the listed values put in by position. at() throws on a position past
// the end, so a mistyped sample number fails the test instead of writing outside the vector.
std::vector<Sample> signal(size_t n, std::initializer_list<std::pair<size_t, Sample>> at)
{
    std::vector<Sample> s(n, 0.0);
    for (const auto& [i, v] : at)
        s.at(i) = v;
    return s;
}

TEST(SampleMap, TriggersReadWriteAndClear)
{
    // Both ways of running, sample by sample and in one block, must give the same outputs from the
    // same inputs.
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "steps" : "blocks");
        ModuleBench bench(48000, 16);
        bench.load(new SampleMap);
        // 1: write 3 -> 0.5; 2: read 3 and write 3 -> 0.75 (reads 0.5); 4: read 2.9 -> 2 (absent);
        // 5: write -2.9 -> -2; 6: read -2; 8: write NaN (nothing); 9: clear 3; 11: write 7 + clear all
        bench.setInput(SampleMap::ReadIndex, signal(16, {{2, 3}, {4, 2.9}, {6, -2}, {7, 3}}));
        bench.setInput(SampleMap::ReadTrigger, pulses(16, {2, 4, 6, 7}));
        bench.setInput(SampleMap::WriteIndex,
                       signal(16, {{1, 3}, {2, 3}, {5, -2.9}, {8, std::nan("")}, {11, 7}}));
        bench.setInput(SampleMap::WriteValue, signal(16, {{1, 0.5}, {2, 0.75}, {5, 4}, {8, 9}, {11, 1}}));
        bench.setInput(SampleMap::WriteTrigger, pulses(16, {1, 2, 5, 8, 11}));
        bench.setInput(SampleMap::ClearIndex, signal(16, {{9, 3}}));
        bench.setInput(SampleMap::ClearTrigger, pulses(16, {9}));
        bench.setInput(SampleMap::ClearAll, pulses(16, {11}));
        if (steps)
            bench.runSamples(16);
        else
            bench.runBlocks(1);
        // The output holds a value only at a sample with a successful read and is 0 elsewhere. The
        // read at 4 shows truncation: 2.9 becomes 2, which is absent, while rounding would have
        // found 3 and put out 0.75.
        EXPECT_EQ(bench.output(SampleMap::ValueOut), signal(16, {{2, 0.5}, {6, 4}, {7, 0.75}}));
        // The count follows entries, not writes: overwriting 3 at sample 2 leaves it at 1, and the
        // NaN index at 8 leaves it at 2. At 11 it is 0 although 7 is written there, so the
        // clearing comes after the write in one sample.
        EXPECT_EQ(bench.output(SampleMap::CountOut),
                  (std::vector<Sample>{0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0}));
    }
}

TEST(SampleMap, TextRoundTrip)
{
    ModuleBench bench(48000, 8);
    SampleMap& map = bench.load(new SampleMap);
    // The text is pairs of index and value. It comes back sorted by index, with six decimals for
    // fractions (0.1234567 becomes 0.123457) and one for whole numbers.
    map.readContents("3;2;-2;0.1234567;1;0.5;");
    EXPECT_EQ(map.writeContents(), "-2;0.123457;1;0.500000;3;2.0;");
    // A pair whose value is no number is dropped, as is a last index without a value; "1,5" reads
    // as 1.5. Of two pairs with index 5 the later stays. An unreadable index counts as 0, and
    // 99999999999 is limited to 2147483647.
    const struct {
        const char* text;
        const char* table;
    } cases[] = {
        {"1;2.5;7;abc;9;1,5;4", "1;2.500000;9;1.500000;"},
        {"1;2.5", "1;2.500000;"},
        {"5;1;5;2;", "5;2.0;"},
        {"x;1;99999999999;2;", "0;1.0;2147483647;2.0;"},
        {";", ""},
    };
    for (const auto& c : cases) {
        // The cases share one map, so each result also shows that reading a text replaces the
        // table and does not add to it.
        map.readContents(c.text);
        EXPECT_EQ(map.writeContents(), c.table) << c.text;
    }
}

TEST(SampleMap, ContentsTravelWithPatchAndPreset)
{
    ModuleBench bench(48000, 8);
    SampleMap& map = bench.load(new SampleMap);
    map.readContents("1;0.5;");
    // The table is turned into the property "mapContents" here, which is how it gets into a patch.
    map.preSave();
    EXPECT_EQ(map.getProperty("mapContents"), "1;0.500000;");
    ASSERT_GE(map.addPreset(false, true), 1);
    // The table is emptied first, so that what is found afterwards can only come from the preset.
    map.readContents("");
    map.recallPreset(0);
    EXPECT_EQ(map.writeContents(), "1;0.500000;");

    ModuleBench reopened(48000, 8);
    auto* copy = new SampleMap;
    // The property is set before the module is loaded, as when a patch is reopened, and the table
    // must hold it after loading.
    copy->setProperty("mapContents", "4;1.5;");
    reopened.load(copy);
    EXPECT_EQ(copy->writeContents(), "4;1.500000;");
}

TEST(SampleMap, WritesBeyondTheCapacityAreDropped)
{
    ModuleBench bench(48000, 4096);
    SampleMap& map = bench.load(new SampleMap);
    // Rising indices make each write a new entry. The trigger is held at 1, which writes at each
    // sample, so the last 4096 writes meet a full table. The division below gives whole blocks
    // only, so the expected drop count relies on kCapacity being a multiple of 4096.
    std::vector<Sample> index(SampleMap::kCapacity + 4096);
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<Sample>(i);
    bench.setInput(SampleMap::WriteIndex, index);
    bench.setInputConstant(SampleMap::WriteTrigger, 1.0);
    bench.runBlocks(index.size() / 4096);
    EXPECT_EQ(bench.output(SampleMap::CountOut).back(), SampleMap::kCapacity);
    EXPECT_EQ(map.droppedWrites(), 4096u);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(MIDIMap, WriteStoresTheEventsOfItsSample)
{
    ModuleBench bench(48000, 32);
    MIDIMap& map = bench.load(new MIDIMap);
    bench.addMIDI(0, 5, 0x90, 60, 100);
    bench.addMIDI(0, 5, 0x90, 64, 90);
    bench.addMIDI(0, 6, 0x90, 67, 80);
    // The write at sample 5 takes the two notes of that sample under index 1 and leaves the note
    // at 6 alone.
    bench.setInput(MIDIMap::WriteIndex, signal(32, {{5, 1}}));
    bench.setInput(MIDIMap::WriteTrigger, pulses(32, {5}));
    bench.setInput(MIDIMap::ReadIndex, signal(32, {{20, 1}}));
    bench.setInput(MIDIMap::ReadTrigger, pulses(32, {20}));
    bench.runBlocks(1);
    const std::vector<MIDIEvent>& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data1, 60);
    EXPECT_EQ(out[1].data1, 64);
    EXPECT_EQ(out[0].offset, 20);
    // The count is of stored events, not of indices: one index holds two events here.
    EXPECT_EQ(bench.output(MIDIMap::CountOut)[5], 2);
    // An event takes five fields: index, the three MIDI bytes in decimal (0x90 is 144) and one
    // more number. Two events under one index repeat the index.
    EXPECT_EQ(map.writeContents(), "1;144;60;100;0;1;144;64;90;0;");
    // The second group has only two of its five fields and is dropped; the complete one before it
    // stays.
    map.readContents("2;144;60;100;0;3;128");
    EXPECT_EQ(map.writeContents(), "2;144;60;100;0;");
    map.readContents("2;144;60;100;12.5;-1;400;1;2;x;");
    EXPECT_EQ(map.writeContents(), "2;144;60;100;12.5;");
}

// Files go only into the user's maps folder; a save replaces the file whole.
TEST(MapFiles, OSCSaveAndLoadStayInTheMapsFolder)
{
    MapFolder folder;
    ModuleBench bench(48000, 8);
    SampleMap& map = bench.load(new SampleMap);
    map.readContents("-2;0.1234567;1;0.5;3;2;");
    OSCArgument name;
    name.type = OSCArgument::String;
    name.stringValue = "one.txt";
    // A bare name is resolved within the maps folder. An absolute path is accepted too, as the
    // load below shows, provided it leads into that folder.
    map.oscMessage("/Map_1/map_save", {name});
    EXPECT_EQ(test::readFile(folder.maps + "/one.txt"), "-2;0.123457;1;0.500000;3;2.0;");
    map.readContents("");
    name.stringValue = folder.maps + "/one.txt";
    map.oscMessage("/Map_1/map_load", {name});
    EXPECT_EQ(map.writeContents(), "-2;0.123457;1;0.500000;3;2.0;");

    const std::string outside = folder.home.write("outside.txt", "5;5;");
    // The link lies inside the maps folder but leads out of it, so a check of the path's text
    // alone would let it through.
    std::filesystem::create_symlink(outside, folder.maps + "/link.txt");
    std::filesystem::create_directories(folder.maps + "/sub");
    for (const std::string& bad : {std::string("../x"), std::string("sub/../../x"), outside,
                                   std::string("/tmp/x.txt"), folder.maps + "/link.txt", folder.maps + "/sub"}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        name.stringValue = bad;
        map.oscMessage("/Map_1/map_save", {name});
        map.oscMessage("/Map_1/map_load", {name});
        // One error for the save and one for the load: each refusal is reported, and neither the
        // outside file nor the table changes.
        EXPECT_EQ(log.errors().size(), 2u);
        EXPECT_EQ(test::readFile(outside), "5;5;");
        EXPECT_FALSE(std::filesystem::exists(folder.home.path() + "/Tarvik/Nodlet/x"));
        EXPECT_EQ(map.writeContents(), "-2;0.123457;1;0.500000;3;2.0;");
    }
    // An argument that is not a string names no file, so the load leaves the table as it is.
    OSCArgument number;
    number.type = OSCArgument::Int;
    map.oscMessage("/Map_1/map_load", {number});
    EXPECT_EQ(map.writeContents(), "-2;0.123457;1;0.500000;3;2.0;");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.maps))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"link.txt", "one.txt", "sub"})) << "no temporary file left";
}

TEST(MapFiles, EmptyMissingAndOversizedFilesLeaveTheTable)
{
    MapFolder folder;
    ModuleBench bench(48000, 8);
    SampleMap& map = bench.load(new SampleMap);
    map.readContents("1;1;");
    // A file of no bytes is refused and the table stays, but a lone ";" is a valid empty table and
    // clears it when loaded.
    folder.write("empty.txt", "");
    folder.write("semicolon.txt", ";");
    folder.write("sub/nested.txt", "8;0.25;");
    EXPECT_FALSE(map.loadFromFile("empty.txt"));
    EXPECT_FALSE(map.loadFromFile("missing.txt"));
    EXPECT_EQ(map.writeContents(), "1;1.0;");
    EXPECT_TRUE(map.loadFromFile("sub/nested.txt"));
    EXPECT_EQ(map.writeContents(), "8;0.250000;");
    EXPECT_TRUE(map.loadFromFile("semicolon.txt"));
    EXPECT_EQ(map.writeContents(), "");
    // Lengthens a small valid file to one byte over the limit, so only its size can be the reason
    // for the refusal.
    std::filesystem::resize_file(folder.write("huge.txt", "1;1;"), MapFiles::kMaxFileBytes + 1);
    LogCapture log;
    EXPECT_FALSE(map.loadFromFile("huge.txt"));
    EXPECT_TRUE(log.contains("SampleMap, cannot create buffer to load from file : "));
}

} // namespace map_test
} // namespace tarvik
