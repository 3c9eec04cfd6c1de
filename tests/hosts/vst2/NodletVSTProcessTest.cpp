/*
 * Runs a loaded NodletVST block by block and checks what passes between host and plug-in: audio,
 * MIDI, parameters, programs, transport, latency and idle calls. Most tests set the control
 * record, call load(), feed the bench, run blocks and compare what the plug-in recorded with what
 * the bench received. Messages that arise during a block reach the log only when runIdle()
 * follows, so tests that look for them run blocks first and idle afterwards. The last test uses a
 * patch host instead, to change the device's rate under a started plug-in.
 */
#include "hosts/vst2/TestPluginFixture.h"
#include "support/FixedSyncSource.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"

#include <cmath>

namespace tarvik::test {
namespace {

using namespace vst2;

class NodletVSTProcessTest : public TestPluginTest {
protected:
    // Settings that matter to the load, such as initialDelay or noReplacing, must be in the
    // control record before this call. Until then module is null.
    NodletVST& load()
    {
        module = makeTestModule();
        // The instance name starts the line about too many MIDI events, which one test compares in
        // full.
        module->setInstanceName("TestGain 1");
        bench.load(module);
        EXPECT_TRUE(module->isLoadingFinished());
        return *module;
    }
    LogCapture log;
    ModuleBench bench{44100, 64};
    NodletVST* module = nullptr;
};

TEST_F(NodletVSTProcessTest, WithoutASourceThePluginSeesTheStandingTransport)
{
    load();
    bench.runBlocks(1);
    EXPECT_EQ(control->lastTimeFlags, 0x2F00);
    EXPECT_EQ(control->lastTempo, 120.0);
    const VstTimeInfo& t = module->getHostTimeInfo();
    EXPECT_EQ(t.timeSigNumerator, 4);
    EXPECT_EQ(t.timeSigDenominator, 4);
    EXPECT_EQ(t.ppqPos, 0.0);
    EXPECT_GT(t.nanoSeconds, 0.0);

    // Asking for the time without having said so makes the module a follower, once.
    bench.runBlocks(2);
    // The blocks only note the finding; the idle pass carries it out and logs it. Three blocks
    // have asked for the time by now, and the line must still appear exactly once.
    bench.runIdle();
    EXPECT_TRUE(module->hasFlags(Nodlet::FlagSyncable));
    int reports = 0;
    for (const auto& line : log.infos())
        reports += line == "VST: TestGain wants vstTimeInfo, but no cando(receiveVstTimeInfo)";
    EXPECT_EQ(reports, 1);
}

TEST_F(NodletVSTProcessTest, AThrowingEventCallInsideProcessingIsReportedAfterTheBlock)
{
    control->throwOnEvents = true;
    load();
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.runBlocks(1);
    EXPECT_FALSE(log.contains("crashed on effProcessEvents"));
    bench.runIdle();
    EXPECT_TRUE(log.contains("VST: TestGain crashed on effProcessEvents with 0 0 0x"));
    // An exception in the event call costs only that call. One thrown while audio is processed
    // sets the module to bypass, as AThrowingBlockBypassesTheModuleAndIsReportedOnce shows.
    EXPECT_EQ(module->getProcessingMode(), Nodlet::ModeProcess) << "a guarded call does not bypass";
}

TEST_F(NodletVSTProcessTest, StoppingSendsNotesOffToAPluginThatTakesMidi)
{
    load();
    module->stop();
    // Two controller messages for each of the 16 MIDI channels.
    EXPECT_EQ(control->lastNumEvents, 32);
    module->start();
}

TEST_F(NodletVSTProcessTest, AudioRunsThroughThePluginInTheBuildsPrecision)
{
    load();
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, -1.0);
    bench.runBlocks(2);
    // The test plug-in's default gain is 0.5, so 0.5 becomes 0.25 and -1.0 becomes -0.5. These
    // values are exact in float and in double, which lets one comparison serve both builds.
    EXPECT_DOUBLE_EQ(bench.output(0).back(), 0.25);
    EXPECT_DOUBLE_EQ(bench.output(1).back(), -0.5);
    const bool doubleBuild = sizeof(Sample) == sizeof(double);
    EXPECT_EQ(module->processesInDouble(), doubleBuild);
    EXPECT_EQ(control->doubleProcessCalls > 0, doubleBuild);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST_F(NodletVSTProcessTest, APluginWithoutReplacingRunsAccumulatingIn32Bits)
{
    control->noReplacing = true;
    load();
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(2);
    EXPECT_FALSE(module->processesInDouble());
    EXPECT_EQ(control->accumulatingCalls, 2);
    // An accumulating plug-in adds to what the buffer already holds. Input 1.0 at gain 0.5 must
    // still give 0.5 after the second block; leftovers of the first block would make it 1.0.
    EXPECT_DOUBLE_EQ(bench.output(0).back(), 0.5);
}

TEST_F(NodletVSTProcessTest, MidiReachesThePluginWithPortAndRoundedDetune)
{
    load();
    MIDIEvent note;
    note.status = 0x90;
    note.data1 = 60;
    note.data2 = 100;
    note.cents = 49.6f;
    bench.addMIDI(0, 5, note);
    bench.runBlocks(1);
    ASSERT_EQ(control->lastNumEvents, 1);
    EXPECT_EQ(control->lastEvents[0].deltaFrames, 5);
    // 49.6 cents is rounded to 50; cutting off the fraction would give 49.
    EXPECT_EQ(control->lastEvents[0].detune, 50);
    EXPECT_EQ(control->lastEvents[0].midiData[3], 0);
    const int32_t calls = control->processEventsCalls;
    bench.runBlocks(1);
    EXPECT_EQ(control->processEventsCalls, calls) << "no events, no call";
}

TEST_F(NodletVSTProcessTest, BypassWithTheOptionOnSendsNotesOffFirst)
{
    load();
    bench.setParameter(Nodlet::ParamMode, Nodlet::ModeBypass);
    bench.setParameter(Nodlet::ParamMode, Nodlet::ModeProcess);
    bench.runBlocks(1);
    // The block after the switch back brings no events of its own, so the plug-in's record still
    // holds the messages sent for the bypass.
    ASSERT_EQ(control->lastNumEvents, 32);
    for (int c = 0; c < 16; ++c) {
        // Events come in pairs, controller 123 (all notes off) and then 120 (all sound off).
        // Channel index 3, for example, has events 6 and 7, with status 0xB3.
        const VstMidiEvent& off = control->lastEvents[2 * c];
        const VstMidiEvent& sound = control->lastEvents[2 * c + 1];
        EXPECT_EQ(static_cast<uint8_t>(off.midiData[0]), 0xB0 + c);
        EXPECT_EQ(off.midiData[1], 123);
        EXPECT_EQ(sound.midiData[1], 120);
        EXPECT_EQ(off.deltaFrames, 0);
    }
}

TEST_F(NodletVSTProcessTest, MoreEventsThanTheListHoldsAreSkippedWithOneLine)
{
    load();
    // One event more than the list's 2048. The block's events are then dropped as a whole, not cut
    // to the first 2048, so the plug-in gets no event call at all.
    for (uint64_t i = 0; i < 2049; ++i)
        bench.addMIDI(0, i % 64, 0x90, 60, 1);
    bench.runBlocks(1);
    EXPECT_EQ(control->processEventsCalls, 0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    bench.runIdle();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"TestGain 1 NodletVST too many MIDI events sent to plug!! skipping"});

    // Exactly 2048 still go through. Offsets count from the start of the run, so the second block
    // of 64 frames begins at 64.
    for (uint64_t i = 0; i < 2048; ++i)
        bench.addMIDI(0, 64 + i % 64, 0x90, 60, 1);
    bench.runBlocks(1);
    EXPECT_EQ(control->lastNumEvents, 2048);
}

TEST_F(NodletVSTProcessTest, MidiThePluginSendsWhileProcessingLeavesOnTheMidiOutput)
{
    control->echoMidi = true;
    load();
    bench.addMIDI(0, 3, 0x90, 64, 90);
    bench.runBlocks(1);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status, 0x90);
    EXPECT_EQ(out[0].data1, 64);
    EXPECT_EQ(out[0].offset, 3);
}

TEST_F(NodletVSTProcessTest, LatencyGetsAPinCarryingIt)
{
    control->initialDelay = 256;
    load();
    // The latency pin follows the two audio outputs, so it has index 2. It holds the same value
    // across the whole block, which the checks of front and back show.
    ASSERT_EQ(module->getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(module->getConnectors(Nodlet::Outputs)[2].name, "Latency in samples");
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(2).front(), 256.0);
    EXPECT_EQ(bench.output(2).back(), 256.0);
}

TEST_F(NodletVSTProcessTest, AThrowingBlockBypassesTheModuleAndIsReportedOnce)
{
    load();
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(1);
    control->throwInProcess = true;
    // The first of these blocks throws and the second already runs bypassed, so the plug-in is not
    // called again and one report is enough. The output is then silent, although the input stays
    // at 1.0.
    bench.runBlocks(2);
    EXPECT_EQ(module->getProcessingMode(), Nodlet::ModeBypass);
    EXPECT_EQ(bench.output(0).back(), 0.0);
    bench.runIdle();
    int reports = 0;
    for (const auto& line : log.infos())
        reports += line == "VST: TestGain caused a bad block and will be set to bypass!!";
    EXPECT_EQ(reports, 1);
}

TEST_F(NodletVSTProcessTest, ParameterChangesFromAnotherThreadArriveWithTheNextBlock)
{
    load();
    const int32_t before = control->setParameterCalls;
    bench.setParameter(0, 0.25);
    EXPECT_EQ(control->setParameterCalls, before) << "queued while the module processes";
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(1);
    EXPECT_FLOAT_EQ(control->params[0], 0.25f);
    EXPECT_DOUBLE_EQ(bench.output(0).back(), 0.25);
}

TEST_F(NodletVSTProcessTest, AutomationFromInsideProcessingIsAnnouncedOnTheGuiThread)
{
    load();
    AEffect* e = module->getEffect();
    NodletVST::hostCallback(e, audioMasterAutomate, 0, 0, nullptr, 0.125f);
    EXPECT_DOUBLE_EQ(bench.parameter(0), 0.125);
    // A value that comes from the plug-in updates only the host's side. Sending it back could make
    // the plug-in announce it again.
    EXPECT_EQ(control->setParameterCalls, 0) << "not sent back to the plug-in";
}

} // namespace
} // namespace tarvik::test

#include "model/sync/SyncSource.h"

namespace tarvik::test {
namespace {

TEST_F(NodletVSTProcessTest, FollowingASourceThatPlaysAndLoops)
{
    control->receiveTime = true;
    load();
    ASSERT_TRUE(module->hasFlags(Nodlet::FlagSyncable));
    FixedSyncSource source;
    source.addListener(module);
    // The source is told about the module and the module about the source. Later changes are
    // written through info, a reference into the source, so the next block sees them without
    // another call.
    module->setSyncSource(&source);
    SyncInfo& info = source.getSourceSyncInfo();
    info.playing = 1;
    info.looping = 1;
    info.tempo = 120;
    source.connectListeners();
    bench.runBlocks(1);
    EXPECT_EQ(control->lastTimeFlags, 0x3F06);
    info.tempo = 90;
    bench.runBlocks(1);
    // Against 0x3F06 one block earlier, only the lowest bit differs.
    EXPECT_EQ(control->lastTimeFlags, 0x3F07) << "the block where the tempo changed";
    EXPECT_EQ(control->lastTempo, 90.0);
    // The source is a local object and dies before the fixture's bench and module, so the module
    // has to let go of it here.
    module->setSyncSource(nullptr);
}

TEST_F(NodletVSTProcessTest, APluginThatAskedForIdleCallsGetsThemUntilItAnswersZero)
{
    load();
    NodletVST::hostCallback(module->getEffect(), audioMasterNeedIdle, 0, 0, nullptr, 0);
    for (int i = 0; i < 5; ++i)
        bench.runIdle();
    // Five ticks but three calls: the plug-in answers zero on the third, and the module stops
    // asking.
    EXPECT_EQ(control->idleCalls, 3);
}

TEST_F(NodletVSTProcessTest, ChoosingAProgramReadsThePluginsValuesBack)
{
    load();
    const int32_t before = control->setProgramCalls;
    bench.setParameter(Nodlet::ParamPresetNumber, 1);
    EXPECT_EQ(control->setProgramCalls, before + 1);
    EXPECT_NEAR(bench.parameter(0), 0.6, 1e-6);
    // Choosing program 1 again or the missing program 5 reaches the plug-in no more than once in
    // total. Unlike parameter 0 above, a program change needs no block to take effect.
    bench.setParameter(Nodlet::ParamPresetNumber, 1);
    EXPECT_EQ(control->setProgramCalls, before + 1) << "the current program is not sent again";
    bench.setParameter(Nodlet::ParamPresetNumber, 5);
    EXPECT_EQ(control->setProgramCalls, before + 1);
}

TEST_F(NodletVSTProcessTest, ADisplayUpdateIsReadOnTheNextGuiIdleTick)
{
    load();
    NodletVST::hostCallback(module->getEffect(), audioMasterUpdateDisplay, 0, 0, nullptr, 0);
    // The program changes behind the module's back and after the callback. Reading the values
    // inside the callback would have found 0.5; the 0.7 seen after the tick proves that the read
    // waits.
    module->dispatch(effSetProgram, 0, 2);
    EXPECT_DOUBLE_EQ(bench.parameter(0), 0.5);
    module->OnIdle(16);
    EXPECT_NEAR(bench.parameter(0), 0.7, 1e-6);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

TEST_F(NodletVSTProcessTest, APluginSendingItsTransportIsASyncSource)
{
    control->sendTime = true;
    control->sentTime.ppqPos = 10.0;
    control->sentTime.barStartPos = 9.0;
    control->sentTime.tempo = 140.0;
    control->sentTime.timeSigNumerator = 4;
    control->sentTime.timeSigDenominator = 4;
    control->sentTime.sampleRate = 44100.0;
    control->sentTime.flags = kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid | kVstTempoValid;
    load();
    EXPECT_TRUE(module->hasFlags(Nodlet::FlagSyncSource));
    std::vector<SyncSource*> sources;
    bench.context().syncSources.getSources(sources);
    EXPECT_EQ(sources, std::vector<SyncSource*>{module});
    bench.runBlocks(1);
    module->connectListeners();
    const SyncInfo& info = module->getSourceSyncInfo();
    // Position 10.0 in 4/4 lies in the bar from 8.0 to 12.0, so 8.0 is reported instead of the
    // plug-in's own 9.0.
    EXPECT_DOUBLE_EQ(info.barStartPos, 8.0);
    EXPECT_DOUBLE_EQ(info.tempo, 140.0);

    control->sentTime.ppqPos = 3.0;
    control->sentTime.barStartPos = 1.0;
    // This call alone fetches the transport again, with no block in between. At position 3.0 the
    // plug-in's bar start of 1.0 is passed on as it is.
    module->connectListeners();
    EXPECT_DOUBLE_EQ(module->getSourceSyncInfo().barStartPos, 1.0);
}

// A patch is opened and started at its saved rate; the device then plays it
// at its own: the started plug-in is told, suspended, and plays on resumed.
TEST_F(TestPluginTest, AStartedPluginIsToldTheRateTheDevicePlaysAtAndPlaysOn)
{
    LogCapture quiet;
    PatchHost host(44100, 64);
    auto& m = host.add(makeTestModule());
    m.start();
    ASSERT_TRUE(control->resumed);
    host.instance().resetStaticDSP(48000, 256, 0, 0, -1, false);
    EXPECT_EQ(control->toldRate, 48000.0f);
    EXPECT_EQ(control->toldBlock, 256);
    EXPECT_TRUE(control->resumed) << "blocks follow at once";
    m.stop();
    // Even a stopped plug-in is told the new rate straight away; it is just not resumed.
    host.instance().resetStaticDSP(44100, 64, 0, 0, -1, false);
    EXPECT_EQ(control->toldRate, 44100.0f);
    EXPECT_FALSE(control->resumed) << "a stopped plug-in stays suspended";
}

} // namespace
} // namespace tarvik::test
