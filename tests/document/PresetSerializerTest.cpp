/*
 * Checks how a module's presets are saved and loaded as a plain document, as the compressed block
 * inside a patch, and through the module's own commands. The round-trip tests fill a module with
 * addPreset, which stores the current parameter values, write it, load the result into another
 * module and compare the two as plain text. Block supplies the embedded form as a parsed element,
 * so a test can alter its attributes before handing it to a reader. The refusal tests check that a
 * wrong type, a damaged text or a failed write leaves the former presets or file in place.
 */
#include "document/DocumentTestSupport.h"
#include "document/PresetFileStore.h"
#include "document/PresetSerializer.h"
#include "document/xml/XMLInput.h"
#include "support/LogCapture.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Base64.h"
#include "support/ScratchFolder.h"
#include "platform/folders/Folders.h"
#include "util/StateBlock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <tinyxml2.h>

namespace tarvik::test {
namespace {

// Gives the uncompressed document as one string. Two modules whose texts are equal agree in names,
// flags, values, ranges and custom data, so one comparison stands for all of these.
std::string presetsText(Nodlet& module)
{
    std::ostringstream out;
    PresetSerializer::writePresets(out, module);
    return out.str();
}

// The Presets element of the module, parsed.
struct Block {
    // Owns the parsed tree: element points into it and is valid only as long as this Block lives.
    tinyxml2::XMLDocument document;
    // Stays null when the module wrote nothing or the text did not parse, so tests that use it
    // assert on it first.
    tinyxml2::XMLElement* element = nullptr;
    // The text exactly as written, with its leading tabs and closing line break, kept for byte
    // comparisons.
    std::string line;

    explicit Block(Nodlet& module, int indentation = 2)
    {
        std::ostringstream out;
        PresetSerializer::savePresetsToStreamCompressed(out, module, indentation);
        line = out.str();
        std::string error;
        // An empty line is a normal result, since a module without presets writes no block; there
        // is then nothing to parse.
        if (!line.empty() && XMLInput::parseText(line, document, error))
            element = document.FirstChildElement("Presets");
    }
};

class PresetSerializerTest : public ::testing::Test {
protected:
    DocumentContext c;

    // The same class takes on whatever type id it is given, so the type rules can be tested
    // without making the modules they name.
    std::unique_ptr<PresetModule> module(const std::string& type = "com.tarvik.test.Preset")
    {
        auto m = std::make_unique<PresetModule>(type);
        m->init(&c.context, &c.dsp);
        return m;
    }
    // Changes the live value of parameter 0 only. A preset takes the value over when addPreset is
    // called afterwards; presets made earlier keep theirs.
    static void setGain(Nodlet& m, double value) { m.getParameter(0)->setValue(value); }
    // Reads what the preset stored under id 0, not the live value. The preset index is not
    // checked, so callers assert the number of presets first.
    static double storedGain(Nodlet& m, size_t preset)
    {
        return m.getPresets()[preset]->getValues().at(0).realValue;
    }
};

// Compares the whole text, so a change of attribute order, quoting, number format or line breaks
// fails here even if the reader would still accept the file.
TEST_F(PresetSerializerTest, DocumentIsWrittenInTheFixedLayout)
{
    auto m = module();
    setGain(*m, 0.25);
    m->addPreset(false, false);
    // Attribute numbers keep six significant digits.
    m->getPresets()[0]->getValues().at(0).mutationFactor = 0.1234567;
    m->renamePreset(0, "Bright & <loud> \"x\" 'y'");
    m->setPresetProperty(0, "Colour", "red");
    // A property with an empty value is not written: the expected text has a CustomData line for
    // Colour and none for Empty.
    m->setPresetProperty(0, "Empty", "");
    m->addPreset(true, false);
    // A preset without values still gets its element, with no Parameter lines in it. It also shows
    // the default name, which counts from one: id 1 is called Preset 2.
    m->getPresets()[1]->getValues().clear();

    // Two number formats meet here: the value 0.25 is written with six decimals as 0.250000, while
    // attributes drop trailing zeros, so 0.1 stays 0.1. The text ends with the closing tag and no
    // line break.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<NodletPresets xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation='NodletPresets.xsd' type=\"com.tarvik.test.Preset\">\n"
        "\t<Preset id=\"0\" name=\"Bright &amp; &lt;loud&gt; &quot;x&quot; 'y'\" readonly=\"no\">\n"
        "\t\t<Parameter id=\"-7\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">1</Parameter>\n"
        "\t\t<Parameter id=\"-2\" userMin=\"0\" userMax=\"2\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">0.0</Parameter>\n"
        "\t\t<Parameter id=\"0\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.123457\">0.250000</Parameter>\n"
        "\t\t<Parameter id=\"1\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"true\" "
        "mutationFactor=\"0\">text</Parameter>\n"
        "\t\t<Parameter id=\"2\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">1</Parameter>\n"
        "\t\t<CustomData name=\"Colour\">red</CustomData>\n"
        "\t</Preset>\n"
        "\t<Preset id=\"1\" name=\"Preset 2\" readonly=\"yes\">\n"
        "\t</Preset>\n"
        "</NodletPresets>";
    EXPECT_EQ(presetsText(*m), expected);

    // Without presets the plain document is still complete, unlike the embedded block, which is
    // then left out altogether.
    auto empty = module();
    EXPECT_EQ(presetsText(*empty),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<NodletPresets xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation='NodletPresets.xsd' type=\"com.tarvik.test.Preset\">\n"
              "</NodletPresets>");
}

TEST_F(PresetSerializerTest, FileRoundTripRestoresNamesFlagsValuesAndData)
{
    ScratchFolder folder;
    auto m = module();
    setGain(*m, 0.25);
    m->addPreset(false, false);
    // The name holds one character Latin-1 has and one it lacks. The file declares ISO-8859-1, yet
    // both must come back as the same UTF-8 bytes.
    m->renamePreset(0, "Sch\xC3\xB6n \xE2\x98\x83");
    m->setPresetProperty(0, "Data", "a<b>&c");
    // The live value changes between the two presets, which shows that each keeps the gain of its
    // own moment: 0.25 and 0.75.
    setGain(*m, 0.75);
    m->addPreset(true, false);
    const std::string path = folder / "a.nprs";
    ASSERT_TRUE(PresetSerializer::savePresetsToFile(*m, path));
    EXPECT_NE(readFile(path).back(), '\n');

    auto copy = module();
    ASSERT_TRUE(PresetSerializer::presetsBelongsToNodlet(*copy, path));
    PresetSerializer serializer;
    ASSERT_TRUE(serializer.loadPresetsFromFile(*copy, path));
    ASSERT_EQ(copy->getPresets().size(), 2u);

    // A damaged file of the right type leaves every preset as it was.
    const std::string damaged = folder / "damaged.nprs";
    {
        // The inner scope closes the stream, so the half document is on disk before the load below
        // reads it.
        std::ofstream out(damaged, std::ios::binary);
        const std::string text = readFile(path);
        out << text.substr(0, text.size() / 2);
    }
    EXPECT_FALSE(serializer.loadPresetsFromFile(*copy, damaged));
    ASSERT_EQ(copy->getPresets().size(), 2u);
    EXPECT_EQ(copy->getPresets()[0]->getName(), "Sch\xC3\xB6n \xE2\x98\x83");
    EXPECT_FALSE(copy->getPresets()[0]->isReadOnly());
    EXPECT_TRUE(copy->getPresets()[1]->isReadOnly());
    EXPECT_DOUBLE_EQ(storedGain(*copy, 0), 0.25);
    EXPECT_DOUBLE_EQ(storedGain(*copy, 1), 0.75);
    EXPECT_EQ(copy->getPresets()[0]->getProperties().at("Data"), "a<b>&c");
    // Covers the ranges, locks and mutation factors that the checks above do not look at one by
    // one.
    EXPECT_EQ(presetsText(*copy), presetsText(*m));
}

// Equal types match, and beyond that only certain families mix, some of them one way. MonoMixer8
// takes Mixer presets but Mixer refuses those of MonoMixer8, while the two BasicAudioBuffer2 types
// take each other's. A common stem is not enough: Delay_4 refuses Delay_2.
TEST_F(PresetSerializerTest, TypeAndFamilyRules)
{
    // Each row asks whether a module of the first type may load presets saved by the second.
    struct Case {
        const char* module;
        const char* presets;
        bool accepted;
    } cases[] = {
        {"com.tarvik.Gain", "com.tarvik.Gain", true},
        {"com.tarvik.Gain", "com.tarvik.Mixer", false},
        {"com.tarvik.MonoMixer8", "com.tarvik.Mixer", true},
        {"com.tarvik.Mixer", "com.tarvik.MonoMixer8", false},
        {"com.tarvik.BasicAudioBuffer2Ex_8", "com.tarvik.BasicAudioBuffer2_2", true},
        {"com.tarvik.BasicAudioBuffer2_2", "com.tarvik.BasicAudioBuffer2Ex_8", true},
        {"com.tarvik.ValueList16", "com.tarvik.ValueList", true},
        {"com.tarvik.GraphicalTriggeredEnvelope", "com.tarvik.GraphicalTriggeredEnvelope2", true},
        {"com.tarvik.AudioFileOutput_4", "com.tarvik.AudioFileOutput_2", true},
        {"com.tarvik.AudioFileInput_4", "com.tarvik.AudioFileOutput_4", false},
        {"com.tarvik.Delay_4", "com.tarvik.Delay_2", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PresetSerializer::acceptsPresetsType(k.module, k.presets), k.accepted)
            << k.module << " <- " << k.presets;
}

TEST_F(PresetSerializerTest, MixerPresetsLoadIntoMonoMixerButNotTheReverse)
{
    ScratchFolder folder;
    MessageRecorder messages;
    auto mixer = module("com.tarvik.Mixer");
    mixer->addPreset(false, false);
    auto mono = module("com.tarvik.MonoMixer8");
    // Two presets here against one in the mixer make a load visible from the count: mono must go
    // from two to one, and the mixer must stay at one.
    mono->addPreset(false, false);
    mono->addPreset(false, false);
    ASSERT_TRUE(PresetSerializer::savePresetsToFile(*mixer, folder / "mixer.nprs"));
    ASSERT_TRUE(PresetSerializer::savePresetsToFile(*mono, folder / "mono.nprs"));

    EXPECT_TRUE(PresetSerializer::presetsBelongsToNodlet(*mono, folder / "mixer.nprs"));
    EXPECT_FALSE(PresetSerializer::presetsBelongsToNodlet(*mixer, folder / "mono.nprs"));
    EXPECT_FALSE(PresetSerializer::presetsBelongsToNodlet(*mixer, folder / "missing.nprs"));

    PresetSerializer serializer;
    // Loading replaces the module's presets and does not add to them.
    serializer.loadPresetsFromFile(*mono, folder / "mixer.nprs");
    EXPECT_EQ(mono->getPresets().size(), 1u);
    serializer.loadPresetsFromFile(*mixer, folder / "mono.nprs");
    EXPECT_EQ(mixer->getPresets().size(), 1u);
    // Only the refused load speaks to the user; the three questions and the accepted load before
    // it are silent.
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Presets are not for this type of nodlet"});
}

TEST_F(PresetSerializerTest, DisabledParametersFollowTheirMarks)
{
    auto m = module();
    m->getParameter(0)->setProperty("isDisabled", "1");
    m->getParameter(2)->setProperty("isDisabled", "1");
    // Parameter 0 is disabled and has no other mark, so no preset writes it. This mark on
    // parameter 2 leaves the choice to the saveable flag of each preset's own value.
    m->getParameter(2)->setProperty("isMutableSaveable", "1");
    m->addPreset(false, false);
    m->addPreset(false, false);
    m->getPresets()[1]->getValues().at(2).saveable = false;
    const std::string text = presetsText(*m);
    EXPECT_EQ(text.find("<Parameter id=\"0\""), std::string::npos);
    const size_t second = text.find("<Preset id=\"1\"");
    // If id 2 were missing everywhere, find would give npos, the largest size_t, and this
    // comparison would fail as well.
    EXPECT_LT(text.find("<Parameter id=\"2\""), second);
    EXPECT_EQ(text.find("<Parameter id=\"2\"", second), std::string::npos);
}

TEST_F(PresetSerializerTest, AFailedSaveIsReportedAndKeepsTheFormerFile)
{
    ScratchFolder folder;
    MessageRecorder messages;
    auto m = module();
    // Forty presets make the document far longer than the 512 bytes allowed below, so the write
    // begins and then stops part way.
    for (int i = 0; i < 40; ++i)
        m->addPreset(false, false);
    LogCapture log;
    EXPECT_FALSE(PresetSerializer::savePresetsToFile(*m, folder / "no/such/folder/a.nprs"));
    ASSERT_EQ(messages.messages.size(), 1u);

    const std::string path = folder.write("a.nprs", "former content");
    // A write that fails part way: the file-size limit stops it.
    struct sigaction ignore {};
    struct sigaction old {};
    // Passing the file-size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write returns an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays, so the former value can be put back
    // without special rights.
    rlimit small = limit;
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = PresetSerializer::savePresetsToFile(*m, path);
    // The limit and the signal action hold for the whole process, so both are restored before the
    // first check; the result waits in saved until then.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(readFile(path), "former content");
    // A single entry in the folder means that no part-written file was left beside the former one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(PresetSerializerTest, EmbeddedBlockHoldsTheDocumentWithItsSizeAndSignedSum)
{
    auto m = module();
    m->addPreset(false, false);
    m->addPreset(false, false);
    Block block(*m);
    ASSERT_NE(block.element, nullptr) << block.line;
    EXPECT_EQ(block.line.rfind("\t\t<Presets uSize=\"", 0), 0u);
    EXPECT_EQ(block.line.back(), '\n');

    const std::string document = presetsText(*m);
    const std::string text = block.element->GetText();
    // The sum is taken over the decoded but still compressed bytes, and may be negative, hence the
    // signed attribute below.
    std::vector<uint8_t> compressed(PBase64DecodedSize(text));
    uint64_t count = 0;
    int64_t sum = 0;
    PBase64Decode(text, count, sum, compressed.data());
    EXPECT_EQ(block.element->Int64Attribute("checkSum"), sum);
    EXPECT_EQ(block.element->Unsigned64Attribute("uSize"), document.size());

    StateBlock state;
    state.text = text;
    state.uncompressedSize = document.size();
    std::string payload;
    ASSERT_EQ(state.decode(payload), StateBlock::Result::Ok);
    // The payload ends in a zero byte where the document has its last character. A document of n
    // bytes gives n - 1 characters and the zero, so uSize is n in both views.
    EXPECT_EQ(payload, document.substr(0, document.size() - 1) + std::string(1, '\0'));

    auto copy = module();
    PresetSerializer reader;
    reader.loadPresetsCompressed(*block.element, *copy);
    // The payload lacks the closing bracket of the root, yet loading it must give the complete
    // document again.
    EXPECT_EQ(presetsText(*copy), document);

    auto none = module();
    EXPECT_TRUE(Block(*none).line.empty());
}

TEST_F(PresetSerializerTest, ChecksumMismatchIsLoggedAndKeepsThePresets)
{
    auto m = module();
    m->addPreset(false, false);
    Block block(*m);
    ASSERT_NE(block.element, nullptr);
    // The payload is untouched and only the sum is off by one, so nothing but the checksum test
    // can refuse the block.
    block.element->SetAttribute("checkSum", block.element->Int64Attribute("checkSum") + 1);

    auto target = module();
    // The block holds one preset and the target two, so a load that went ahead would show in the
    // count.
    target->addPreset(true, false);
    target->addPreset(true, false);
    LogCapture log;
    PresetSerializer reader;
    reader.loadPresetsCompressed(*block.element, *target);
    EXPECT_TRUE(log.contains("Presets checksum mismatch for " + target->getUID()));
    EXPECT_EQ(target->getPresets().size(), 2u);
}

TEST_F(PresetSerializerTest, LoadCacheNeverServesABlockWithOtherText)
{
    auto first = module();
    setGain(*first, 0.2);
    first->addPreset(false, false);
    auto second = module();
    setGain(*second, 0.9);
    second->addPreset(false, false);
    second->addPreset(false, false);
    Block a(*first);
    Block b(*second);
    ASSERT_TRUE(a.element && b.element);

    PresetSerializer loader;
    loader.useCache = true;
    auto m1 = module();
    loader.loadPresetsCompressed(*a.element, *m1);
    auto m2 = module();
    // The same block through the same loader again, which is where the cache may answer; the
    // result must equal the presets first written.
    loader.loadPresetsCompressed(*a.element, *m2);
    EXPECT_EQ(presetsText(*m2), presetsText(*first));

    // Another block under the first one's size and sum is not the first one.
    b.element->SetAttribute("uSize", a.element->Attribute("uSize"));
    // Block b keeps its own text. A cache that looked at size and sum alone would hand m3 the
    // preset of a; instead b is checked against the borrowed numbers and refused.
    b.element->SetAttribute("checkSum", a.element->Attribute("checkSum"));
    auto m3 = module();
    LogCapture log;
    loader.loadPresetsCompressed(*b.element, *m3);
    EXPECT_TRUE(m3->getPresets().empty());
    EXPECT_TRUE(log.contains("Presets"));
}

TEST_F(PresetSerializerTest, DamagedBlocksAreRefusedBeforeAllocating)
{
    auto m = module();
    m->addPreset(false, false);
    Block block(*m);
    ASSERT_NE(block.element, nullptr);
    LogCapture log;
    PresetSerializer reader;
    // The largest 64-bit value, which would wrap to zero if one were added, then a size far above
    // the document's own, then one below it.
    for (const char* size : {"18446744073709551615", "4000000000", "1"}) {
        block.element->SetAttribute("uSize", size);
        // A new target for each size, so a block accepted by mistake is seen in its own round.
        auto target = module();
        reader.loadPresetsCompressed(*block.element, *target);
        EXPECT_TRUE(target->getPresets().empty()) << size;
    }
}

TEST_F(PresetSerializerTest, PlaceholderWritesItsBlockBackUnchanged)
{
    auto m = module();
    m->addPreset(false, false);
    Block block(*m, 2);
    ASSERT_NE(block.element, nullptr);

    UnknownNodlet placeholder("com.tarvik.Gone");
    placeholder.init(&c.context, &c.dsp);
    MessageRecorder messages;
    PresetSerializer reader;
    // The block names com.tarvik.test.Preset and the placeholder is com.tarvik.Gone, yet the type
    // refusal must not appear: the block is kept as it came and not interpreted.
    reader.loadPresetsCompressed(*block.element, placeholder);
    std::ostringstream out;
    PresetSerializer::savePresetsToStreamCompressed(out, placeholder, 2);
    EXPECT_EQ(out.str(), block.line);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PresetSerializerTest, ModuleCommandsSaveAndLoadThroughTheStore)
{
    ScratchFolder folder;
    // Sends the store to the scratch folder, so the test neither reads nor overwrites the presets
    // of whoever runs it.
    ScopedEnv data("XDG_DATA_HOME", folder.path());
    PresetFileStore::install();
    auto m = module();
    setGain(*m, 0.3);
    m->addPreset(false, false);
    // The command returns false although the save succeeds, as the file check below shows, so its
    // result is no sign of failure.
    EXPECT_FALSE(m->executeCommand("QXN_presets_save", "mine"));
    const std::string path = PresetFiles::presetsFolder() + "/mine.nprs";
    ASSERT_TRUE(wrap_FileExists(path));

    auto other = module();
    // The command takes the bare name; the folder and the .nprs ending are added behind it.
    other->executeCommand("QXN_presets_load", "mine");
    ASSERT_EQ(other->getPresets().size(), 1u);
    EXPECT_DOUBLE_EQ(storedGain(*other, 0), 0.3);
    PresetFileStore::uninstall();
}

} // namespace
} // namespace tarvik::test
