/*
 * Runs a hosted test plug-in block by block and checks what crosses the border in both directions:
 * transport, MIDI, parameter points, presets and handler calls. Tests steer the plug-in through
 * the shared control record and read from it what the plug-in received. Settings that shape the
 * loaded module, such as the number of event buses, are written before loadEffect(). Changes made
 * between blocks show up in the next block, while reports meant for the controller or the module's
 * parameters are read after an idle call. The last test uses a whole patch host, because there the
 * device settings change.
 */
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3PresetFile.h"
#include "support/FixedSyncSource.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

namespace tarvik::test {
namespace {

using namespace vst3;

// The members' order matters: homeEnv reads home's path when it is built, and the bench, declared
// last, is destroyed first, while the scratch folder and HOME are still in place.
class NodletVST3ProcessTest : public Vst3Test {
protected:
    NodletVST3& loadEffect(int32_t block = 64)
    {
        // A second call would replace the bench, so a test loads once and sets up the control
        // record before that.
        bench = std::make_unique<ModuleBench>(44100, block);
        return bench->load(makeEffect());
    }
    // The points the plug-in saw in its last block with any.
    std::vector<std::tuple<uint32_t, int32_t, double>> points() const
    {
        std::vector<std::tuple<uint32_t, int32_t, double>> out;
        // Entries past pointCount are not part of the block. Each tuple is parameter id, sample
        // offset and value, in the order the plug-in got them.
        for (int32_t i = 0; i < control->pointCount; ++i)
            out.emplace_back(control->pointIds[i], control->pointOffsets[i], control->pointValues[i]);
        return out;
    }
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
    std::unique_ptr<ModuleBench> bench;
};

TEST_F(NodletVST3ProcessTest, TheContextFollowsTheSyncSourceOrStandsAlone)
{
    NodletVST3& m = loadEffect();
    bench->runBlocks(2);
    const ProcessContext& c = control->lastContext;
    EXPECT_EQ(c.state, 0x2500u);
    EXPECT_EQ(c.tempo, 120.0);
    EXPECT_EQ(c.timeSigNumerator, 4);
    EXPECT_EQ(c.timeSigDenominator, 4);
    // The context names the block's start, so the second block of 64 samples reads 64, not 128.
    EXPECT_EQ(c.projectTimeSamples, 64);
    EXPECT_EQ(c.projectTimeMusic, 0.0);

    // The source lives on this function's stack while the module belongs to the fixture, so the
    // module is detached from it at the end.
    FixedSyncSource source;
    source.addListener(&m);
    m.setSyncSource(&source);
    SyncInfo& info = source.getSourceSyncInfo();
    info.playing = 1;
    info.looping = 1;
    info.tempo = 96;
    // The fraction is cut off, not rounded: 1000.7 reaches the plug-in as 1000.
    info.samplePosition = 1000.7;
    info.loopStart = 4;
    info.loopEnd = 8;
    source.connectListeners();
    bench->runBlocks(1);
    EXPECT_EQ(control->lastContext.state, 0xBF06u);
    EXPECT_EQ(control->lastContext.tempo, 96.0);
    EXPECT_EQ(control->lastContext.projectTimeSamples, 1000);
    EXPECT_EQ(control->lastContext.cycleEndMusic, 8.0);
    // info refers to the source's own data, so the next block sees these changes without the
    // listeners being connected again. Compared with the playing state, exactly the bits 0x1806
    // are gone.
    info.playing = 0;
    info.looping = 0;
    bench->runBlocks(1);
    EXPECT_EQ(control->lastContext.state, 0xA700u);
    m.setSyncSource(nullptr);
}

TEST_F(NodletVST3ProcessTest, AThrowingBlockBypassesTheModuleAndIsReportedOnce)
{
    NodletVST3& m = loadEffect();
    LogCapture log;
    // A constant input of 1.0 makes the zero output below mean something: the module falls silent
    // although a signal comes in.
    bench->setInputConstant(0, 1.0);
    bench->runBlocks(1);
    control->throwInProcess = true;
    // The plug-in is still set to throw in the second block. By then the module is bypassed, which
    // is why there is one report and not two.
    bench->runBlocks(2);
    EXPECT_EQ(m.getProcessingMode(), Nodlet::ModeBypass);
    EXPECT_EQ(bench->output(0).back(), 0.0);
    // The log is counted after this idle call, outside the blocks.
    m.onNonGuiIdle();
    int reports = 0;
    for (const auto& line : log.infos())
        reports += line.find("caused a test plug-in process failure and will be set to bypass!!") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(NodletVST3ProcessTest, MidiBecomesNotesAndSamplePositionedPoints)
{
    // Needed before loading, since the module's MIDI inputs are made from the plug-in's event
    // buses.
    control->twoEventBuses = true;
    NodletVST3& m = loadEffect();
    ASSERT_EQ(m.getNumInputs(SignalMIDI), 2u);
    // Added out of order on purpose of the check: events must come out by offset, and at equal
    // offsets bus 0 goes before bus 1. So the pressure at 3 is first, then bus 0's note at 5, then
    // bus 1's.
    bench->addMIDI(1, 5, 0x90, 61, 100);
    // A note-on with velocity 0 is a note-off in MIDI, and the plug-in gets it as one.
    bench->addMIDI(0, 5, 0x90, 60, 0);
    bench->addMIDI(0, 3, 0xA2, 60, 127);
    bench->addMIDI(0, 10, 0xB0, 7, 127);
    // Two values for one controller at the same sample leave a single point with the later value,
    // 20.
    bench->addMIDI(0, 20, 0xB0, 7, 10);
    bench->addMIDI(0, 20, 0xB0, 7, 20);
    bench->addMIDI(0, 30, 0xE0, 0x7F, 0x7F);
    bench->addMIDI(0, 31, 0xB0, 8, 127);  // not mapped
    bench->addMIDI(1, 32, 0xB0, 7, 127);  // bus 1 maps nothing
    bench->runBlocks(1);
    ASSERT_EQ(control->lastEventCount, 3);
    const Event* e = control->lastEvents;
    EXPECT_EQ(e[0].type, Event::kPolyPressureEvent);
    EXPECT_EQ(e[0].sampleOffset, 3);
    EXPECT_EQ(e[0].polyPressure.pressure, 1.0f);
    EXPECT_EQ(e[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(e[1].busIndex, 0);
    EXPECT_EQ(e[1].noteOff.noteId, -1);
    EXPECT_EQ(e[1].noteOff.velocity, 0.0f);
    EXPECT_EQ(e[2].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[2].busIndex, 1);
    EXPECT_EQ(e[2].noteOn.pitch, 61);
    EXPECT_EQ(e[2].flags, Event::kIsLive);
    // The scaling is done in float and widened afterwards. Dividing 20.0 by 127.0 in double gives
    // a slightly different number, and the comparison is exact.
    const double twenty = static_cast<double>(20.0f * (1.0f / 127.0f));
    EXPECT_EQ(points(), (std::vector<std::tuple<uint32_t, int32_t, double>>{
                            {12, 10, 1.0}, {12, 20, twenty}, {1, 30, 1.0}}));
    // Events and points have to fit into memory that was ready before the block ran.
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

// Many plug-ins report one channel on their event input and map all
// sixteen: their mapping decides, not the count.
TEST_F(NodletVST3ProcessTest, ControllersOnEveryChannelReachAPluginReportingOneChannel)
{
    control->eventInputChannels = 1;
    loadEffect();
    // The status byte's low half is the channel counted from 0, so these three use the second, the
    // second and the sixteenth channel, all beyond the one reported.
    bench->addMIDI(0, 4, 0xB1, 7, 127);
    bench->addMIDI(0, 8, 0xD1, 127);
    bench->addMIDI(0, 12, 0xEF, 0x7F, 0x7F);
    bench->runBlocks(1);
    EXPECT_EQ(points(), (std::vector<std::tuple<uint32_t, int32_t, double>>{{12, 4, 1.0}, {5, 8, 1.0}, {1, 12, 1.0}}));
}

TEST_F(NodletVST3ProcessTest, WhatThePluginReportsLeavesTheModule)
{
    // The note sent at offset 0 comes back at 600, past the end of a 512-sample block. It must be
    // held to the last sample, 511.
    control->outputNoteOffsetShift = 600;
    control->reportValue = 1;
    control->reportPoints[0] = 0.2;
    control->reportPoints[1] = 0.5;
    control->reportPoints[2] = 0.9;
    NodletVST3& m = loadEffect(512);
    bench->addMIDI(0, 0, 0x91, 64, 127);
    bench->setParameter(0, 0.4);
    double pending = 0;
    // A value set from the host waits for the controller until an idle pass. The block below
    // reports 0.2, 0.5 and 0.9 for the same parameter, and the last of them takes the place of
    // 0.4.
    ASSERT_TRUE(m.pendingControllerValue(0, pending));
    EXPECT_EQ(pending, 0.4);
    bench->runBlocks(1);
    ASSERT_EQ(bench->midiOutput(0).size(), 1u);
    const MIDIEvent& out = bench->midiOutput(0)[0];
    EXPECT_EQ(out.status, 0x91);
    EXPECT_EQ(out.data2, 127);
    EXPECT_EQ(out.offset, 511);
    // The newest value waits for the controller, and the idle pass hands it over.
    ASSERT_TRUE(m.pendingControllerValue(0, pending));
    EXPECT_EQ(pending, 0.9);
    m.OnIdle(66);
    EXPECT_EQ(control->lastSetParamId, 0u);
    EXPECT_EQ(control->lastSetParamValue, 0.9);
    EXPECT_FALSE(m.pendingControllerValue(0, pending));
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

TEST_F(NodletVST3ProcessTest, OutputParametersReachTheModulesParametersOnTheGuiTick)
{
    control->reportValue = 1;
    control->reportPoints[2] = 0.9;
    NodletVST3& m = loadEffect(512);
    bench->runBlocks(1);
    m.OnIdle(66);
    EXPECT_EQ(m.getParameter(0)->getNormalizedValue(), 0.9);
    // A second, lower report shows that the parameter follows each newest value and doesn't stay
    // at the first or the highest.
    control->reportPoints[2] = 0.125;
    bench->runBlocks(1);
    m.OnIdle(66);
    EXPECT_EQ(m.getParameter(0)->getNormalizedValue(), 0.125);
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

TEST_F(NodletVST3ProcessTest, LegacyControllerOutputBecomesMidiAtItsOffset)
{
    struct Case {
        // The event holds number, channel, value and second value. The number picks the kind of
        // message and the channel fills the status byte's low half: number 130 on channel 15 gives
        // 0xC0 + 15 = 0xCF.
        vst3::LegacyMIDICCOutEvent event;
        int32_t offset;
        uint8_t status, data1, data2;
    } cases[] = {
        {{7, 2, 100, 0}, 5, 0xB2, 7, 100},     // controller
        {{127, 0, 1, 0}, 0, 0xB0, 127, 1},     // the last controller number
        {{128, 3, 64, 0}, 63, 0xD3, 64, 0},    // channel pressure
        {{129, 1, 0x12, 0x40}, 10, 0xE1, 0x12, 0x40},  // pitch bend: value then value2
        {{130, 15, 9, 0}, 20, 0xCF, 9, 0},     // program change
        {{131, 0, 1, 0}, 30, 0, 0, 0},         // no MIDI form: dropped
    };
    control->legacyOutCount = 6;
    for (int i = 0; i < 6; ++i) {
        control->legacyOut[i] = cases[i].event;
        control->legacyOffsets[i] = cases[i].offset;
    }
    loadEffect(64);
    bench->runBlocks(1);
    const std::vector<MIDIEvent>& out = bench->midiOutput(0);
    ASSERT_EQ(out.size(), 5u);
    // Messages keep the order of the plug-in's report even where offsets go back, as from 5 to 0.
    // The dropped case stands last, so output i still belongs to case i; a new dropped case has to
    // stay behind the others too.
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].status, cases[i].status);
        EXPECT_EQ(out[i].data1, cases[i].data1);
        EXPECT_EQ(out[i].data2, cases[i].data2);
        EXPECT_EQ(out[i].offset, cases[i].offset);
    }
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

TEST_F(NodletVST3ProcessTest, EditsAndParameterChangesArriveAtTheNextBlock)
{
    NodletVST3& m = loadEffect();
    bench->runBlocks(1);
    // Two edits before one block leave a single point with the newer value at offset 0. The
    // module's own parameter follows at once, without a block or an idle call.
    m.handler().performEdit(5, 0.1);
    m.handler().performEdit(5, 0.25);
    double pending = 0;
    EXPECT_FALSE(m.pendingControllerValue(5, pending)) << "the controller made the edit";
    EXPECT_EQ(m.getParameter(5)->getNormalizedValue(), 0.25);
    bench->setParameter(0, 0.5);
    bench->setParameter(0, 0.7);
    // Unlike the edit above, this change comes from the host, so the controller still has to be
    // told.
    ASSERT_TRUE(m.pendingControllerValue(0, pending));
    EXPECT_EQ(pending, 0.7);
    bench->runBlocks(1);
    EXPECT_EQ(points(), (std::vector<std::tuple<uint32_t, int32_t, double>>{{5, 0, 0.25}, {0, 0, 0.7}}));
    // The gain reached the audio from the block's start.
    bench->clearOutputs();
    bench->setInputConstant(0, 0.5);
    bench->runBlocks(1);
    // The plug-in's gain is twice the normalized value: 0.7 gives 1.4, and an input of 0.5 comes
    // out as 0.7.
    EXPECT_EQ(bench->output(0)[0], static_cast<Sample>(0.5 * 0.7 * 2.0));
}

TEST_F(NodletVST3ProcessTest, PresetNumbersSelectProgramsOrQueueTheirFile)
{
    // Seven steps mean eight programs, numbered 0 to 7. The one preset file follows as number 8,
    // which makes nine entries.
    control->programSteps = 7;
    PVst3PresetFile::Contents contents;
    PVst3ClassId::parseRegistryString(kEffectClass, contents.classId);
    contents.hasComponent = true;
    // The component state starts with parameters 0 and 1 as raw doubles, so loading the file must
    // give 0.125 and 0.75.
    const double values[2] = {0.125, 0.75};
    contents.component.assign(reinterpret_cast<const uint8_t*>(values),
                              reinterpret_cast<const uint8_t*>(values) + sizeof values);
    home.write(".vst3/presets/Tarvik Tests/Test Effect/Sub/Dark.vstpreset", "");
    std::string error;
    ASSERT_TRUE(PVst3PresetFile::write(home.path() + "/.vst3/presets/Tarvik Tests/Test Effect/Sub/Dark.vstpreset",
                                       contents, error));
    NodletVST3& m = loadEffect();
    ASSERT_EQ(m.presetPrograms().size(), 9u);
    EXPECT_EQ(m.presetMenuNames().at(8), "Sub/Dark");
    bench->setParameter(Nodlet::ParamPresetNumber, 2);
    bench->runBlocks(1);
    // Program 2 travels as an ordinary parameter point, normalized by the step count: 2 / 7.
    EXPECT_EQ(points(), (std::vector<std::tuple<uint32_t, int32_t, double>>{{2, 0, 2.0 / 7.0}}));

    // Whatever was queued so far runs first; the count below expects a single command, the one for
    // preset 8.
    bench->runModuleCommands();
    bench->setParameter(Nodlet::ParamPresetNumber, 8);
    std::vector<InstanceEvent> commands;
    for (const InstanceEvent& e : bench->pushedEvents())
        if (e.kind == InstanceEvent::ModuleCommand)
            commands.push_back(e);
    // Choosing a file loads nothing yet. It queues a command with the number from the joint list,
    // and the state is set when the commands run.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_STREQ(commands[0].text, "VST3_LoadPreset");
    EXPECT_STREQ(commands[0].text2, "8");
    bench->runModuleCommands();
    EXPECT_EQ(control->setStateCalls, 1);
    EXPECT_EQ(m.getParameter(0)->getNormalizedValue(), 0.125);
    EXPECT_EQ(m.getParameter(1)->getNormalizedValue(), 0.75);
}

TEST_F(NodletVST3ProcessTest, HandlerRequestsMarkTheModuleAndItsParameters)
{
    NodletVST3& m = loadEffect();
    const size_t before = bench->pushedEvents().size();
    m.handler().setDirty(0);
    EXPECT_EQ(bench->pushedEvents().size(), before);
    m.handler().setDirty(1);
    ASSERT_EQ(bench->pushedEvents().size(), before + 1);
    EXPECT_EQ(bench->pushedEvents().back().kind, InstanceEvent::Modified);

    // The module's handler answers for handler interfaces only as far as it has them: the
    // controller interface is refused and the pointer stays null.
    void* obj = nullptr;
    EXPECT_EQ(m.handler().queryInterface(IEditController::iid.tuid(), &obj), kResultFalse);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(m.handler().queryInterface(IUnitHandler::iid.tuid(), &obj), kResultOk);
    EXPECT_NE(obj, nullptr);

    // Neither change is announced by itself. The restart call carries both flags, and the module
    // then reads the latency and the parameter values anew.
    control->latency = 17;
    m.editController()->setParamNormalized(1, 0.6);
    m.handler().restartComponent(kLatencyChanged | kParamValuesChanged);
    EXPECT_EQ(m.getParameter(1)->getNormalizedValue(), 0.6);
    EXPECT_EQ(m.getLatencySamples(), 17u);
}

// A patch is opened and started at its saved rate; the device then plays it
// at its own (a JACK server's): the started plug-in is set up again for it.
TEST_F(Vst3Test, AStartedPluginIsSetUpAgainForTheRateTheDevicePlaysAt)
{
    LogCapture quiet;
    PatchHost host(44100, 64);
    auto& m = host.add(makeSynth());
    m.start();
    ASSERT_EQ(control->setupRate, 44100.0);
    // Clearing the record leaves just the calls caused by the new device settings, the last of
    // which must set the plug-in processing again.
    control->callCount = 0;
    host.instance().resetStaticDSP(48000, 256, 0, 0, -1, false);
    EXPECT_EQ(control->setupRate, 48000.0);
    EXPECT_EQ(control->setupBlock, 256);
    ASSERT_GE(control->callCount, 2);
    EXPECT_STREQ(control->calls[control->callCount - 1], "setProcessing(true)") << "it plays on";
    control->callCount = 0;
    // Rate and block size are as before and just the third argument differs, so the plug-in must
    // not be stopped or set up again.
    host.instance().resetStaticDSP(48000, 256, 1024, 0, -1, false);
    EXPECT_EQ(control->callCount, 0) << "settings it runs under already ask for nothing";
    m.stop();
}

} // namespace
} // namespace tarvik::test
