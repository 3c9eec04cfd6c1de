/*
 * Drives NodletVST loads of test plug-ins and checks what an accepted or a refused load leaves
 * behind. Where a test needs special plug-in behaviour, it writes it into the shared control
 * record before init, because the load already acts on those settings. The outcome is then read
 * from several sides: the module's pins and parameters, the calls the plug-in counted, the
 * captured log and the events sent to the context. The use counts of the DLL cache show whether
 * the plug-in's code was given back.
 */
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

namespace tarvik::test {
namespace {

using namespace vst2;

class NodletVSTLoadTest : public TestPluginTest {
protected:
    // init outside a bench, for the roads that fail.
    bool init(NodletVST& module)
    {
        module.setContext(&context);
        return module.init(&context, &dsp);
    }
    // Uses since the test began: an earlier test's leak is not this one's.
    int32_t uses(const char* path = NODLET_TEST_VST)
    {
        const int32_t now = VSTDLLCache::instance()->useCount(path);
        return now - (std::string(path) == NODLET_TEST_VST ? usesBefore : 0);
    }
    // Read while the fixture is built, before a test body can load anything, so uses() starts at 0
    // for this plug-in. For other paths uses() returns the raw count.
    const int32_t usesBefore = VSTDLLCache::instance()->useCount(NODLET_TEST_VST);

    LogCapture log;
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST_F(NodletVSTLoadTest, AMissingFileIsToldToTheUserAndLoadsNothing)
{
    NodletVST module("1_2_2", "Gone", "Nobody", "/no/such/plugin.so");
    EXPECT_FALSE(init(module));
    ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ErrorMessage});
    EXPECT_EQ(context.events[0].longText(),
              "Plugin found in VST cache but not on disk!\nPlease rescan your plugins and retry!");
    EXPECT_EQ(module.getGUIType(), Nodlet::GUINone);
    EXPECT_EQ(module.getNumOutputs(SignalSample), 0u);
    EXPECT_EQ(uses("/no/such/plugin.so"), 0);
}

TEST_F(NodletVSTLoadTest, FailuresOfThePluginGiveTheCodeBack)
{
    struct Case {
        const char* what;
        void (*setUp)(TestPluginControl&);
        const char* line;
    };
    const Case cases[] = {
        {"entry throws", [](TestPluginControl& c) { c.throwInEntry = true; }, "crashed in its entry point entry"},
        {"too many inputs", [](TestPluginControl& c) { c.numInputs = 1025; },
         "VST: TestGain reports 1025 inputs and 2 outputs (at most 1024 each): not loaded"},
        {"absurd outputs", [](TestPluginControl& c) { c.numOutputs = 5000; },
         "VST: TestGain reports 2 inputs and 5000 outputs (at most 1024 each): not loaded"},
        {"too many parameters", [](TestPluginControl& c) { c.numParams = 40000; },
         "VST: TestGain reports 40000 parameters (at most 32767): not loaded"},
        {"negative programs", [](TestPluginControl& c) { c.numPrograms = -1; }, "-1 programs"},
        {"last program selection throws",
         [](TestPluginControl& c) {
             c.initialProgram = 1;
             c.throwOnSetProgram = true;
         },
         ""},
    };
    for (const Case& c : cases) {
        // Settings and log lines of the previous row must be gone before the next setUp runs, or a
        // row could fail for the wrong reason or pass on an old line.
        control->reset();
        c.setUp(*control);
        log.clear();
        NodletVST module("4242", "TestGain", "Test Vendor", NODLET_TEST_VST);
        EXPECT_FALSE(init(module)) << c.what;
        // The module still exists here, so a count of 0 shows that the failed init itself released
        // the code, without waiting for the destructor.
        EXPECT_EQ(uses(), 0) << c.what;
        EXPECT_EQ(module.getEffect(), nullptr) << c.what;
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.what;
        }
        // When the entry point throws, the host has received no effect that it could close, so the
        // first row is exempt. The other rows fail later and must close the effect exactly once.
        if (c.setUp != cases[0].setUp) {
            EXPECT_EQ(control->closeCalls, 1) << c.what;
        }
    }
}

TEST_F(NodletVSTLoadTest, AnOlderEntryPointMustIdentifyItself)
{
    TestPluginControl& main = testPluginControl(NODLET_TEST_VST_MAIN);
    main.reset();
    main.identifyAnswer = 5;
    NodletVST refused("4242", "Old", "Test Vendor", NODLET_TEST_VST_MAIN);
    EXPECT_FALSE(init(refused));
    EXPECT_TRUE(log.has("pEffect is 0 or not the kind we expect"));
    EXPECT_EQ(uses(NODLET_TEST_VST_MAIN), 0);

    // An answer of 0 passes as well as the expected one, while the 5 above is refused. Each
    // accepted module dies at the end of its pass, so the count is 1 both times and not 2 on the
    // second.
    for (intptr_t answer : {intptr_t(NodletVST::kIdentifyAnswer), intptr_t(0)}) {
        main.identifyAnswer = answer;
        NodletVST accepted("4242", "Old", "Test Vendor", NODLET_TEST_VST_MAIN);
        EXPECT_TRUE(init(accepted)) << answer;
        EXPECT_EQ(uses(NODLET_TEST_VST_MAIN), 1);
    }
}

TEST_F(NodletVSTLoadTest, AnInstrumentRefusingSixOutputsKeepsItsOwnCounts)
{
    control->numInputs = 0;
    control->flags |= effFlagsIsSynth;
    control->acceptArrangements = false;
    NodletVST module("4242_0_6", "Synth", "Test Vendor", NODLET_TEST_VST);
    module.setIOConfig(true, 0, 6);
    ASSERT_TRUE(init(module));
    ASSERT_EQ(control->arrangementCalls, 2);
    EXPECT_EQ(control->arrangementTypes[0][0], kSpeakerArrEmpty);
    EXPECT_EQ(control->arrangementTypes[0][1], kSpeakerArr51);
    // The second attempt changes the speaker type but still asks for 6 channels. When that is
    // refused too, the module falls back to the plug-in's own 0 inputs and 2 outputs.
    EXPECT_EQ(control->arrangementTypes[1][1], kSpeakerArrStereo);
    EXPECT_EQ(control->arrangementChannels[1][1], 6);
    EXPECT_TRUE(log.contains("ioConfig failed reverting to 0 ins 2 outs"));
    EXPECT_EQ(module.getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(module.getNumInputs(SignalMIDI), 1u);
}

TEST_F(NodletVSTLoadTest, ParametersMirrorThePluginAndTakeTheValuesSavedBeforeLoading)
{
    NodletVST module("4242", "TestGain", "Test Vendor", NODLET_TEST_VST);
    EXPECT_TRUE(module.setParameterValue(2, "0.75"));
    // Before loading, text that is no number is still accepted with true, but the error is logged
    // at once and nothing reaches the plug-in later: the single call counted below belongs to
    // index 2.
    EXPECT_TRUE(module.setParameterValue(1, "abc"));
    EXPECT_TRUE(log.has("NodletVST::setParameter: PStringToDouble error"));
    module.addUserMin(0, 0.6);
    module.addUserMax(0, 0.9);
    ASSERT_TRUE(init(module));

    EXPECT_FLOAT_EQ(control->params[2], 0.75f);
    EXPECT_EQ(control->setParameterCalls, 1) << "only the value saved for index 2";
    for (int id = 0; id < 3; ++id) {
        Parameter* p = module.getParameter(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getType(), Parameter::RealType);
        EXPECT_EQ(p->getMax(), 1.0);
        EXPECT_EQ(p->getStep(), 0.01);
        EXPECT_EQ(p->getDecimals(), 3);
    }
    EXPECT_TRUE(module.getParameter(0)->isVisible());
    EXPECT_FALSE(module.getParameter(1)->isVisible());
    EXPECT_DOUBLE_EQ(module.getParameter(0)->getUserMin(), 0.6);
    EXPECT_DOUBLE_EQ(module.getParameter(0)->getUserMax(), 0.9);
    EXPECT_TRUE(module.lateParametersEmpty());
    std::string text;
    module.formatValue(module.getParameter(0), text);
    // The gain is still 0.5, and 20 * log10(0.5) is about -6.02. The user minimum of 0.6 therefore
    // does not clamp the value; 0.6 would read about -4.4.
    EXPECT_EQ(text, "-6.0 (dB)");
    // After loading, an index without a parameter is refused at once instead of being kept for
    // later.
    EXPECT_FALSE(module.setParameterValue(7, "0.1"));

    Parameter* preset = module.getParameter(Nodlet::ParamPresetNumber);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getChoices(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(NodletVSTLoadTest, APluginClaimingTheMaximumParameterCountGetsNone)
{
    // This is the highest count that does not refuse the load (40000 does), yet it is taken as a
    // sign of unset variables, so the module loads with no plug-in parameters.
    control->numParams = 32767;
    NodletVST module("4242", "TestGain", "Test Vendor", NODLET_TEST_VST);
    ASSERT_TRUE(init(module));
    EXPECT_EQ(module.getNumPlugParameters(), 0);
    EXPECT_EQ(module.getParameter(0), nullptr);
    EXPECT_TRUE(log.contains("doesnt initialize variables and expect it to works?!"));
}

TEST_F(NodletVSTLoadTest, TwoModulesShareOneLoadedCopy)
{
    {
        NodletVST a("4242", "A", "Test Vendor", NODLET_TEST_VST);
        NodletVST b("4242", "B", "Test Vendor", NODLET_TEST_VST);
        ASSERT_TRUE(init(a));
        ASSERT_TRUE(init(b));
        EXPECT_EQ(uses(), 2);
        EXPECT_NE(a.getEffect(), b.getEffect());
    }
    // The inner scope has destroyed both modules by now. The code is shared but the effects are
    // not, hence two uses and two close calls, one for each effect.
    EXPECT_EQ(uses(), 0);
    EXPECT_EQ(control->closeCalls, 2);
}

} // namespace
} // namespace tarvik::test
