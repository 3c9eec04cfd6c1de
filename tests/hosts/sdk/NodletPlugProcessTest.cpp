/*
 * Runs a hosted module block by block and checks what crosses between host and bundle: samples,
 * MIDI events, transport records and clock ticks. A test shapes the scripted bundle through a
 * control record, loads it, runs blocks and reads from the same record what the bundle was given.
 * Instances within a test share that record, so its values must be set before the load or block
 * that is meant to see them.
 */
#include "hosts/sdk/SDKTestSupport.h"
#include "model/context/DSPInfo.h"
#include "model/sync/SyncSourceManager.h"
#include "support/LogCapture.h"
#include "util/SyncInfo.h"

namespace tarvik::test {
namespace {

class NodletPlugProcessTest : public ::testing::Test {
protected:
    SDKTestControl& control = scriptedControl();
};

TEST_F(NodletPlugProcessTest, SamplesCrossAsSinglePrecisionFloats)
{
    // 0.5 is exact in single precision and comes back unchanged. 0.1 is not, so a match with 0.1f
    // shows that the input was narrowed on its way in.
    control.outValue = 0.5f;
    ModuleBench bench(44100, 64);
    bench.load(makeScripted());
    bench.setInputConstant(0, 0.1);
    bench.runBlocks(2);
    EXPECT_EQ(control.firstInput, 0.1f);
    EXPECT_EQ(bench.output(0).back(), Sample(0.5));
    EXPECT_EQ(control.processCalls, 2);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST_F(NodletPlugProcessTest, OutputEventsComeOutInStableTimeOrder)
{
    // The index is the opcode that asks for the count, less 2: opcode 5 is answered from entry 3.
    control.pinCounts[5 - 2] = 1;  // one MIDI output
    const int32_t offsets[] = {10, 0, 10};
    // Notes 60, 61 and 62 sit at offsets 10, 0 and 10, so ordering by time gives 61, 60, 62. An
    // unstable sort could swap the two at 10.
    for (int i = 0; i < 3; ++i)
        control.outEvents[i] = NodletSDKMIDIEvent{0x90, static_cast<uint8_t>(60 + i), 100, 0, offsets[i], 0.0f};
    control.outCount = 3;
    ModuleBench bench(44100, 64);
    bench.load(makeScripted());
    bench.runBlocks(1);
    const std::vector<MIDIEvent>& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].offset, 0);
    EXPECT_EQ(out[0].data1, 61);
    EXPECT_EQ(out[1].data1, 60) << "equal offsets keep the bundle's order";
    EXPECT_EQ(out[2].data1, 62);
    EXPECT_EQ(bench.processingAllocations(), 0u);

    // A count beyond the buffer is read as the buffer's room.
    control.outCount = 100000;
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_LE(bench.midiOutput(0).size(), static_cast<size_t>(NODLET_SDK_MAX_MIDI_EVENTS));
}

TEST_F(NodletPlugProcessTest, AtMost512InputEventsReachTheBundleAndTheRestIsCountedForTheLog)
{
    LogCapture log;
    control.pinCounts[4 - 2] = 1;  // one MIDI input
    ModuleBench bench(44100, 64);
    NodletPlug& module = bench.load(makeScripted());
    MIDIEvent note;
    note.status = 0x90;
    note.data1 = 64;
    note.data2 = 90;
    note.data3 = 3;
    note.cents = -20.0f;
    bench.addMIDI(0, 5, note);
    bench.runBlocks(1);
    ASSERT_EQ(control.midiInCount, 1u);
    EXPECT_EQ(control.midiIn[0].offset, 5);
    EXPECT_EQ(control.midiIn[0].data3, 3);
    EXPECT_EQ(control.midiIn[0].cents, -20.0f);

    std::vector<MIDIEvent>& in = module.getMIDIInputEvents(0);
    // Filling the buffer directly and processing by hand gives 600 events in one block: 512 go in
    // and 600 - 512 = 88 are counted until the idle pass logs them.
    in.assign(600, note);
    module.process();
    EXPECT_EQ(control.midiInCount, 512u);
    EXPECT_FALSE(log.contains("dropped 88 MIDI input events")) << "never logged from processing";
    bench.runIdle();
    EXPECT_TRUE(log.contains("dropped 88 MIDI input events"));
    EXPECT_EQ(module.droppedInputEvents(), 88u);
}

TEST_F(NodletPlugProcessTest, AFollowerGetsTheSourceRecordAndNullWithoutOne)
{
    control.canFollow = 1;
    ModuleBench bench(44100, 64);
    NodletPlug& module = bench.load(makeScripted());
    EXPECT_TRUE(module.hasFlags(Nodlet::FlagSyncable));
    bench.runBlocks(1);
    EXPECT_EQ(control.syncInGiven, 0);

    // The first module took its follower role at load. Flipping the shared switches now makes the
    // next module loaded a source.
    control.canFollow = 0;
    control.canSource = 1;
    control.syncOutValue.tempo = 90.0;
    control.syncOutValue.ppqPosition = 2.0;
    control.syncOutValue.barStart = 0.0;
    control.syncOutValue.numerator = 3;
    control.syncOutValue.denominator = 4;
    control.syncOutValue.sampleRate = 44100.0;
    control.syncOutValue.playing = 1;
    ModuleBench sourceBench(44100, 64);
    NodletPlug& source = sourceBench.load(makeScripted());
    EXPECT_TRUE(source.hasFlags(Nodlet::FlagSyncSource));
    std::vector<SyncSource*> sources;
    sourceBench.context().getSyncSourceManager()->getSources(sources);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), &source), 1);
    // The source has to run a block first, so that its record is filled before the follower reads
    // it.
    sourceBench.runBlocks(1);

    source.addListener(&module);
    module.setSyncSource(&source);
    source.connectListeners();
    control.canSource = 0;
    bench.runBlocks(1);
    ASSERT_EQ(control.syncInGiven, 1);
    EXPECT_EQ(control.syncIn.tempo, 90.0);
    EXPECT_EQ(control.syncIn.ppqPosition, 2.0);
    EXPECT_EQ(control.syncIn.numerator, 3);
    EXPECT_EQ(control.syncIn.playing, 1);
    // sourceBench is declared after bench and is destroyed first, so the follower lets go of the
    // source while it still exists.
    module.setSyncSource(nullptr);
}

TEST_F(NodletPlugProcessTest, AModuleWithInputsOnlyRunsFromItsClockTickWhileProcessing)
{
    // Two audio inputs, no audio output and one MIDI input: with no outputs, init puts the module
    // on the context's post-clock list.
    control.pinCounts[0] = 2;
    control.pinCounts[1] = 0;
    control.pinCounts[2] = 1;
    ClockedContext context;
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    context.setDSPInfo(&dsp);
    auto module = std::unique_ptr<NodletPlug>(makeScripted());
    module->setContext(&context);
    ASSERT_TRUE(module->init(&context, &dsp));
    ASSERT_EQ(context.postClock.size(), 1u);
    EXPECT_EQ(context.postClock[0], static_cast<ClockListener*>(module.get()));

    module->clockTick(64, 0);
    EXPECT_EQ(control.processCalls, 1);
    // Ticks while muted or bypassed do not process, so the count stays at the 1 from the first
    // tick.
    module->setProcessingMode(Nodlet::ModeMute, false);
    module->clockTick(128, 0);
    module->setProcessingMode(Nodlet::ModeBypass, false);
    module->clockTick(192, 0);
    EXPECT_EQ(control.processCalls, 1);
    // Destroying the module must take it off the list, or the context would be left with a
    // dangling listener.
    module.reset();
    EXPECT_TRUE(context.postClock.empty());
}

} // namespace
} // namespace tarvik::test
