/*
 * Checks a second group of catalogue modules, among them filters, delays, noise sources and lookup
 * tables, against expected rows, and compares their block and step output. Large modules have
 * thousands of parameters, so a row gives the full count and spells out only some of them.
 * Separate tests look at the media pool parameters and at pin names that depend on the sample
 * rate. The comparison of the two paths depends on process-wide random state, which is reseeded so
 * that both runs draw the same numbers.
 */
#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/sources/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Filled by position, without step, unit or decimals, so this test doesn't check those. {1,
// "Resonance", 2, 0, 4, 1, true, {}} reads as id 1, default 2, range 0 to 4, GUI kind 1, visible
// and without choices.
struct ParamSpec {
    int id;
    const char* name;
    // Not compared for parameters that report StringType, so the zeros in such rows carry no
    // expectation.
    double value, min, max;
    int gui;
    // Expected result of isVisible; false for the MediaPool shortcuts, for example.
    bool listed;
    std::vector<std::string> choices;
};

// The parameter list may be partial or empty, as for LookupTable2048, because the total is checked
// separately. The name lists should still cover each pin, since the checks run only as far as the
// lists go.
struct ModuleSpec {
    const char* typeId;
    const char* displayName;
    uint32_t inputs, outputs;
    int32_t guiType;
    // Three separate flags, because modules mix them: FIR has presets but no randomize,
    // LadderFilter the reverse, and BLIT lacks step-by-step.
    bool stepByStep, presets, randomize;
    std::vector<std::string> inputNames;  // "" keeps the default name
    std::vector<std::string> outputNames;
    // Number of parameters with an id of 0 or more. FIRTable has 4096 points plus length, audio
    // file, shortcut and fade out, which makes 4100; LookupTable has 512 points plus three others,
    // which makes 515.
    size_t ownParameters;
    std::vector<ParamSpec> params;
};

// Indexed by the Interpolation value: the default 2 is "2-point linear", and six entries go with
// the maximum of 5.
const std::vector<std::string> kInterpolations = {"Truncation",      "Rounding",        "2-point linear",
                                                  "4-point spline4", "4-point hermite", "6-point spline"};

const std::vector<ModuleSpec>& specs()
{
    // The lookup tables are expected to start out as one sine period: point 128 of 512 is a
    // quarter turn and so 1, and point 4095 of 4096 is just below 0, about -0.0015. The FIR gain
    // minimum goes through 0.1f because the float value, widened to double, differs from 0.1 by
    // more than EXPECT_DOUBLE_EQ accepts.
    static const std::vector<ModuleSpec> table = {
        {"com.tarvik.BiquadFilter", "Biquad Filter", 4, 1, 0, true, true, true,
         {"Sample Input", "Frequency Input (Hz) [0, 22050]", "Q/Bandwidth Input [0, 10]", "Gain Input (dB)"},
         {""}, 1,
         {{0, "Filter Type", 0, 0, 7, 3, true,
           {"Low pass", "High pass", "Band pass", "Notch", "Peaking band", "Low shelf", "High shelf", "Allpass"}}}},
        {"com.tarvik.LadderFilter", "Ladder Filter", 3, 1, 2, true, false, true,
         {"", "Cutoff Frequency Input (Hz) [0, 22050]", "Resonance [0, 1.0]"}, {""}, 0, {}},
        {"com.tarvik.MoogVCF", "Moog VCF", 1, 1, 0, true, true, true, {""}, {""}, 2,
         {{0, "Cutoff Frequency", 0.58, 0, 1.16, 1, true, {}}, {1, "Resonance", 2, 0, 4, 1, true, {}}}},
        {"com.tarvik.BasicMoogVCF", "Moog VCF", 3, 1, 2, true, false, true,
         {"", "Cutoff Frequency Input (Hz) [0, 22050]", "Resonance [0, 1.0]"}, {""}, 0, {}},
        {"com.tarvik.FIR", "FIR", 1, 2, 0, true, true, false, {""}, {"Filtered output", "Latency (samples)"}, 3,
         {{0, "Intented SR", 0, 0, 16, 3, true,
           {"Any", "8000", "9600", "11025", "12000", "16000", "19200", "22050", "24000", "32000", "38400", "44100",
            "48000", "64000", "88200", "96000", "192000"}},
          {1, "Zeroes", 0, 0, 0, 5, false, {}},
          {2, "Gain", 1, static_cast<double>(0.1f), 500000, 1, true, {}}}},
        {"com.tarvik.FIRTable", "FIR Table", 1, 2, 0, true, true, true, {"Audio Input"},
         {"Audio Output", "Latency in samples"}, 4100,
         {{0, "Point 0", 1, -1, 1, 1, true, {}},
          {4095, "Point 4095", 0, -1, 1, 1, true, {}},
          {1560002, "Length", 4096, 1, 4096, 1, true, {}},
          {1560000, "Audio File", 0, 0, 0, 3, true, {"        None"}},
          {1560001, "MediaPool Shortcut", 0, 0, 1, 8, false, {}},
          {1560003, "Fade out impulse", 0, 0, 1, 2, true, {}}}},
        {"com.tarvik.Dither", "Dither", 1, 1, 0, true, true, true, {""}, {""}, 3,
         {{0, "Final Bit Depth", 12, 0, 12, 3, true,
           {"1 bit", "2 bits", "4 bits", "6 bits", "8 bits", "10 bits", "12 bits", "14 bits", "16 bits", "18 bits",
            "20 bits", "22 bits", "24 bits"}},
          {1, "Noise Shaping", 0.5, 0, 1, 1, true, {}},
          {2, "No Dither (truncate only)", 0, 0, 1, 2, true, {}}}},
        {"com.tarvik.Sanitizer", "Sanitizer", 1, 1, 2, true, false, false, {""}, {""}, 0, {}},
        {"com.tarvik.Gate", "Gate", 0, 1, 0, true, true, true, {}, {"Gate Output"}, 1,
         {{0, "Gate", 0, 0, 1, 2, true, {}}}},
        {"com.tarvik.MultitapDelay", "Multi-tap Delay", 6, 4, 0, true, true, false,
         {"Audio Input", "Delay for Tap 1 in samples", "Delay for Tap 2 in samples", "Delay for Tap 3 in samples",
          "Delay for Tap 4 in samples", "Clear Contents Trigger"},
         {"Tap 1 Output", "Tap 2 Output", "Tap 3 Output", "Tap 4 Output"}, 3,
         {{0, "Size in ms", 5000, 1, 120000, 4, false, {}},
          {1, "Interpolation", 2, 0, 5, 3, true, kInterpolations},
          {2, "Immediate buffer clearing", 0, 0, 1, 2, true, {}}}},
        {"com.tarvik.Noise", "Noise", 0, 1, 0, true, true, true, {}, {""}, 1,
         {{0, "Noise Type", 0, 0, 2, 3, true, {"White", "Pink", "HP Tri"}}}},
        {"com.tarvik.Noise.trigger", "Noise", 1, 1, 0, true, true, true, {"Change value trigger"}, {""}, 1, {}},
        {"com.tarvik.Pulse", "Pulse", 3, 1, 2, true, true, true,
         {"Frequency Input (Hz) [0, 22050]", "Amplitude Input [0, 1]", "Number of harmonics"}, {""}, 0, {}},
        {"com.tarvik.BLIT", "BLIT", 3, 2, 2, false, true, true,
         {"Frequency Input (Hz) [0, 22050]", "Amplitude Input [0, 1]", "Impulse Width ]0, 1[ (0.5 default)"},
         {"Unipolar pulse output", "Bipolar pulse output"}, 0, {}},
        {"com.tarvik.LookupTable", "Lookup Table", 1, 1, 0, true, true, true, {"Index [0,511]"}, {"Value"}, 515,
         {{0, "Point 0", 0, -1, 1, 1, true, {}},
          {128, "Point 128", 1, -1, 1, 1, true, {}},
          {512, "Interpolation", 2, 0, 5, 3, true, kInterpolations},
          {513, "Audio File", 0, 0, 0, 3, true, {"        None"}},
          {514, "MediaPool Shortcut", 0, 0, 1, 8, false, {}}}},
        {"com.tarvik.LookupTable1024", "Lookup Table", 1, 1, 0, true, true, true, {"Index[0,1023]"}, {"Value"},
         1027, {{1024, "Interpolation", 2, 0, 5, 3, true, kInterpolations}}},
        {"com.tarvik.LookupTable2048", "Lookup Table", 1, 1, 0, true, true, true, {"Index[0,2047]"}, {"Value"},
         2051, {}},
        {"com.tarvik.LookupTable4096", "Lookup Table", 1, 1, 0, true, true, true, {"Index[0,4095]"}, {"Value"},
         4099, {{4095, "Point 4095", std::sin(4095 * 6.283185307179586 / 4096), -1, 1, 1, true, {}}}},
    };
    return table;
}

TEST(BuildingBlockTables, CatalogueRowsBuildModulesWithTheirTables)
{
    for (const auto& spec : specs()) {
        SCOPED_TRACE(spec.typeId);
        const auto* row = BasicNodletsCatalogue::find(spec.typeId);
        // Fatal because the row is dereferenced next; a failure ends the test for the remaining
        // modules too.
        ASSERT_NE(row, nullptr);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*row), nullptr);
        // Pin names with a frequency range are expected to end at 22050, which holds only at this
        // sample rate.
        ModuleBench bench(44100, 64);
        Nodlet& m = bench.load(BasicNodletsCatalogue::create(*row));
        EXPECT_EQ(m.getTypeId(), spec.typeId);
        EXPECT_EQ(m.getInstanceName(), spec.displayName);
        EXPECT_EQ(m.getNumInputs(SignalSample), spec.inputs);
        EXPECT_EQ(m.getNumOutputs(SignalSample), spec.outputs);
        EXPECT_EQ(m.getGUIType(), spec.guiType);
        EXPECT_EQ(m.hasFlags(Nodlet::FlagStepByStep), spec.stepByStep);
        EXPECT_EQ(m.hasFlags(Nodlet::FlagPresets), spec.presets);
        EXPECT_EQ(m.hasFlags(Nodlet::FlagRandomize), spec.randomize);

        const auto& ins = m.getConnectors(Nodlet::Inputs);
        for (size_t i = 0; i < spec.inputNames.size(); ++i) {
            // An empty name stands for the numbered default, counted from 1, so index 0 maps to
            // "Sample Input Channel 1".
            const std::string want =
                spec.inputNames[i].empty() ? "Sample Input Channel " + std::to_string(i + 1) : spec.inputNames[i];
            EXPECT_EQ(ins.at(i).name, want) << "input " << i;
        }
        const auto& outs = m.getConnectors(Nodlet::Outputs);
        for (size_t i = 0; i < spec.outputNames.size(); ++i) {
            const std::string want =
                spec.outputNames[i].empty() ? "Sample Output Channel " + std::to_string(i + 1) : spec.outputNames[i];
            EXPECT_EQ(outs.at(i).name, want) << "output " << i;
        }

        std::vector<Parameter*> own;
        m.getParameters(own);
        // Drops the parameters with negative ids, which ownParameters leaves out.
        std::erase_if(own, [](Parameter* p) { return p->getId() < 0; });
        // For rows that list few or no parameters this is the main guard: LookupTable2048 names
        // none but must still have 2051.
        EXPECT_EQ(own.size(), spec.ownParameters);
        for (const auto& ps : spec.params) {
            Parameter* p = m.getParameter(ps.id);
            ASSERT_NE(p, nullptr) << ps.id;
            EXPECT_EQ(p->getName(), ps.name);
            if (p->getType() != Parameter::StringType) {
                // No listed default is -1, so a value that getValue never wrote can't pass.
                double value = -1;
                p->getValue(value);
                // Looser than the range checks because a table point is compared with a sine
                // computed here. Near a full turn, rounding of the angle alone can shift the
                // result by some 1e-16, far more than four units in the last place of -0.0015.
                EXPECT_NEAR(value, ps.value, 1e-12) << ps.name;
                EXPECT_DOUBLE_EQ(p->getMin(), ps.min) << ps.name;
                EXPECT_DOUBLE_EQ(p->getMax(), ps.max) << ps.name;
            }
            EXPECT_EQ(p->getGUIKind(), ps.gui) << ps.name;
            EXPECT_EQ(p->isVisible(), ps.listed) << ps.name;
            EXPECT_EQ(p->getChoices(), ps.choices) << ps.name;
        }
    }
}

// The shortcut has to be reachable by remote control yet stay out of the visible list, so both
// lists are searched for the same parameter pointer.
TEST(BuildingBlockTables, MediaPoolParametersAndRemoteShortcut)
{
    for (const char* id : {"com.tarvik.FIRTable", "com.tarvik.LookupTable"}) {
        SCOPED_TRACE(id);
        ModuleBench bench(44100, 64);
        Nodlet& m = bench.load(BasicNodletsCatalogue::create(*BasicNodletsCatalogue::find(id)));
        // The ids depend on the module: the lookup table numbers its extras right after its 512
        // points, while FIRTable keeps them in a range of their own from 1560000.
        const int file = std::string(id) == "com.tarvik.FIRTable" ? 1560000 : 513;
        const int shortcut = std::string(id) == "com.tarvik.FIRTable" ? 1560001 : 514;
        std::string value;
        EXPECT_TRUE(m.getParameter(file)->getProperty("isMediaPoolAudio", value));
        EXPECT_EQ(value, "1");
        // The leading spaces belong to the stored text; the same string is the single choice
        // expected in the table rows.
        EXPECT_EQ(m.getParameter(file)->getStringValue(), "        None");
        std::vector<Parameter*> remote;
        m.getRemoteParameters(remote);
        // Exactly one, so a parameter entered twice fails as well as a missing one.
        EXPECT_EQ(std::count(remote.begin(), remote.end(), m.getParameter(shortcut)), 1);
        std::vector<Parameter*> visible;
        m.getVisibleParameters(visible);
        EXPECT_EQ(std::count(visible.begin(), visible.end(), m.getParameter(shortcut)), 0);
    }
}

TEST(BuildingBlockTables, RangeInPinNamesFollowsTheSampleRate)
{
    // Holds only the fixed part of each name; the range is appended in the checks, as all the pins
    // here share the same limit.
    const struct {
        const char* typeId;
        size_t pin;
        const char* name;
    } cases[] = {
        {"com.tarvik.BiquadFilter", 1, "Frequency Input (Hz)"},
        {"com.tarvik.LadderFilter", 1, "Cutoff Frequency Input (Hz)"},
        {"com.tarvik.BasicMoogVCF", 1, "Cutoff Frequency Input (Hz)"},
        {"com.tarvik.Pulse", 0, "Frequency Input (Hz)"},
        {"com.tarvik.BLIT", 0, "Frequency Input (Hz)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeId);
        ModuleBench bench(48000, 64);
        Nodlet& m = bench.load(BasicNodletsCatalogue::create(*BasicNodletsCatalogue::find(c.typeId)));
        EXPECT_EQ(m.getConnectors(Nodlet::Inputs).at(c.pin).name, std::string(c.name) + " [0, 24000]");
        // Reuses the loaded module, so the name has to follow the new rate: 11025 / 2 is 5512.5.
        bench.changeSettings(11025, 64);
        EXPECT_EQ(m.getConnectors(Nodlet::Inputs).at(c.pin).name, std::string(c.name) + " [0, 5512.5]");
    }
}

TEST(BuildingBlockTables, BlockAndStepProcessingAgree)
{
    // Per module: what each input carries (NaN marks noise; anything else a
    // constant) and parameters to set first. The shared random generators
    // are reseeded before each construction and run.
    const double N = std::numeric_limits<double>::quiet_NaN();
    // The multitap case sets delays of 3, 7.5, 20.25 and 0 samples with interpolation 4, "4-point
    // hermite", so whole and fractional positions are both read. The FIRTable case changes points
    // 1 and 7 on top of the default 1 at point 0. BLIT has no case, in line with its stepByStep of
    // false.
    const std::vector<BlockStepCase> cases = {
        {"com.tarvik.BiquadFilter", {N, 1200, 0, 0}, {{0, 0}}},
        {"com.tarvik.BiquadFilter", {N, 5000, 0, 0}, {{0, 6}}},
        {"com.tarvik.LadderFilter", {N, N, N}, {}},
        {"com.tarvik.MoogVCF", {N}, {{0, 0.3}, {1, 3}}},
        {"com.tarvik.BasicMoogVCF", {N, N, N}, {}},
        {"com.tarvik.FIRTable", {N}, {{1, 0.5}, {7, -0.25}}},
        {"com.tarvik.LookupTable", {N}, {{512, 5}}},
        {"com.tarvik.MultitapDelay", {N, 3, 7.5, 20.25, 0, 0}, {{1, 4}}},
        {"com.tarvik.Noise", {}, {{0, 1}}},
        {"com.tarvik.Noise", {}, {{0, 2}}},
        {"com.tarvik.Noise.trigger", {N}, {{0, 0}}},
        {"com.tarvik.Pulse", {440, 0.8, 12}, {}},
        {"com.tarvik.Dither", {N}, {{0, 4}}},
        {"com.tarvik.Sanitizer", {N}, {}},
        {"com.tarvik.Gate", {}, {{0, 1}}},
    };
    BlockStepOptions options;
    // Tells the shape callback which module is being fed, as its arguments don't.
    std::string id;
    // For the two filters, pin 1 becomes a cutoff of at least 100 Hz, so -0.5 gives 4100, and the
    // other pins lose their sign.
    options.shape = [&](size_t pin, std::vector<Sample>& signal) {
        if (id == "com.tarvik.LadderFilter" || id == "com.tarvik.BasicMoogVCF")
            for (auto& v : signal)
                v = static_cast<Sample>(pin == 1 ? 100 + std::fabs(v) * 8000 : std::fabs(v));
        // Scaled past the index range of 0 to 511 on purpose of coverage: 0.5 reads at 350, while
        // 0.9 gives 630 and negative noise gives negative indices.
        if (id == "com.tarvik.LookupTable")
            for (auto& v : signal) v = static_cast<Sample>(v * 700);
        // Turns noise into a 0/1 trigger: samples above 0.5 become 1, the rest 0.
        if (id == "com.tarvik.Noise.trigger")
            for (auto& v : signal) v = v > 0.5f ? 1 : 0;
    };
    // Without this, the second run would continue the random sequence where the first one stopped,
    // and noise and dither output would differ although the code agrees.
    options.reseed = [](bool beforeRun) {
        std::srand(beforeRun ? 9 : 5);
        // The pink noise seed is shared through a static function of NoiseGenerator, so srand
        // isn't relied on to restore it.
        if (beforeRun)
            NoiseGenerator::resetPinkSeed();
    };
    for (const auto& c : cases) {
        // Set before the run because the callback reads it by reference. The tolerance is likewise
        // assigned on each pass, so the 1e-4 for Pulse doesn't carry over to Dither, the next
        // case.
        id = c.typeId;
        // The step path takes 512 / sample rate in single precision.
        options.tolerance = id == "com.tarvik.Pulse" ? 1e-4 : 0.0;
        expectBlocksAndStepsAgree(c, options);
    }
}

} // namespace
} // namespace tarvik::test
