/*
 * Checks the tabled conversions on the block, step and event paths, then the note table and the
 * reaction to changed settings. runMathPaths runs a single input value per case and converterNear
 * judges the results, with one expected value per path because out-of-range inputs may end
 * differently on each. The last test uses a ModuleBench directly, since it changes sample rate and
 * block size between blocks.
 */
#include "modules/math/UnitConverter.h"

#include "model/tables/NoteFrequencyTable.h"
#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::MathPaths;
using test::ModuleBench;
using test::runMathPaths;

constexpr double kConverterNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kConverterInf = std::numeric_limits<double>::infinity();
// The most negative finite sample: -1.7976931348623157e308 in the 64-bit build.
constexpr double kConverterLowest = double(std::numeric_limits<Sample>::lowest());

bool converterNear(double x, double expected, double tolerance)
{
    // Equal infinities must be accepted here, as their difference is NaN. Below, the tolerance is
    // absolute up to a magnitude of 1 and relative beyond: 1e-9 at 1200 allows 1.2e-6. A tolerance
    // of 0 asks for equality.
    if ((std::isnan(x) && std::isnan(expected)) || x == expected)
        return true;
    return std::fabs(x - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

// Each conversion at 48 kHz on the block, step and event paths, against
// values worked out with the standard library; inputs outside a
// conversion's range (NaN, infinities, huge values) have defined results.
TEST(UnitConverter, ConversionsOnEveryPath)
{
    const double semitone = std::pow(2.0, 1.0 / 12.0);
    // PeriodToMs turns 250 into 1000 / 250 = 4, and 0 into 0 instead of infinity; MsToPeriod
    // ignores the sign of -250. NoteToFreq drops the fraction, so 69.9 reads note 69; 128 and -1
    // lie outside the table and give 0, while NaN reads entry 0. FreqToNote stays at 127 for 13000
    // and gives 0 for zero, negative, NaN and infinite input.
    const struct {
        int op;
        // LinearToDb needs the separate columns: for 0 the block path gives minus infinity, the
        // step path the lowest finite sample and the event path the lowest finite double.
        // UnitToMidi7 rounds, 0.5 * 127 = 63.5 giving 64, whereas BipolarToMidi14 keeps the half
        // in 8191.5.
        double x, block, step, event;
        double tolerance;
    } cases[] = {
        {UnitConverter::MsToSamples, 1, 48, 48, 48, 0},
        {UnitConverter::SamplesToMs, 48, 1, 1, 1, 1e-12},
        {UnitConverter::PeriodToMs, 0, 0, 0, 0, 0},
        {UnitConverter::PeriodToMs, 250, 4, 4, 4, 0},
        {UnitConverter::MsToPeriod, -250, 4, 4, 4, 0},
        {UnitConverter::DbToLinear, 0, 1, 1, 1, 0},
        {UnitConverter::DbToLinear, -6.020599913279624, 0.5, 0.5, 0.5, 1e-12},
        {UnitConverter::LinearToDb, 0.5, 20 * std::log10(0.5), 20 * std::log10(0.5), 20 * std::log10(0.5), 1e-12},
        {UnitConverter::LinearToDb, 0, -kConverterInf, kConverterLowest, -DBL_MAX, 0},
        {UnitConverter::LinearToDb, -1, kConverterNaN, kConverterLowest, -DBL_MAX, 0},
        {UnitConverter::NoteToFreq, 69, 440, 440, 440, 0},
        {UnitConverter::NoteToFreq, 69.9, 440, 440, 440, 0},
        {UnitConverter::NoteToFreq, 60, 261.6255798339844, 261.6255798339844, 261.6255798339844, 0},
        {UnitConverter::NoteToFreq, 128, 0, 0, 0, 0},
        {UnitConverter::NoteToFreq, -1, 0, 0, 0, 0},
        {UnitConverter::NoteToFreq, kConverterNaN, noteFrequencyTable()[0], noteFrequencyTable()[0], noteFrequencyTable()[0], 0},
        {UnitConverter::NoteToFreq, 1e30, 0, 0, 0, 0},
        {UnitConverter::FreqToNote, 440, 69, 69, 69, 0},
        {UnitConverter::FreqToNote, 261.6255653, 60, 60, 60, 0},
        {UnitConverter::FreqToNote, 12543.85, 127, 127, 127, 0},
        {UnitConverter::FreqToNote, 13000, 127, 127, 127, 0},
        {UnitConverter::FreqToNote, 0, 0, 0, 0, 0},
        {UnitConverter::FreqToNote, -5, 0, 0, 0, 0},
        {UnitConverter::FreqToNote, kConverterNaN, 0, 0, 0, 0},
        {UnitConverter::FreqToNote, kConverterInf, 0, 0, 0, 0},
        {UnitConverter::CentToRatio, 1200, 2, 2, 2, 1e-6},
        {UnitConverter::CentToRatio, 100, semitone, semitone, semitone, 1e-6},
        {UnitConverter::RatioToCent, 2, 1200, 1200, 1200, 1e-9},
        {UnitConverter::RatioToCent, 0, -kConverterInf, -kConverterInf, -kConverterInf, 0},
        {UnitConverter::Midi7ToUnit, 127, 1, 1, 1, 1e-12},
        {UnitConverter::UnitToMidi7, 1, 127, 127, 127, 0},
        {UnitConverter::UnitToMidi7, 0.5, 64, 64, 64, 0},
        {UnitConverter::UnitToMidi7, 0, 0, 0, 0, 0},
        {UnitConverter::UnitToMidi7, kConverterNaN, 0, 0, 0, 0},
        {UnitConverter::UnitToMidi7, 1e30, -1, -1, -1, 0},
        {UnitConverter::Midi14ToUnit, 16383, 1, 1, 1, 1e-9},
        {UnitConverter::Midi14ToBipolar, 0, -1, -1, -1, 0},
        {UnitConverter::UnitToMidi14, 1, 16383, 16383, 16383, 0},
        {UnitConverter::BipolarToMidi14, -1, 0, 0, 0, 0},
        {UnitConverter::BipolarToMidi14, 0, 8191.5, 8191.5, 8191.5, 0},
        {UnitConverter::BipolarToMidi14, 1, 16383, 16383, 16383, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << UnitConverter::label(c.op) << " of " << c.x);
        // The infinite input is skipped in a 32-bit build along with 1e30; NaN compares false and
        // still runs.
        if (sizeof(Sample) == 4 && std::fabs(c.x) > 1e20)
            continue;  // not a 32-bit sample
        const double tolerance = std::max(c.tolerance, sizeof(Sample) == 4 ? 1e-6 : 0.0);
        const MathPaths paths =
            runMathPaths([](int discrete) { return new UnitConverter(discrete); }, {{c.x}}, {{0, c.op}});
        EXPECT_TRUE(converterNear(paths.block[0], c.block, tolerance)) << "block " << paths.block[0];
        EXPECT_TRUE(converterNear(paths.step[0], c.step, tolerance)) << "step " << paths.step[0];
#ifdef NODLET_DISCRETE
        // Events carry doubles, so they are held to the row's own tolerance and not to the one
        // widened for 32-bit samples.
        EXPECT_TRUE(converterNear(paths.events.at(0), c.event, c.tolerance)) << "event " << paths.events.at(0);
#endif
    }
}

// The note table is the one of the model layer: 8.1758 Hz times 2^(n/12) in
// single precision, ready without the application.
TEST(UnitConverter, NoteFrequencyTable)
{
    // The exponent divides by 12.0; an integer division would give whole octaves only. Note 69 is
    // 5.75 octaves above note 0, which lands on 440 after rounding to float.
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ(noteFrequencyTable()[size_t(n)], float(8.175798915643709 * std::pow(2.0, n / 12.0))) << n;
    EXPECT_EQ(noteFrequencyTable()[69], 440.0f);
}

TEST(UnitConverter, RatesFollowTheSettings)
{
    ModuleBench bench(48000, 64);
    bench.load(new UnitConverter);
    bench.setInputConstant(0, 1);
    bench.runBlocks(1);
    // No conversion is selected, so the default one turns 1 ms into 48 samples.
    EXPECT_EQ(bench.output(0)[0], 48);
    bench.changeSettings(44100, 128);
    // Clearing makes the size and index below refer to the new block alone; at 44.1 kHz the same
    // input of 1 ms is 44.1 samples.
    bench.clearOutputs();
    bench.runBlocks(1);
    ASSERT_EQ(bench.output(0).size(), 128u);
    EXPECT_NEAR(bench.output(0)[127], 44.1, 1e-5);
}

} // namespace
} // namespace tarvik
