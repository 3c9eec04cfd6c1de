/*
 * Checks the catalogue of module types against fixed expectations: its size and order, its
 * categories, the lookup by id, a sample of rows in detail, and the rows and creators that are
 * handed in at start-up. The expected counts depend on whether the build has the discrete modules,
 * so most of them come as a pair. Rows are identified by address as well as by content: a lookup
 * must return the catalogue's own row, and a copy of a row has no creator. The catalogue is static
 * and shared by the tests, so what one test adds to it stays for the rest of the run.
 */
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/module/Sample.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

using tarvik::BasicNodletsCatalogue;
using Row = BasicNodletsCatalogue::Row;
using ArgType = BasicNodletsCatalogue::ArgType;

namespace {

#ifdef NODLET_DISCRETE
// A constant takes the place of further #ifdefs, so the code for both variants is compiled in
// either build and cannot go stale unnoticed.
constexpr bool kDiscrete = true;
#else
constexpr bool kDiscrete = false;
#endif

// Picks one number of a pair: the first for a build with the discrete modules, the second for one
// without. The choice rests on kDiscrete alone, not on a word size.
std::size_t expected(std::size_t with64, std::size_t with32)
{
    return kDiscrete ? with64 : with32;
}

// Cuts the category path at its first tab: "Building Blocks\tMIDI\t" gives "Building Blocks".
// Without a tab, find returns npos and the whole path comes back.
std::string topLevel(const Row& row)
{
    std::string path = row.categoryPath;
    return path.substr(0, path.find('\t'));
}

} // namespace

TEST(BasicNodletsCatalogue, SizeAndEndsPerVariant)
{
    // Fatal on failure, because the exact positions looked up below mean little in a table of
    // another size. The two sizes differ by 61, the number of discrete rows expected at the end of
    // this test.
    ASSERT_EQ(BasicNodletsCatalogue::size(), expected(583, 522));
    ASSERT_EQ(BasicNodletsCatalogue::rows().size(), BasicNodletsCatalogue::size());

    const Row* first = BasicNodletsCatalogue::at(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->typeId, "com.tarvik.DelayLine");
    // The palette path is the category path, which ends in a tab, followed by the label of the
    // row.
    EXPECT_EQ(first->palettePath(), "Building Blocks\tDelay Line");

    const Row* last = BasicNodletsCatalogue::at(BasicNodletsCatalogue::size() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->typeId, "com.tarvik.MagnitudeVariable");
    EXPECT_EQ(last->palettePath(), "Spectral\tMagnitude\tVariable");
    // The index one past the last row gives null and not a row.
    EXPECT_EQ(BasicNodletsCatalogue::at(BasicNodletsCatalogue::size()), nullptr);

    std::size_t discreteRows = 0;
    for (const Row& row : BasicNodletsCatalogue::rows())
        discreteRows += row.discreteOnly ? 1 : 0;
    EXPECT_EQ(discreteRows, expected(61, 0));
}

TEST(BasicNodletsCatalogue, CategoriesAndRuns)
{
    // Rows per top category, with and without the discrete modules. The first numbers add up to
    // 583 and the second to 522, the two table sizes, so a new row changes its category here as
    // well as the size.
    const std::map<std::string, std::pair<std::size_t, std::size_t>> topLevels = {
        {"Building Blocks", {213, 165}}, {"MIDI", {76, 76}},   {"MIDI File", {5, 5}}, {"Audio File", {80, 80}},
        {"Effects", {5, 5}},             {"Instruments", {1, 1}}, {"Misc", {39, 37}}, {"Mixing", {27, 27}},
        {"Modulation", {10, 6}},         {"Monitoring", {29, 26}}, {"Routing", {61, 57}}, {"Spectral", {37, 37}},
    };
    std::map<std::string, std::size_t> perTop;
    std::set<std::string> paths;
    std::map<std::string, int> runsPerPath;
    // Empty at first, which no category path may be, so the first row always opens a run.
    std::string previous;
    for (const Row& row : BasicNodletsCatalogue::rows()) {
        const std::string path = row.categoryPath;
        // Fatal on failure, because back() on an empty string is undefined.
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), '\t') << row.typeId;
        EXPECT_LE(row.argCount, BasicNodletsCatalogue::kMaxArgs) << row.typeId;
        ++perTop[topLevel(row)];
        paths.insert(path);
        // A run begins wherever the path differs from that of the row before. Rows with the paths
        // X, X, Y, X would give X two runs and Y one.
        if (path != previous)
            ++runsPerPath[path];
        previous = path;
    }
    // The number of categories is compared first, because perTop[top] below inserts a zero for a
    // name that is absent and would change the size.
    ASSERT_EQ(perTop.size(), topLevels.size());
    for (const auto& [top, counts] : topLevels)
        EXPECT_EQ(perTop[top], expected(counts.first, counts.second)) << top;
    EXPECT_EQ(paths.size(), expected(56, 50));

    // Every path forms one run, except the two runs of "Misc".
    std::size_t runs = 0;
    for (const auto& [path, count] : runsPerPath) {
        runs += static_cast<std::size_t>(count);
        // Rows of one category have to stay together in the table. A row added away from its
        // neighbours opens a second run and fails here.
        EXPECT_EQ(count, path == "Misc\t" ? 2 : 1) << path;
    }
    // One more than the number of paths, 56 or 50, because "Misc" counts twice.
    EXPECT_EQ(runs, expected(57, 51));
}

TEST(BasicNodletsCatalogue, IdsAreUniqueAndFound)
{
    std::set<std::string> ids;
    for (const Row& row : BasicNodletsCatalogue::rows()) {
        EXPECT_TRUE(ids.insert(row.typeId).second) << "duplicate " << row.typeId;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix without looking through the rest of the id.
        EXPECT_EQ(std::string(row.typeId).rfind("com.tarvik.", 0), 0u) << row.typeId;
        // Compares addresses, so finding an equal row elsewhere would not do. The loop must
        // therefore go over the rows by reference.
        EXPECT_EQ(BasicNodletsCatalogue::find(row.typeId), &row) << row.typeId;
    }
    // Near misses: the bare prefix, an id cut short, one with a digit added, one in lower case and
    // one with a trailing space. The lookup has to match the whole id exactly.
    for (const char* id : {"", "com.tarvik.", "com.tarvik.Delay", "com.tarvik.DelayLine3", "com.tarvik.delayline",
                           "com.tarvik.Mixer", "com.tarvik.MagnitudeVariable "})
        EXPECT_EQ(BasicNodletsCatalogue::find(id), nullptr) << id;
}

TEST(BasicNodletsCatalogue, OnlyTheTwoDiscreteOscExtractorsSharePalettePath)
{
    // Groups the ids by the path shown in the palette. Within a group they keep the order of the
    // table, so the pair expected below fixes the order too.
    std::map<std::string, std::vector<std::string>> byPath;
    for (const Row& row : BasicNodletsCatalogue::rows())
        byPath[row.palettePath()].push_back(row.typeId);
    std::vector<std::vector<std::string>> shared;
    for (const auto& [path, ids] : byPath)
        if (ids.size() > 1)
            shared.push_back(ids);
    if (kDiscrete) {
        // Fatal on failure, because shared[0] does not exist when the list is empty.
        ASSERT_EQ(shared.size(), 1u);
        EXPECT_EQ(shared[0], (std::vector<std::string>{"com.tarvik.discrete.OSCExtractor",
                                                       "com.tarvik.discrete.OSCExtractor2"}));
        EXPECT_EQ(BasicNodletsCatalogue::find("com.tarvik.discrete.OSCExtractor")->palettePath(),
                  "Building Blocks\tDiscrete\tOSC\tOSC Extractor");
    } else {
        EXPECT_TRUE(shared.empty());
    }
}

// What one catalogue row should hold. The arguments are pairs of type and value in constructor
// order, and an empty list means that the row passes none.
struct SpotRow {
    const char* typeId;
    const char* palettePath;
    const char* className;
    std::vector<std::pair<ArgType, std::int64_t>> args;
    bool discreteOnly;
};

TEST(BasicNodletsCatalogue, SpotCheckedRows)
{
    // One-letter names for the argument types keep the table below readable.
    const ArgType I = ArgType::Int, U = ArgType::UInt, S = ArgType::UShort, B = ArgType::Bool;
    // Several ids can lead to one class and differ in their arguments: MonoMixer8 and
    // StereoMixer32 are both MixerStereoOut, with {8, 1} and {32, 2}. Ids, labels and class names
    // often differ from each other, so none can be derived from another. The strings are compared
    // character by character, down to the space that ends the label "Arpeggiator ".
    const std::vector<SpotRow> spots = {
        {"com.tarvik.DelayLine2", "Building Blocks\tDelay Line 2", "DelayLine", {{I, 1}}, false},
        {"com.tarvik.GateTriggerSequencer_32", "Building Blocks\tGate/Trigger Sequencer", "GateTriggerSequencer",
         {{I, 32}}, false},
        {"com.tarvik.BasicAudioFilePlayer2_6", "Building Blocks\tAudio File\tAudio File Player\tBasic Audio File Player 2 6 channels",
         "BasicAudioFilePlayer", {{I, 1}, {U, 6}}, false},
        {"com.tarvik.BasicAudioBuffer2Ex_10", "Building Blocks\tAudio File\tBasic Audio Buffer 2\tComplex\tBasic Audio Buffer 2 Ex 10",
         "BasicAudioBuffer2", {{U, 10}, {B, 1}}, false},
        {"com.tarvik.Oscillator", "Building Blocks\tOscillators\tBasic Oscillator", "ToneGenerator", {}, false},
        {"com.tarvik.VariableInt", "Building Blocks\tMath\tVariable (Int)", "Variable", {{B, 1}, {I, 0}}, false},
        {"com.tarvik.BasicFaderCross", "Building Blocks\tMixing\tFaderCross", "BasicFrossCader", {}, false},
        {"com.tarvik.basic.GraphicalEnvelope_4", "Building Blocks\tEnvelopes\tGraphical (basic)", "Envelope", {{I, 1}},
         false},
        {"com.tarvik.BiquadFilter", "Building Blocks\tFilters\tBiquad Filter", "Filter", {}, false},
        {"com.tarvik.OSCExtractor2", "Building Blocks\tOSC\tOSC Extractor 2 (08 params)", "OSCExtractor2",
         {{U, 8}, {I, 0}}, false},
        {"com.tarvik.MIDINoteExtractor", "Building Blocks\tMIDI\tNote Extractor", "NodletMIDIToFreqAmp", {}, false},
        {"com.tarvik.MIDIChannelExtractor", "Building Blocks\tMIDI\tChannel Extractor", "MIDIChannelExtractor",
         {{I, 0}}, false},
        {"com.tarvik.MidiParticleArpegiator", "MIDI\tParticle Arpeggiator", "MIDIParticleArpegiator", {}, false},
        {"com.tarvik.Arpeggiator", "MIDI\tArpeggiator ", "NodletArpeggiator", {}, false},
        {"com.tarvik.MIDINoteOnToNoteOff", "MIDI\tRemappers\tNote On To Note Off", "MIDINoteOffToNoteOn", {{I, 1}},
         false},
        {"com.tarvik.MIDIFileLooper_1", "MIDI File\tMIDI file looper (merged)", "MIDIFileLooper", {{I, 1}}, false},
        {"com.tarvik.AudioFileOutput_1", "Audio File\tRecorder\t 1 channel", "AudioFileOutput", {{I, 1}}, false},
        {"com.tarvik.AudioFileInput_49", "Audio File\tPlayer\t49 channels", "AudioFileStreamer", {{I, 49}}, false},
        {"com.tarvik.AudioFileGranulator", "Audio File\tGranulator", "SEGranYouL8", {}, false},
        {"com.tarvik.TamboroSampler", "Instruments\tTamboro Sampler", "CheapoSampler", {}, false},
        {"com.tarvik.MatrixSequencer_4", "Misc\tMatrix Sequencer (4x4)", "MatrixSequencer", {}, false},
        {"com.tarvik.MIDIMatrixSequencer_8", "Misc\tMIDI Matrix Sequencer (8x8)", "MatrixSequencer",
         {{U, 8}, {U, 8}, {U, 1}}, false},
        {"com.tarvik.Dummy", "Misc\tAudio Dummy\t002 channels", "AudioDummy", {}, false},
        {"com.tarvik.DummyTerminal", "Misc\tAudio Dummy\tTerminal\t002 channels", "AudioDummy", {{U, 2}, {B, 1}}, false},
        {"com.tarvik.Clock", "Misc\tClock", "NodletClock", {}, false},
        {"com.tarvik.MonoMixer8", "Mixing\tMono Mixer 08", "MixerStereoOut", {{S, 8}, {S, 1}}, false},
        {"com.tarvik.StereoMixer32", "Mixing\tStereo Mixer 32", "MixerStereoOut", {{S, 32}, {S, 2}}, false},
        {"com.tarvik.MultiGain24", "Mixing\tMulti Gain\tMulti Gain 24", "MixerStraightOut", {{S, 24}}, false},
        {"com.tarvik.ParameterModulatorRelative1", "Modulation\tParameter Modulator Passthrough (Relative)",
         "ParameterModulatorRelative", {{U, 1}, {I, 0}}, false},
        {"com.tarvik.MIDI.ValueDisplay.Terminal", "Monitoring\tMIDI Value Display (Terminal)", "MIDIValueDisplay",
         {{I, 1}}, false},
        {"com.tarvik.AudioSwitcher2_32", "Routing\tAudio Switchers\tAudio Switcher (32 outs)", "AudioSwitcher2",
         {{I, 32}}, false},
        {"com.tarvik.MatrixMixer_16", "Routing\tMatrix Mixers\tMatrix Mixer Mono (16)", "MatrixMixer",
         {{U, 16}, {B, 0}}, false},
        {"com.tarvik.MIDIInputSelector_8", "Routing\tMIDI Input Selectors\tMIDI Input Selector", "MIDIInputSelector",
         {{U, 8}}, false},
        {"com.tarvik.SpectralBinDelay", "Spectral\tBin Delay (wrong)", "SpectralBinDelay", {{B, 0}}, false},
        {"com.tarvik.PitchScaler", "Spectral\tPitch Scaler", "FrequencyScaler", {}, false},
        {"com.tarvik.SpectralGraphAnalyzer_1", "Spectral\tGraph Analyzer\t1 channel", "SpectralGraphAnalyzer",
         {{I, 1}}, false},
        {"com.tarvik.discrete.MIDIPitchendExtractor", "Building Blocks\tDiscrete\tMIDI\tPitchbend Extractor",
         "MIDIPitchbendExtractor", {{I, 1}}, true},
        {"com.tarvik.discrete.OSCCreator2", "Building Blocks\tDiscrete\tOSC\tOSC Creator2", "OSCCreator2",
         {{U, 8}, {I, 1}}, true},
        {"com.tarvik.discrete.RecursiveFunction", "Building Blocks\tDiscrete\tMath\tFunction (Recursive)",
         "NodletFunction", {{I, 3}}, true},
        {"com.tarvik.DiscreteStack", "Building Blocks\tDiscrete\tStack", "DiscreteStack", {}, true},
        {"com.tarvik.DiscreteDummyTerminal", "Misc\tDiscrete Dummy (Terminal)", "DiscreteDummy", {{B, 1}}, true},
        {"com.tarvik.discrete.ParameterModulator1", "Modulation\tDiscrete\tParameter Modulator Passthrough (Absolute)",
         "ParameterModulator", {{U, 1}, {B, 0}, {I, 1}}, true},
        {"com.tarvik.discrete.ValueDisplay.Terminal", "Monitoring\tDiscrete Value Display (Terminal)",
         "DiscreteValueDisplay", {{I, 1}}, true},
        {"com.tarvik.DiscreteMatrix_64", "Routing\tDiscrete Matrices\tDiscrete Matrix (64)", "DiscreteMatrix",
         {{I, 64}}, true},
    };
    for (const SpotRow& spot : spots) {
        // Adds the id to each failure reported in this round, as the checks below do not name the
        // row themselves.
        SCOPED_TRACE(spot.typeId);
        const Row* row = BasicNodletsCatalogue::find(spot.typeId);
        // In a build without the discrete modules such a row must be absent, so the lookup is
        // still checked before the round ends.
        if (spot.discreteOnly && !kDiscrete) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // Fatal on failure, as the lines below read through the pointer. It ends the whole test,
        // so the remaining spot rows are then not checked.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->palettePath(), spot.palettePath);
        EXPECT_STREQ(row->className, spot.className);
        EXPECT_EQ(row->discreteOnly, spot.discreteOnly);
        // The loop below is bounded by the expected arguments, so the counts must agree before the
        // row's own are read.
        ASSERT_EQ(row->argCount, spot.args.size());
        for (std::size_t i = 0; i < spot.args.size(); ++i) {
            EXPECT_EQ(row->args[i].type, spot.args[i].first) << "argument " << i;
            EXPECT_EQ(row->args[i].value, spot.args[i].second) << "argument " << i;
        }
    }
}

TEST(BasicNodletsCatalogue, RowArgumentsConvertToTheirTypes)
{
    const Row* mixer = BasicNodletsCatalogue::find("com.tarvik.MonoMixer16");
    ASSERT_NE(mixer, nullptr);
    // Both the number and the types of the arguments must match: one argument too few is refused,
    // and so is a signed 32-bit type in the place of an unsigned 16-bit one.
    EXPECT_TRUE((mixer->takes<std::uint16_t, std::uint16_t>()));
    EXPECT_FALSE((mixer->takes<std::uint16_t>()));
    EXPECT_FALSE((mixer->takes<std::int32_t, std::uint16_t>()));
    EXPECT_EQ(mixer->arg<std::uint16_t>(0), 16);

    const Row* sequencer = BasicNodletsCatalogue::find("com.tarvik.MIDIMatrixSequencer_4");
    ASSERT_NE(sequencer, nullptr);
    EXPECT_TRUE((sequencer->takes<std::uint32_t, std::uint32_t, std::uint32_t>()));
    // A bool is not accepted for the third argument, which is an unsigned number. The stored type
    // decides, not whether the value could be converted.
    EXPECT_FALSE((sequencer->takes<std::uint32_t, std::uint32_t, bool>()));

    const Row* plain = BasicNodletsCatalogue::find("com.tarvik.Gate");
    ASSERT_NE(plain, nullptr);
    // An empty type list matches a row without arguments, and asking such a row for one argument
    // fails.
    EXPECT_TRUE(plain->takes<>());
    EXPECT_FALSE(plain->takes<bool>());

    const Row* moog = BasicNodletsCatalogue::find("com.tarvik.BasicMoogVCF");
    ASSERT_NE(moog, nullptr);
    EXPECT_TRUE(moog->arg<bool>(0));
}

TEST(BasicNodletsCatalogue, RowWithoutCreatorCreatesNothingAndSaysSo)
{
    // Which rows lack a creator depends on the build, so the first one found is used. If there is
    // none, the test is skipped, and the skip returns before the null pointer is used.
    const Row* row = nullptr;
    for (const Row& candidate : BasicNodletsCatalogue::rows())
        if (BasicNodletsCatalogue::creatorOf(candidate) == nullptr) {
            row = &candidate;
            break;
        }
    if (row == nullptr)
        GTEST_SKIP() << "every row has a creator";

    // Must exist before the call, so that the message logged by create is caught.
    tarvik::test::LogCapture log;
    EXPECT_EQ(BasicNodletsCatalogue::create(*row), nullptr);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    // The failure has to be reported once, naming both the type id and the class, since the null
    // result alone does not tell which module was asked for.
    EXPECT_EQ(errors[0], std::string("new instance of *") + row->typeId + "*: " + row->className +
                             " is not available in this build");
}

// Not a check: reports how much of the catalogue this build can create.
TEST(BasicNodletsCatalogue, ReportsRowsWithCreators)
{
    const std::size_t withCreator = BasicNodletsCatalogue::creatorCount();
    std::cout << tarvik::kVariantName << ": " << withCreator << " of " << BasicNodletsCatalogue::size()
              << " catalogue rows have creators" << std::endl;
    // Puts the count into the test report as well as on the console. The property is recorded as
    // an int, hence the cast.
    RecordProperty("rowsWithCreators", static_cast<int>(withCreator));
    EXPECT_LE(withCreator, BasicNodletsCatalogue::size());
}

// The families give their rows at start-up (the test environment does it
// here); what they may not do is take over or invent rows.
TEST(BasicNodletsCatalogue, AddingRowsRefusesUnknownIdsAndSecondRows)
{
    // A row known to be registered serves as the pattern for the three rows below, so each differs
    // from it in one known respect or in none.
    const Row* gate = BasicNodletsCatalogue::find("com.tarvik.Gate");
    ASSERT_NE(gate, nullptr);
    // Taken before anything is added, together with the two counts below, to show afterwards that
    // the refused rows changed neither this creator nor the number of creators.
    const BasicNodletsCatalogue::Creator registered = BasicNodletsCatalogue::creatorOf(*gate);
    ASSERT_NE(registered, nullptr) << "the built-in modules are registered before the tests";
    const std::size_t count = BasicNodletsCatalogue::creatorCount();
    const std::size_t given = BasicNodletsCatalogue::given().size();
    // A creator different from the registered one. It returns null and is not called here.
    auto other = [](const Row&) -> tarvik::Nodlet* { return nullptr; };

    // Differs from the registered row in its id alone, which the catalogue does not list.
    Row unknown = *gate;
    unknown.typeId = "com.tarvik.NoSuchModule";
    // Has a listed id but another creator, so it competes with the row already registered.
    Row second = *gate;
    second.creator = other;
    // An exact repeat, creator included. It is accepted and changes nothing, so giving the same
    // row twice does no harm.
    const Row again = *gate;

    tarvik::test::LogCapture log;
    EXPECT_FALSE(BasicNodletsCatalogue::addRows(std::span<const Row>(&unknown, 1)));
    EXPECT_FALSE(BasicNodletsCatalogue::addRows(std::span<const Row>(&second, 1)));
    EXPECT_TRUE(BasicNodletsCatalogue::addRows(std::span<const Row>(&again, 1)));
    // Two messages for three calls, in the order of the calls: the accepted repeat logs nothing.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "catalogue: *com.tarvik.NoSuchModule* (class Gate) is not a listed type",
                                "catalogue: *com.tarvik.Gate* already has a row of class Gate",
                            }));
    EXPECT_EQ(BasicNodletsCatalogue::creatorOf(*gate), registered);
    EXPECT_EQ(BasicNodletsCatalogue::creatorCount(), count);
    // The refused rows are kept for the check, the repeat is not.
    EXPECT_EQ(BasicNodletsCatalogue::given().size(), given + 2);

    // Only the catalogue's own rows have creators.
    const Row copy = *gate;
    // The copy equals the registered row in each field and still gets no creator, so the answer
    // depends on which row object is asked about, not on its id.
    EXPECT_EQ(BasicNodletsCatalogue::creatorOf(copy), nullptr);
}

// A small list, the rows families could give for it and the panel types a
// GUI could name: every kind of disagreement is reported with the id and
// classes named, and rows that agree give nothing.
TEST(BasicNodletsCatalogue, MismatchesPairEachIdWithOneRow)
{
    using Listed = BasicNodletsCatalogue::Listed;
    static constexpr Listed ids[] = {{"com.tarvik.A"}, {"com.tarvik.A2"}, {"com.tarvik.B", true}};
    // A and A2 share the class Alpha on purpose: ids have to be unique, classes do not.
    const Row a{"com.tarvik.A", "A", "X\t", "Alpha", 0, {}, false},
        a2{"com.tarvik.A2", "A 2", "X\t", "Alpha", 0, {}, false},
        b{"com.tarvik.B", "B", "X\t", "Beta", 0, {}, false};

    // The name appears in a failure message. The list of ids is the same for each case, so a case
    // differs in its rows, its panels and the messages they should give.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> panels;
        std::vector<std::string> expected;
    };
    // Each case after the first holds a single disagreement and expects a single message. Panels
    // are checked in one direction: one without a row is reported, while a row without a panel,
    // such as A2 in the first case, is not. When an id has two rows, both classes are named in the
    // order the rows were given.
    const std::vector<Case> cases = {
        {"all agree", {a, a2, b}, {"com.tarvik.A", "com.tarvik.B"}, {}},
        {"id without row", {a, b}, {}, {"catalogue id *com.tarvik.A2* has no type row"}},
        {"row without id",
         {a, a2, b, {"com.tarvik.D", "D", "X\t", "Delta", 0, {}, false}},
         {},
         {"type row *com.tarvik.D* (class Delta) is not in the catalogue's list"}},
        {"two rows for an id",
         {a, a2, b, {"com.tarvik.B", "B", "X\t", "Gamma", 0, {}, false}},
         {},
         {"catalogue id *com.tarvik.B* has 2 type rows: *Beta*, *Gamma*"}},
        {"panel for an unknown type",
         {a, a2, b},
         {"com.tarvik.B", "com.tarvik.Bee"},
         {"panel for *com.tarvik.Bee*: no catalogue row has that type id"}},
    };
    // Compares the complete lists, so an additional message or another order fails as well as a
    // missing one.
    for (const Case& c : cases)
        EXPECT_EQ(BasicNodletsCatalogue::mismatches(ids, c.rows, c.panels), c.expected) << c.name;
}
