/*
 * Tests a module that fills its output with one number, either typed in or computed from a chosen
 * type such as the sample rate. A change of value or type also makes the module ask for a new
 * instance name, which the tests read from the events pushed to the bench. Computed values must
 * follow the audio settings and resist typing; OSC messages reach the same two parameters.
 */
#include "modules/audio/sources/Constant.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

using test::ModuleBench;

// The name the module last asked for (renames go through the instance).
std::string requestedName(const ModuleBench& bench)
{
    // Later renames overwrite earlier ones; with no rename the name stays empty.
    std::string name;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::Rename)
            name = std::string(e.longText());
    return name;
}

TEST(Constant, TypedValuesFillTheOutputAndNameTheModule)
{
    ModuleBench bench(48000, 256);
    Constant& c = bench.load(new Constant);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).front(), Sample(0));

    bench.setParameter(Constant::Value, 440);
    // rfind with position 0 can match only at the start, so this tests for the prefix "440" and
    // leaves open what follows it.
    EXPECT_EQ(requestedName(bench).rfind("440", 0), 0u) << requestedName(bench);
    EXPECT_EQ(c.value(), 440);
    bench.clearOutputs();
    bench.runBlocks(2);
    for (Sample v : bench.output(0))
        ASSERT_EQ(v, Sample(440));
    bench.clearOutputs();
    // The cleared output now holds only samples made outside the block path, which must give the
    // same value.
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
    // One module goes through all the types, so each switch has to replace the value and name left
    // by the one before.
    for (const auto& k : cases) {
        bench.setParameter(Constant::ValueType, k.type);
        EXPECT_DOUBLE_EQ(c.value(), k.value) << k.name;
        EXPECT_DOUBLE_EQ(bench.parameter(Constant::Value), k.value) << k.name;
        EXPECT_EQ(requestedName(bench), k.name);
        // Typing 3 must leave the computed value in the parameter.
        bench.setParameter(Constant::Value, 3);
        EXPECT_DOUBLE_EQ(bench.parameter(Constant::Value), k.value) << k.name << " typed over";
    }
    bench.setParameter(Constant::ValueType, Constant::Nyquist);
    // Only the settings change here, not a parameter: the value has to be recomputed as 44100 / 2.
    bench.changeSettings(44100, 256);
    EXPECT_EQ(c.value(), 22050);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(22050));
}

TEST(Constant, FFTDelayByTable)
{
    // The delays can't be derived as size minus size / overlap: 16384 with overlap 1 gives the
    // full 16384. Size 32768 and overlap 32 give 0.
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
    text.type = OSCArgument::String;
    // The value arrives as text and has to be parsed into a number.
    text.stringValue = "0.25";
    c.oscMessage("/Constant/constant_value_set", {text});
    EXPECT_EQ(c.value(), 0.25);
    for (int bad : {19, -1}) {
        // The argument's type is left at its default, as in the accepted message below, so it is
        // the number that gets refused.
        OSCArgument type;
        type.intValue = bad;
        c.oscMessage("/Constant/constant_type_set", {type});
        EXPECT_EQ(bench.parameterInt(Constant::ValueType), 0) << bad;
    }
    OSCArgument overlap;
    overlap.intValue = Constant::FFTOverlap;
    c.oscMessage("/Constant/constant_type_set", {overlap});
    EXPECT_EQ(bench.parameterInt(Constant::ValueType), Constant::FFTOverlap);
}

} // namespace
} // namespace tarvik
