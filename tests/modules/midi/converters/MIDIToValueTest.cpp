#include "modules/midi/converters/MIDIToValue.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tarvik {
namespace midi_to_value_test {

constexpr double kFull = double(127.0f * 0.007874016f);

// One step from the old target to the new at the value's sample: 99 % of it
// after 48 samples at 48 kHz with 1 ms; before the sample the old target.
TEST(MIDIToValue, GlidesFromTheValuesSample)
{
    test::ModuleBench bench(48000, 256);
    MIDIToValue& module = bench.load(new MIDIToValue);
    bench.setParameter(MIDIToValue::Smoothing, 1);
    bench.setParameter(MIDIToValue::Controller, 7);
    EXPECT_NEAR(std::pow(module.coefficient(), 48), 0.01, 1e-12);
    bench.addMIDI(0, 100, 0xB0, 7, 127);
    bench.addMIDI(0, 120, 0xB1, 7, 0);    // another channel
    bench.addMIDI(0, 130, 0xE0, 0, 0);    // bend
    bench.addMIDI(0, 140, 0xA0, 7, 0);    // aftertouch
    bench.addMIDI(0, 400, 0xB0, 7, 0);    // two values in a block: the first
    bench.addMIDI(0, 450, 0xB0, 7, 64);   // holds until the second's sample
    bench.runBlocks(2);
    const auto& y = bench.output(0);
    EXPECT_EQ(y[99], 0.0);
    EXPECT_GT(y[100], 0.0);
    EXPECT_LT(y[146], 0.99 * kFull);
    EXPECT_NEAR(y[147], 0.99 * kFull, 1e-6);
    EXPECT_NEAR(y[399], kFull, 1e-6);
    EXPECT_LT(y[449], 0.01);
    EXPECT_GT(y[449], 0.0);
    EXPECT_NEAR(y[511], double(64.0f * 0.007874016f), 0.005);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(MIDIToValue, NotesAndTheirSwitch)
{
    test::ModuleBench bench(48000, 256);
    bench.load(new MIDIToValue);
    bench.setParameter(MIDIToValue::Smoothing, 1);
    bench.setParameter(MIDIToValue::UseNotes, 1);
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.addMIDI(0, 300, 0x80, 70, 100);  // note-off
    bench.addMIDI(0, 310, 0x90, 72, 0);    // a note-on of velocity 0
    bench.addMIDI(0, 320, 0xB0, 0, 127);   // a controller, not followed now
    bench.runBlocks(2);
    const double note60 = double(60.0f * 0.007874016f);
    EXPECT_NEAR(bench.output(0)[511], note60, 1e-9);

    bench.setParameter(MIDIToValue::UseNotes, 1);  // on again: kept
    bench.runBlocks(1);
    EXPECT_NEAR(bench.output(0)[767], note60, 1e-9);
    bench.setParameter(MIDIToValue::UseNotes, 0);  // off: glides to 0
    bench.runBlocks(2);
    EXPECT_LT(bench.output(0)[1279], 1e-9);
}

// Learning from CC 74 on channel 10 sets the parameters at once, uses the
// message, and tells the listeners only on the GUI thread's command pass.
TEST(MIDIToValue, LearnsControllerAndChannel)
{
    test::ModuleBench bench(48000, 256);
    bench.load(new MIDIToValue);
    bench.setParameter(MIDIToValue::Smoothing, 1);
    bench.setParameter(MIDIToValue::UseNotes, 1);
    bench.setParameter(MIDIToValue::Learn, 1);
    bench.addMIDI(0, 5, 0xF8, 0, 0);       // not a learning message
    bench.addMIDI(0, 8, 0xB9, 74, 127);
    bench.addMIDI(0, 9, 0xB9, 75, 0);      // another controller now
    bench.runBlocks(1);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::Controller), 74);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::Channel), 9);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::UseNotes), 0);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::Learn), 0);
    EXPECT_NEAR(bench.output(0)[255], kFull, 1e-6);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    size_t commands = 0;
    for (const InstanceEvent& e : bench.pushedEvents())
        commands += e.kind == InstanceEvent::ModuleCommand && std::string(e.text) == "MIDITOVALUE_learned";
    EXPECT_EQ(commands, 1u);
    bench.runModuleCommands();
    bench.runBlocks(1);
    EXPECT_NEAR(bench.output(0)[511], kFull, 1e-6) << "telling the listeners keeps the learned value";

    // A note-on teaches note mode; with velocity 0 it is not used.
    bench.setParameter(MIDIToValue::Learn, 1);
    bench.addMIDI(0, 600, 0x93, 50, 0);
    bench.runBlocks(1);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::UseNotes), 1);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::Channel), 3);
    EXPECT_EQ(bench.parameterInt(MIDIToValue::Controller), 74);
    EXPECT_NEAR(bench.output(0)[767], kFull, 1e-6);
}

} // namespace midi_to_value_test
} // namespace tarvik
