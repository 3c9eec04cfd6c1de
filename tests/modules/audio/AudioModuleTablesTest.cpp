/*
 * Holds a set of catalogue audio modules to an expected table and checks that block and step
 * processing give matching output. The table test builds each module by its type id and compares
 * pins, flags and parameters with its row, so a renamed pin or a changed default shows up here. A
 * second test changes the sample rate of a loaded module and reads its pin names again. The last
 * one feeds noise or constants through both processing paths.
 */
#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Rows are filled by position, so field order matters: {0, "Decay", 100, 0, 60000, 0.01, 1, "ms",
// 3, {}} reads as id 0, default 100, range 0 to 60000, step 0.01, GUI kind 1, unit ms, three
// decimals and no choices.
struct ParamRow {
    int id;
    const char* name;
    double value, min, max, step;
    int gui;
    // Unit and decimals are compared only for parameters that report RealType; for the others
    // these two columns have no effect.
    const char* unit;
    int decimals;
    // Compared as a whole, order included; an empty list means the parameter must report no
    // choices.
    std::vector<std::string> choices;
};

// The name lists drive the pin name checks: a list shorter than the pin count would leave the
// remaining pins unchecked, so give one entry per pin and use "" for a default name.
struct ModuleRow {
    const char* typeId;
    const char* displayName;
    uint32_t inputs, outputs;
    int32_t guiType;
    // One column covers two flags, FlagPresets and FlagRandomize; a module where they differ can't
    // be described by this row type.
    bool presets;
    std::vector<std::string> inputNames;   // "" keeps the default name
    std::vector<std::string> outputNames;
    std::vector<ParamRow> params;
};

// Upper end of the Fader range; half of it, about 0.785, is the expected default. It needs full
// double precision because EXPECT_DOUBLE_EQ tolerates only four units in the last place.
const double kHalfPi = 1.5707963267948966;
// The position in this list is the parameter value, so order counts. Nine entries go with the
// maximum of 8 in each Crossfade Type row.
const std::vector<std::string> kCurves = {"Cos/Sin", "Linear/Linear", "Cos/Linear", "Linear/Sin", "Pow/Pow",
                                          "Pow/Linear", "Pow/Sin", "Cos/Pow", "Linear/Pow"};
const std::vector<std::string> kARCurves = {"Linear", "Logarithmic", "Exponential"};

// The table is built on the first call, from inside a test, when the namespace-scope lists it
// copies are already constructed.
const std::vector<ModuleRow>& moduleRows()
{
    static const std::vector<ModuleRow> table = {
        {"com.tarvik.BasicFilter", "Basic Filter", 2, 1, 0, true,
         {"Sample Input", "Frequency Input (Hz) [0, 22050]"}, {""},
         {{0, "Type", 0, 0, 5, 1, 3, "", 0,
           {"One-Pole HP", "One-Pole LP", "One-Zero HP", "One-Zero LP", "One-Pole, One-Zero HP",
            "One-Pole, One-Zero LP"}}}},
        {"com.tarvik.CombFilter", "Comb Filter", 2, 1, 0, true, {"", "delay time (ms) [0, 1000]"}, {""},
         {{0, "Feedback", 0.5, 0, 1, 0.01, 1, "%", 3, {}}, {1, "Dampening", 0.5, 0, 1, 0.01, 1, "%", 3, {}}}},
        {"com.tarvik.CombFilter2", "Comb Filter 2", 3, 1, 0, true,
         {"", "Delay Length (in samples) [0, 65535]", "Filter Frequency Input (Hz) [0, 22050]"}, {""},
         {{0, "Feedback", 0.5, 0, 1, 0.01, 1, "x", 3, {}}}},
        {"com.tarvik.CrossoverFilter", "Crossover Filter", 2, 2, 0, true,
         {"Sample Input", "Crossover Frequency Input (Hz) [0, 22050]"}, {"LP Output", "HP Output"},
         {{0, "Crossover Type", 0, 0, 1, 1, 3, "", 0, {"1-Pole, 1-Zero", "5th Order"}}}},
        {"com.tarvik.CrossFader", "CrossFader", 4, 2, 0, true, {"", "", "", ""}, {"", ""},
         {{0, "Fader", kHalfPi / 2, 0, kHalfPi, 0.01, 1, "", 3, {}},
          {1, "Crossfade Type", 0, 0, 8, 1, 3, "", 0, kCurves}}},
        {"com.tarvik.FaderCross", "FaderCross", 2, 4, 0, true, {"", ""}, {"", "", "", ""},
         {{0, "Fader", kHalfPi / 2, 0, kHalfPi, 0.01, 1, "", 3, {}},
          {1, "Crossfade Type", 0, 0, 8, 1, 3, "", 0, kCurves}}},
        {"com.tarvik.BasicCrossFader", "CrossFader", 5, 2, 0, true,
         {"Left Signal L", "Left Signal R", "Right Signal L", "Right Signal R", "Fade value [0,1]"}, {"", ""},
         {{0, "Crossfade Type", 0, 0, 8, 1, 3, "", 0, kCurves}}},
        {"com.tarvik.BasicFaderCross", "FaderCross", 3, 4, 0, true, {"", "", "Fade value [0,1]"},
         {"", "", "", ""}, {{0, "Crossfade Type", 0, 0, 8, 1, 3, "", 0, kCurves}}},
        {"com.tarvik.ExpEnvelope", "Exponential Envelope", 1, 2, 0, true, {"Trigger Input"},
         {"Envelope Output", "Activity Gate"}, {{0, "Decay", 100, 0, 60000, 0.01, 1, "ms", 3, {}}}},
        {"com.tarvik.BasicExpEnvelope", "Basic Exponential Envelope", 2, 2, 2, false,
         {"Trigger Input", "Decay Time (ms) [0,...]"}, {"Envelope Output", "Activity Gate"}, {}},
        {"com.tarvik.NodletAR", "Attack Release", 4, 4, 0, true,
         {"Attack time in samples", "Release time in samples", "Gate", "Trigger Input"},
         {"Envelope Output", "Activity Gate", "End Of Attack Trigger", "End Of Release Trigger"},
         {{0, "Attack Curve Type", 0, 0, 2, 1, 3, "", 0, kARCurves},
          {1, "Release Curve Type", 0, 0, 2, 1, 3, "", 0, kARCurves},
          {2, "Cycle Mode", 0, 0, 1, 1, 2, "", 0, {}}}},
        {"com.tarvik.EnvelopeFollower", "Envelope Follower", 1, 2, 0, true, {""},
         {"Envelope Output", "Activity gate"},
         {{0, "Attack", 500, 1, 60000, 0.01, 1, "ms", 3, {}}, {1, "Release", 500, 1, 60000, 0.01, 1, "ms", 3, {}}}},
        {"com.tarvik.Smoother", "Smoother", 1, 1, 0, true, {""}, {""},
         {{0, "Time", 10, 1, 60000, 0.01, 1, "ms", 3, {}}}},
        {"com.tarvik.Smoother.basic", "Smoother (basic)", 2, 1, 2, true, {"", "Smooth time in samples"}, {""}, {}},
    };
    return table;
}

TEST(AudioModuleTables, CatalogueRowsBuildModulesWithTheirTables)
{
    for (const auto& row : moduleRows()) {
        SCOPED_TRACE(row.typeId);
        const auto* entry = BasicNodletsCatalogue::find(row.typeId);
        // A fatal check, since the entry is dereferenced below. It returns from the whole test, so
        // one missing module also leaves the later rows unchecked.
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*entry), nullptr);
        // 44100 Hz is what makes the expected ranges end at 22050, half the sample rate. Each row
        // gets a fresh bench, so no module sees another's state.
        ModuleBench bench(44100, 64);
        Nodlet& m = bench.load(BasicNodletsCatalogue::create(*entry));
        EXPECT_EQ(m.getTypeId(), row.typeId);
        EXPECT_EQ(m.getInstanceName(), row.displayName);
        EXPECT_EQ(m.getNumInputs(SignalSample), row.inputs);
        EXPECT_EQ(m.getNumOutputs(SignalSample), row.outputs);
        EXPECT_EQ(m.getNumInputs(SignalMIDI) + m.getNumOutputs(SignalMIDI), 0u);
        EXPECT_TRUE(m.hasFlags(Nodlet::FlagStepByStep));
        EXPECT_EQ(m.hasFlags(Nodlet::FlagPresets), row.presets);
        EXPECT_EQ(m.hasFlags(Nodlet::FlagRandomize), row.presets);
        EXPECT_EQ(m.getGUIType(), row.guiType);

        const auto& ins = m.getConnectors(Nodlet::Inputs);
        for (size_t i = 0; i < row.inputNames.size(); ++i) {
            // Default names count from 1 while the index counts from 0: the first input of
            // CombFilter has "" in its row and must be called "Sample Input Channel 1".
            const std::string want =
                row.inputNames[i].empty() ? "Sample Input Channel " + std::to_string(i + 1) : row.inputNames[i];
            EXPECT_EQ(ins.at(i).name, want) << "input " << i;
        }
        const auto& outs = m.getConnectors(Nodlet::Outputs);
        for (size_t i = 0; i < row.outputNames.size(); ++i) {
            const std::string want =
                row.outputNames[i].empty() ? "Sample Output Channel " + std::to_string(i + 1) : row.outputNames[i];
            EXPECT_EQ(outs.at(i).name, want) << "output " << i;
        }

        std::vector<Parameter*> own;
        m.getParameters(own);
        // Parameters with negative ids are not part of the tables and would upset the count. After
        // this, BasicExpEnvelope, whose row lists no parameters, must have none left.
        std::erase_if(own, [](Parameter* p) { return p->getId() < 0; });
        // Catches a parameter that was added to the module but not to its row, which the loop over
        // the row would miss.
        EXPECT_EQ(own.size(), row.params.size());
        for (const auto& pr : row.params) {
            Parameter* p = m.getParameter(pr.id);
            ASSERT_NE(p, nullptr) << pr.id;
            EXPECT_EQ(p->getName(), pr.name);
            // No row has -1 as its default, so a getValue that leaves the variable untouched fails
            // the comparison.
            double value = -1;
            p->getValue(value);
            EXPECT_DOUBLE_EQ(value, pr.value) << pr.name;
            EXPECT_DOUBLE_EQ(p->getMin(), pr.min) << pr.name;
            EXPECT_DOUBLE_EQ(p->getMax(), pr.max) << pr.name;
            EXPECT_DOUBLE_EQ(p->getStep(), pr.step) << pr.name;
            EXPECT_EQ(p->getGUIKind(), pr.gui) << pr.name;
            EXPECT_TRUE(p->isVisible()) << pr.name;
            if (p->getType() == Parameter::RealType) {
                EXPECT_EQ(p->getUnit(), pr.unit) << pr.name;
                EXPECT_EQ(p->getDecimals(), pr.decimals) << pr.name;
            }
            EXPECT_EQ(p->getChoices(), pr.choices) << pr.name;
        }
    }
}

// The upper limit in the name is half the sample rate, fraction included: 48000 gives 24000 and
// 11025 gives 5512.5.
TEST(AudioModuleTables, RangeInPinNamesFollowsTheSampleRate)
{
    struct Case {
        const char* typeId;
        size_t pin;
        const char* at48k;
        const char* at11k;
    };
    const Case cases[] = {
        {"com.tarvik.BasicFilter", 1, "Frequency Input (Hz) [0, 24000]", "Frequency Input (Hz) [0, 5512.5]"},
        {"com.tarvik.CombFilter2", 2, "Filter Frequency Input (Hz) [0, 24000]",
         "Filter Frequency Input (Hz) [0, 5512.5]"},
        {"com.tarvik.CrossoverFilter", 1, "Crossover Frequency Input (Hz) [0, 24000]",
         "Crossover Frequency Input (Hz) [0, 5512.5]"},
    };
    for (const auto& c : cases) {
        ModuleBench bench(48000, 64);
        Nodlet& m = bench.load(BasicNodletsCatalogue::create(*BasicNodletsCatalogue::find(c.typeId)));
        EXPECT_EQ(m.getConnectors(Nodlet::Inputs).at(c.pin).name, c.at48k);
        // The settings change on the module already loaded, so a name composed once at
        // construction would fail here.
        bench.changeSettings(11025, 64);
        EXPECT_EQ(m.getConnectors(Nodlet::Inputs).at(c.pin).name, c.at11k);
    }
}

TEST(AudioModuleTables, BlockAndStepProcessingAgree)
{
    // Per module: what each input carries (NaN marks noise; anything else a
    // constant) and parameters to set first. Control inputs are constant
    // where block processing reads them less often than every sample.
    const double N = std::numeric_limits<double>::quiet_NaN();
    // In the first case pin 0 gets noise, pin 1 a constant 1200 Hz, and parameter 0 is set to 4,
    // "One-Pole, One-Zero HP". The NodletAR case sets an exponential attack and a logarithmic
    // release.
    const std::vector<BlockStepCase> cases = {
        {"com.tarvik.BasicFilter", {N, 1200}, {{0, 4}}},
        {"com.tarvik.BasicFilter", {N, 300}, {{0, 0}}},
        {"com.tarvik.BasicFilter", {N, 15000}, {{0, 3}}},
        {"com.tarvik.CombFilter", {N, 0.5}, {{0, 0.7}}},
        {"com.tarvik.CombFilter2", {N, N, 3000}, {{0, 0.6}}},
        {"com.tarvik.CrossoverFilter", {N, 900}, {}},
        {"com.tarvik.CrossoverFilter", {N, 900}, {{0, 1}}},
        {"com.tarvik.CrossFader", {N, N, N, N}, {{0, 0.3}, {1, 4}}},
        {"com.tarvik.FaderCross", {N, N}, {{0, 1.2}, {1, 7}}},
        {"com.tarvik.BasicCrossFader", {N, N, N, N, N}, {{0, 6}}},
        {"com.tarvik.BasicFaderCross", {N, N, N}, {{0, 0}}},
        {"com.tarvik.ExpEnvelope", {N}, {{0, 2}}},
        {"com.tarvik.BasicExpEnvelope", {N, 3}, {}},
        {"com.tarvik.NodletAR", {5, 7, N, N}, {{0, 2}, {1, 1}}},
        {"com.tarvik.EnvelopeFollower", {N}, {{0, 1}, {1, 3}}},
        {"com.tarvik.Smoother", {N}, {{0, 1}}},
        {"com.tarvik.Smoother.basic", {N, N}, {}},
    };
    BlockStepOptions options;
    // The shape callback receives only a pin and its signal, so it learns the current module
    // through this captured string.
    std::string typeId;
    // Turns raw noise into values that suit a control pin. For the basic smoother's time, a sample
    // of -0.5 becomes 25 samples.
    options.shape = [&](size_t pin, std::vector<Sample>& signal) {
        // The basic smoother's time and the comb's delay: positive sample counts.
        if (typeId == "com.tarvik.Smoother.basic" && pin == 1)
            for (auto& v : signal) v = static_cast<Sample>(std::fabs(v) * 50);
        // The offset keeps the delay at 2 samples or more, whatever the noise: 0 gives 2 and -0.5
        // gives 12.
        if (typeId == "com.tarvik.CombFilter2" && pin == 1)
            for (auto& v : signal) v = static_cast<Sample>(2 + std::fabs(v) * 20);
        // Makes a sparse 0/1 trigger: 0.95 becomes 1 and 0.5 becomes 0. The gate on pin 2 stays
        // plain noise.
        if (typeId == "com.tarvik.NodletAR" && pin == 3)
            for (auto& v : signal) v = v > 0.9f ? 1 : 0;
    };
    for (const auto& c : cases) {
        // Must come before the call below, or the callback would shape the signals for the
        // previous module.
        typeId = c.typeId;
        expectBlocksAndStepsAgree(c, options);
    }
}

} // namespace
} // namespace tarvik::test
