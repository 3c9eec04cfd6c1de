/*
 * Checks a source whose output is one number, either typed in or derived from a chosen type such
 * as the sample rate. The number is observed in several places that must agree: the module's
 * value, its parameter, the name it requests and the samples it writes. Changing the type or the
 * audio settings has to refresh it. The discrete form sends events instead of filling a buffer,
 * and is tested only when it is built in.
 */
#include "modules/math/Constant.h"

#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

using test::ModuleBench;
using test::requestedName;

TEST(Constant, TypedValuesFillTheOutputAndNameTheModule)
{
    ModuleBench bench(48000, 256);
    Constant& c = bench.load(new Constant);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).front(), Sample(0));

    bench.setParameter(Constant::Value, 440);
    // Searching backwards from position 0 matches only at the start, so this is a prefix test that
    // allows more characters after 440.
    EXPECT_EQ(requestedName(bench).rfind("440", 0), 0u) << requestedName(bench);
    EXPECT_EQ(c.value(), 440);
    // Drops the zero block collected above, which would otherwise fail the check on each sample.
    bench.clearOutputs();
    bench.runBlocks(2);
    for (Sample v : bench.output(0))
        ASSERT_EQ(v, Sample(440));
    bench.clearOutputs();
    bench.runSamples(3);
    for (Sample v : bench.output(0))
        ASSERT_EQ(v, Sample(440));
}

TEST(Constant, EveryTypeGivesItsValueAndAComputedOneCannotBeTypedOver)
{
    ModuleBench bench(48000, 256);
    Constant& c = bench.load(new Constant);
    const struct {
        int type;
        double value;
        const char* name;
    } cases[] = {
        {Constant::SampleRate, 48000, "Sample Rate"},
        {Constant::SamplePeriod, 1.0 / 48000, "1/Sample Rate"},
        {Constant::Nyquist, 24000, "Nyquist"},
        {Constant::BufferSize, 256, "Buffer Size"},
        {Constant::InverseBufferSize, 0.00390625, "1/Buffer Size"},
        {Constant::TwoPi, 6.283185307179586, "2Pi"},
        {Constant::SemitoneUp, 1.0594630943592953, "12th root of 2"},
        {Constant::E, 2.718281828459045, "e"},
        {Constant::AudioFiles, 0, "Mediapool audio files"},
    };
    for (const auto& k : cases) {
        // The type comes first because it decides whether the value is computed. The 3 typed
        // afterwards must then leave the parameter at the computed number, for example 1 / 256 =
        // 0.00390625.
        bench.setParameter(Constant::ValueType, k.type);
        EXPECT_DOUBLE_EQ(c.value(), k.value) << k.name;
        EXPECT_DOUBLE_EQ(bench.parameter(Constant::Value), k.value) << k.name;
        EXPECT_EQ(requestedName(bench), k.name);
        bench.setParameter(Constant::Value, 3);
        EXPECT_DOUBLE_EQ(bench.parameter(Constant::Value), k.value) << k.name << " typed over";
    }
    bench.setParameter(Constant::ValueType, Constant::Nyquist);
    // The type stays chosen over the change of settings, so the value must be worked out again:
    // 44100 / 2 = 22050.
    bench.changeSettings(44100, 256);
    EXPECT_EQ(c.value(), 22050);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(22050));
}

// A size or an overlap that the table does not hold gives 0, as 32768 and an overlap of 32 show.
TEST(Constant, FFTDelayByTable)
{
    EXPECT_EQ(Constant::fftDelay(512, 2), 256);
    EXPECT_EQ(Constant::fftDelay(4096, 16), 3850);
    EXPECT_EQ(Constant::fftDelay(16384, 1), 16384);
    EXPECT_EQ(Constant::fftDelay(32768, 1), 0);
    EXPECT_EQ(Constant::fftDelay(4096, 32), 0);
}

TEST(Constant, OSCSetsTheValueAndOnlyAValidType)
{
    ModuleBench bench(48000, 256);
    Constant& c = bench.load(new Constant);
    OSCArgument text;
    // The number arrives as text and has to be parsed.
    text.type = OSCArgument::String;
    text.stringValue = "0.25";
    c.oscMessage("/Constant/constant_value_set", {text});
    EXPECT_EQ(c.value(), 0.25);
    // The method offers 0..17: "FFT Overlap" (18) is chosen in the window only.
    for (int bad : {18, 19, -1}) {
        // An integer outside the accepted range is ignored, not clamped, so the type stays 0.
        OSCArgument type;
        type.intValue = bad;
        c.oscMessage("/Constant/constant_type_set", {type});
        EXPECT_EQ(bench.parameterInt(Constant::ValueType), 0) << bad;
    }
    OSCArgument real;
    real.type = OSCArgument::Float;
    // 17 would be in range as an integer; it is refused because of its argument type alone.
    real.floatValue = 17.0f;
    c.oscMessage("/Constant/constant_type_set", {real});
    EXPECT_EQ(bench.parameterInt(Constant::ValueType), 0) << "float";
    OSCArgument size;
    size.intValue = Constant::FFTSize;
    c.oscMessage("/Constant/constant_type_set", {size});
    EXPECT_EQ(bench.parameterInt(Constant::ValueType), Constant::FFTSize);
    // Without any size being set, the chosen type already gives 512.
    EXPECT_EQ(c.value(), 512);
}

#ifdef NODLET_DISCRETE
// One event at offset 0 when the value is new: after start, after a change,
// after the output cable was removed; none while it stays.
TEST(Constant, DiscreteFormSendsEachNewValueOnce)
{
    ModuleBench bench(48000, 64);
    Constant& c = bench.load(new Constant(1));
    bench.setParameter(Constant::Value, 0.25);
    // Three blocks run but the value is new only in the first, so a single event is expected.
    bench.runBlocks(3);
    ASSERT_EQ(bench.discreteOutput(0).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(0)[0].offset, 0u);
    EXPECT_EQ(bench.discreteOutput(0)[0].value, 0.25);
    bench.setParameter(Constant::Value, 2);
    bench.runBlocks(2);
    ASSERT_EQ(bench.discreteOutput(0).size(), 2u);
    // Offsets count from the start of the run: three blocks of 64 samples put the change at 192,
    // and two more put the next event at 320.
    EXPECT_EQ(bench.discreteOutput(0)[1].offset, 192u);
    EXPECT_EQ(bench.discreteOutput(0)[1].value, 2);
    // The value is still 2, so only this call can cause the third event.
    c.connectionStateChanged(1, 0, true);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(0).size(), 3u);
    EXPECT_EQ(bench.discreteOutput(0)[2].offset, 320u);
}
#endif

} // namespace
} // namespace tarvik
