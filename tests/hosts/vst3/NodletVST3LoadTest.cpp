/*
 * Loads the test plug-in's classes into `NodletVST3` and checks what loading makes of them: pins,
 * parameters, MIDI tables, presets, and the clean-up after a refusal. The tests set `control`
 * before the load, because the plug-in's answers during the load decide the outcome. Afterwards
 * they read the module's getters, the captured log and the calls the plug-in recorded in
 * `control`. Successful loads mostly go through `ModuleBench`, while refused ones call `init`
 * directly to see it return false.
 */
#include "hosts/vst3/VST3DLLCache.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3PresetFile.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <memory>

namespace tarvik::test {
namespace {

using namespace vst3;

class NodletVST3LoadTest : public Vst3Test {
protected:
    // The index counts sample pins only, so MIDI pins do not shift it. Gives an empty string when
    // there is no such pin.
    std::string pinName(NodletVST3& m, int32_t index)
    {
        for (const PinInfo& pin : m.getConnectors(Nodlet::Outputs))
            if (pin.type == SignalSample && pin.indexInType == index)
                return pin.name;
        return "";
    }
    // Copies only the first `callCount` entries, so a test that sets the count to 0 sees just the
    // calls made after that.
    std::vector<std::string> calls() const
    {
        return std::vector<std::string>(control->calls, control->calls + control->callCount);
    }
    // Must stay ahead of `homeEnv`, whose initializer reads its path; members are built in the
    // order of their declaration.
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
    LogCapture log;
};

TEST_F(NodletVST3LoadTest, AMissingBundleIsToldToTheUserAndLoadsNothing)
{
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    FakeNodletContext context(&dsp);
    std::unique_ptr<NodletVST3> module(new NodletVST3(kEffectClass, "Gone", "Nobody", "/no/such/Gone.vst3"));
    module->setContext(&context);
    EXPECT_FALSE(module->init(&context, &dsp));
    // Exactly one event is expected, so a second message to the user would fail here too.
    ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ErrorMessage});
    EXPECT_EQ(context.events[0].longText(),
              "Plugin found in VST3 cache but not on disk!\nPlease rescan your plugins and retry!");
    EXPECT_EQ(module->getGUIType(), Nodlet::GUINone);
    EXPECT_EQ(module->getNumInputs(SignalMagnitude), 0u);
    EXPECT_FALSE(module->isEnabled());
    // Destroyed by hand, so the destructor's log lines exist before they are looked for.
    module.reset();
    EXPECT_TRUE(log.contains("Gone dtor in"));
    EXPECT_TRUE(log.contains("Gone dtor out"));
}

TEST_F(NodletVST3LoadTest, BusesBecomePinsAndALatencyItsOwnPin)
{
    struct Case {
        uint32_t latency;
        uint32_t outputs;
    };
    // Without latency there are only the two audio outputs; 3 or 64 samples of it add a third pin.
    for (const Case& c : {Case{0, 2}, Case{3, 3}, Case{64, 3}}) {
        control->reset();
        log.clear();
        control->latency = c.latency;
        ModuleBench bench(44100, 64);
        auto& m = bench.load(makeEffect());
        ASSERT_TRUE(m.isEnabled());
        EXPECT_EQ(m.getNumInputs(SignalSample), 3u);
        EXPECT_EQ(m.inputBuses().at(0).firstPin, 0);
        EXPECT_EQ(m.inputBuses().at(0).channelCount, 2);
        EXPECT_EQ(m.inputBuses().at(1).firstPin, 2);
        EXPECT_EQ(m.inputBuses().at(1).channelCount, 1);
        EXPECT_EQ(m.getNumOutputs(SignalSample), c.outputs) << c.latency;
        EXPECT_EQ(m.getNumInputs(SignalMIDI), 1u);
        EXPECT_EQ(m.getNumOutputs(SignalMIDI), 1u);
        // Holds for a latency of 0 as well, where only pins 0 and 1 exist. The index alone
        // therefore does not tell whether the pin is there.
        EXPECT_EQ(m.getLatencyPin(), 2);
        if (c.latency != 0) {
            EXPECT_EQ(pinName(m, 2), "Latency in samples");
            bench.runBlocks(1);
            // The pin carries the latency as a plain signal value; index 63 is the last sample of
            // the block.
            EXPECT_EQ(bench.output(2)[63], static_cast<Sample>(c.latency));
        }
        EXPECT_FALSE(m.controllerIsComponent());
        EXPECT_EQ(control->connectCalls, 2);
        EXPECT_EQ(control->handlerSets, 1);
    }
}

// A bus whose channels would be no buffers (or too many) is refused, as the
// probe refuses it, instead of handing the plug-in nothing to write into.
TEST_F(NodletVST3LoadTest, ABusWithoutSensibleChannelsIsRefusedWithTheReason)
{
    const std::string path = testBundle();
    // The nearest values outside the range on either side: one below zero and one above the cap of
    // 1024.
    for (const int32_t channels : {-1, NodletVST3::kMaxChannels + 1}) {
        control->reset();
        control->mainOutputChannels = channels;
        log.clear();
        // Other holders of the bundle may be counted already, so the refusal is measured against
        // this value and not against zero.
        const int32_t usesBefore = VST3DLLCache::instance()->useCount(path);
        DSPInfo dsp(44100, 64, 512, 2, 0, 0);
        FakeNodletContext context(&dsp);
        std::unique_ptr<NodletVST3> module(makeEffect());
        module->setContext(&context);
        EXPECT_FALSE(module->init(&context, &dsp)) << channels;
        EXPECT_TRUE(log.contains("VST3: Test Effect reports " + std::to_string(channels) +
                                 " channels on audio output bus 0 (at most 1024): not loaded"))
            << channels;
        EXPECT_FALSE(module->isEnabled());
        EXPECT_EQ(module->editController(), nullptr);
        // The refusal comes after the component was initialized, so it has to be terminated, and
        // just once.
        EXPECT_EQ(control->terminateCalls, 1) << channels;
        EXPECT_EQ(VST3DLLCache::instance()->useCount(path), usesBefore) << channels;
    }
}

// Buses each within the cap that together pass it on one side are refused
// in the same words.
TEST_F(NodletVST3LoadTest, ASideOfMoreChannelsThanTheCapIsRefusedWithTheReason)
{
    // Two buses of 1024 channels each pass the check per bus; their sum of 2048 is what gets
    // refused.
    control->audioOutputBuses = 2;
    control->everyOutputChannels = NodletVST3::kMaxChannels;
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    FakeNodletContext context(&dsp);
    std::unique_ptr<NodletVST3> module(makeEffect());
    module->setContext(&context);
    EXPECT_FALSE(module->init(&context, &dsp));
    EXPECT_TRUE(log.contains("VST3: Test Effect reports 2048 channels on audio output buses (at most 1024): not loaded"));
    EXPECT_FALSE(module->isEnabled());
    EXPECT_EQ(control->terminateCalls, 1);
}

TEST_F(NodletVST3LoadTest, AComponentThatIsItsOwnControllerIsHandledOnce)
{
    control->twoEventBuses = true;
    {
        ModuleBench bench(44100, 64);
        auto& m = bench.load(makeSynth());
        EXPECT_TRUE(m.controllerIsComponent());
        EXPECT_EQ(m.getNumInputs(SignalSample), 0u);
        EXPECT_EQ(m.getNumInputs(SignalMIDI), 2u);
        EXPECT_EQ(m.getNumOutputs(SignalMIDI), 0u);
        EXPECT_EQ(control->handlerSets, 1);
        // There is no second object to connect to, unlike the effect with its separate controller,
        // which sees two connect calls.
        EXPECT_EQ(control->connectCalls, 0);
        // The key is made of bus, channel and controller number. Controller 7 is mapped on channel
        // 0 but not on channel 1.
        EXPECT_EQ(m.ccTable().count(NodletVST3::midiKey(0, 0, 7)), 1u);
        EXPECT_EQ(m.ccTable().count(NodletVST3::midiKey(0, 1, 7)), 0u);
    }
    // A component that doubles as controller must not be terminated once for each role.
    EXPECT_EQ(control->terminateCalls, 1);
}

TEST_F(NodletVST3LoadTest, SampleSizesFollowWhatTheProcessorAccepts)
{
    // Even with both sizes refused the module still loads, and settles on 32 bit.
    control->refuse64 = true;
    control->refuse32 = true;
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    EXPECT_TRUE(m.processes32());
    EXPECT_EQ(m.processData().symbolicSampleSize, kSample32);
    // The 64 bit size is only tried, and so only logged, in builds whose `Sample` is a double.
    if constexpr (sizeof(Sample) == sizeof(double)) {
        EXPECT_TRUE(log.contains("cannot process sample64!"));
    }
    EXPECT_TRUE(log.contains("cannot process sample32!"));
    bench.setInputConstant(0, 0.25);
    bench.runBlocks(1);
    EXPECT_EQ(control->lastSymbolicSize, kSample32);
    // 0.25 has an exact float form, so the trip through 32 bit buffers allows an exact comparison.
    EXPECT_EQ(bench.output(0)[10], 0.25);
}

TEST_F(NodletVST3LoadTest, ParametersAreNamedByTheirUnitsAndMidiIsMapped)
{
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    struct Expect {
        int32_t id;
        const char* name;
        double step;
        bool visible;
    };
    // The unit names lead from the outer to the inner unit, joined by dashes; "Gain" has no
    // prefix. The step of 0.25 splits the range of "Mode" into four, while the others get 0.001. A
    // hidden parameter is not remote either.
    for (const Expect& e : {Expect{0, "Gain", 0.001, true}, Expect{1, "Synth - Filter - Cutoff", 0.001, true},
                            Expect{5, "Synth - Mode", 0.25, true}, Expect{3, "Secret", 0.001, false}}) {
        Parameter* p = m.getParameter(e.id);
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(p->getName(), e.name);
        EXPECT_DOUBLE_EQ(p->getStep(), e.step) << e.name;
        EXPECT_EQ(p->isVisible(), e.visible) << e.name;
        EXPECT_EQ(p->isRemote(), e.visible) << e.name;
    }
    EXPECT_EQ(m.ccTable().at(NodletVST3::midiKey(0, 15, 7)), 12u);
    EXPECT_EQ(m.pitchBendTable().at(NodletVST3::midiKey(0, 0)), 1u);
    // The controller points to id 700, for which the module has no parameter. The mapping is kept
    // all the same, and the log tells of it.
    EXPECT_EQ(m.ccTable().at(NodletVST3::midiKey(0, 3, 20)), 700u);
    EXPECT_EQ(m.getParameter(700), nullptr);
    EXPECT_TRUE(log.contains("NEW PARAMETER : 700 for CC 20 of channel 0 on bus 0"));
    EXPECT_EQ(m.programChangeTable().at(NodletVST3::midiKey(0, 9)), 2u);
}

TEST_F(NodletVST3LoadTest, HighIdsAndUnitCyclesStayInBounds)
{
    control->oddIds = true;
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    // 0x80000005 does not fit a positive `int32_t`, so the module hands out an id of its own, 6,
    // and `pluginIdOf` leads back to the plug-in's.
    const int32_t id = m.moduleIdOf(0x80000005u);
    EXPECT_EQ(id, 6);
    vst3::ParamID back = 0;
    ASSERT_TRUE(m.pluginIdOf(id, back));
    EXPECT_EQ(back, 0x80000005u);
    ASSERT_NE(m.getParameter(id), nullptr);
    // The two units form a cycle; each appears once in the name, so the walk up the parents ends.
    EXPECT_EQ(m.getParameter(id)->getName(), "Loop B - Loop A - High");
    bench.setParameter(id, 0.5);
    bench.runBlocks(1);
    ASSERT_EQ(control->pointCount, 1);
    // The edit was made under the module's id, but the plug-in must receive its own.
    EXPECT_EQ(control->pointIds[0], 0x80000005u);
}

TEST_F(NodletVST3LoadTest, AClassWithoutControllerStillProcesses)
{
    control->noController = true;
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(m.editController(), nullptr);
    EXPECT_TRUE(m.ccTable().empty());
    bench.setInputConstant(0, 0.5);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 0.5);
    m.preSave();
    EXPECT_TRUE(m.hasProperty("VST3ComponentState"));
    // With no controller there is no second state to store, only the component's.
    EXPECT_FALSE(m.hasProperty("VST3ControllerState"));
}

TEST_F(NodletVST3LoadTest, ProgramsAndPresetFilesMakeThePresetList)
{
    // One preset file in the user's folder of the class.
    PVst3PresetFile::Contents contents;
    PVst3ClassId::parseRegistryString(kEffectClass, contents.classId);
    home.write(".vst3/presets/Tarvik Tests/Test Effect/Bright.vstpreset", "");
    std::string error;
    ASSERT_TRUE(PVst3PresetFile::write(home.path() + "/.vst3/presets/Tarvik Tests/Test Effect/Bright.vstpreset",
                                       contents, error));
    // Loaded after the preset file is written, so the file is there when the list is made.
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    Parameter* preset = m.getParameter(Nodlet::ParamPresetNumber);
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->isVisible());
    // Three presets, numbered 0 to 2.
    EXPECT_EQ(preset->getMax(), 2.0);
    EXPECT_EQ(preset->getChoices(), (std::vector<std::string>{"Init", "Soft", "Bright"}));
    // Maps the preset number to the plug-in's program index; -1 marks "Bright", which comes from a
    // file and has no program.
    EXPECT_EQ(m.presetPrograms(), (std::map<int32_t, int32_t>{{0, 0}, {1, 1}, {2, -1}}));
    EXPECT_EQ(m.presetMenuNames().at(2), "Bright");
}

TEST_F(NodletVST3LoadTest, StartStopAndTheOfflineSwitchReconfigureInOrder)
{
    // A plug-in may leave `setProcessing` unimplemented; that answer must not be logged as a
    // failure.
    control->setProcessingAnswer = kNotImplemented;
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    EXPECT_FALSE(log.contains("setProcessing failed"));
    // Drops the calls made while loading, so the list below starts with the switch.
    control->callCount = 0;
    bench.dsp().offline = 1;
    m.offlineChanged();
    // The mode has not changed since the first call, so this one must add nothing to the list.
    m.offlineChanged();
    // Processing ends before the component is made inactive, since VST 3 allows a new setup only
    // in that state; the way back runs in reverse. The 2 is the offline mode.
    EXPECT_EQ(calls(), (std::vector<std::string>{"setProcessing(false)", "setActive(false)", "setupProcessing(2)",
                                                 "setActive(true)", "setProcessing(true)"}));
    EXPECT_TRUE(m.isOfflineMode());
    bench.runBlocks(1);
    EXPECT_EQ(control->lastProcessMode, kOffline);
    control->callCount = 0;
    m.stop();
    EXPECT_EQ(calls(), (std::vector<std::string>{"setProcessing(false)", "setActive(false)"}));

    // Changed while the module is stopped, so `start` has to ask for the latency again.
    control->latency = 64;
    m.start();
    EXPECT_TRUE(log.contains("latency changed to 64"));
    EXPECT_EQ(m.getLatencySamples(), 64u);
}

} // namespace
} // namespace tarvik::test
