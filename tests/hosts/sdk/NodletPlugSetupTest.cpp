/*
 * Follows a module from loading to refusal or readiness: the opcodes it sends, and the parameters,
 * pins and names it builds from the bundle's answers. The answers are written into the scripted
 * control before the load, and the recorded opcodes, null flags and ids are checked after it.
 * Loads that should succeed go through the bench, while those that should fail call init directly
 * so that its result can be seen. Later traffic is told from setup traffic by noting the opcode
 * count first and comparing from there on.
 */
#include "hosts/sdk/SDKTestSupport.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"

namespace tarvik::test {
namespace {

class NodletPlugSetupTest : public ::testing::Test {
protected:
    // scriptedControl resets the one shared control, so a test starts from its defaults. Calling
    // it again within a test also resets what this reference sees.
    SDKTestControl& control = scriptedControl();
    LogCapture log;
};

TEST_F(NodletPlugSetupTest, SetupAsksInOrderAndAnnouncesEveryParameterLast)
{
    control.paramCount = 2;
    // The ids are described as 7 then 3 but announced as 3 then 7: the announcement goes by rising
    // id, not by the bundle's order.
    control.params[0] = numberInfo(7, "Level", 0.5, 0.0, 1.0);
    control.params[1] = NodletSDKParamInfo{};
    control.params[1].id = 3;
    std::strcpy(control.params[1].name, "Mode");
    control.params[1].kind = NODLET_SDK_KIND_CHOICE;
    control.params[1].u.choice.count = 3;
    control.columns = 4;
    ModuleBench bench(48000, 64);
    NodletPlug& module = bench.load(makeScripted());

    // Opcodes 1 to 12 fill entries 0 to 11, so entry 11 is the first 12 and entry 14 is the 0,
    // which the null checks below rely on.
    EXPECT_EQ(opcodesOf(control), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 19, 0, 13, 13, 21,
                                                         14, 14, 15}));
    EXPECT_TRUE(control.p1Null[11]) << "the first opcode 12 asks for the count";
    EXPECT_FALSE(control.p1Null[14]) << "opcode 0 during setup carries the preset answer";
    EXPECT_EQ(std::vector<int64_t>(control.changedIds, control.changedIds + control.changedCount),
              (std::vector<int64_t>{3, 7}));
    EXPECT_EQ(control.dspInfo.sampleRate, 48000.0);
    EXPECT_EQ(control.dspInfo.blockSize, 64);
    // 6 ms at 48000 Hz is 48000 * 0.006 = 288 samples.
    EXPECT_EQ(control.dspInfo.samplesIn6ms, 288);
    EXPECT_EQ(bench.parameterInt(Nodlet::ParamNumColumns), 4);
    EXPECT_EQ(module.getGUIType(), Nodlet::GUIGeneric);
}

TEST_F(NodletPlugSetupTest, DescriptorsBecomeParametersOfTheirKind)
{
    NodletSDKParamInfo decibel = numberInfo(0, "Decibel", 0.5, 0.0, 2.0);
    decibel.u.number.curve = NODLET_SDK_CURVE_DECIBEL;
    decibel.control = NODLET_SDK_CONTROL_MEDIA_POOL_SHORTCUT;
    decibel.u.number.decimals = 2;
    std::strcpy(decibel.u.number.unit, "dB");
    NodletSDKParamInfo odd = numberInfo(1, "Odd", 0.0, -1.0, 1.0);
    // Curve 7 and control 12 are not known values; they fall back to the linear curve and GUI kind
    // 0 instead of refusing the parameter. With marksModified at 0 the parameter is not saveable.
    odd.u.number.curve = 7;
    odd.control = 12;
    odd.marksModified = 0;
    NodletSDKParamInfo text{};
    text.id = 2;
    text.kind = NODLET_SDK_KIND_TEXT;
    text.visible = 1;
    text.marksModified = 1;
    std::memset(text.name, 'n', sizeof text.name);  // no NUL: read within the field
    std::strcpy(text.u.defaultText, "hello");
    NodletSDKParamInfo toggle{};
    toggle.id = 3;
    toggle.kind = NODLET_SDK_KIND_TOGGLE;
    toggle.control = NODLET_SDK_CONTROL_CHECKBOX;
    toggle.visible = 1;
    toggle.u.toggle.defaultOn = 1;
    toggle.u.toggle.fullValueSwitch = 1;
    NodletSDKParamInfo choice{};
    choice.id = 4;
    choice.kind = NODLET_SDK_KIND_CHOICE;
    choice.u.choice.defaultIndex = 1;
    choice.u.choice.count = 3;
    NodletSDKParamInfo unknown = numberInfo(5, "Unknown", 0, 0, 1);
    unknown.kind = 5;
    // Reuses id 0 of the first descriptor. The later one is dropped, so parameter 0 is still named
    // Decibel below.
    NodletSDKParamInfo taken = numberInfo(0, "Taken", 0, 0, 1);
    NodletSDKParamInfo after = numberInfo(6, "After", 0, 0, 1);
    const NodletSDKParamInfo all[] = {decibel, odd, text, toggle, choice, unknown, taken, after};
    // Must match the number of entries in the array above, since the bundle reports this count and
    // the copy fills that many slots.
    control.paramCount = 8;
    std::copy(std::begin(all), std::end(all), control.params);
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());

    Parameter* p = module.getParameter(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "Decibel") << "a taken id keeps its first parameter";
    EXPECT_EQ(p->getCurve(), Parameter::CurveAmplitudeCube);
    EXPECT_EQ(p->getGUIKind(), 8);
    // The step is held in single precision and widened, so it equals 0.01f as a double and not the
    // double 0.01.
    EXPECT_EQ(p->getStep(), static_cast<double>(0.01f));
    EXPECT_EQ(p->getUnit(), "dB");
    EXPECT_EQ(p->getDecimals(), 2);
    EXPECT_EQ(p->getUserMax(), 2.0);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isRemote());
    p = module.getParameter(1);
    EXPECT_EQ(p->getCurve(), Parameter::CurveLinear);
    EXPECT_EQ(p->getGUIKind(), 0);
    EXPECT_FALSE(p->isSaveable());
    p = module.getParameter(2);
    // The whole 128-byte field is kept when it has no terminator, unlike pin names, which are cut
    // at 127.
    EXPECT_EQ(p->getName(), std::string(128, 'n'));
    EXPECT_EQ(p->getStringValue(), "hello");
    EXPECT_FALSE(p->isVisible()) << "text parameters are never listed";
    EXPECT_TRUE(p->isRemote());
    p = module.getParameter(3);
    bool on = false;
    p->getValue(on);
    EXPECT_TRUE(on);
    EXPECT_TRUE(p->isTrigger());
    p = module.getParameter(4);
    EXPECT_EQ(p->getType(), Parameter::IntType);
    // Choices are stored as indices from 0, so a count of 3 gives a maximum of 2.
    EXPECT_EQ(p->getMax(), 2.0);
    EXPECT_EQ(p->getGUIKind(), 3);
    EXPECT_EQ(p->getCurve(), Parameter::CurveIntegerSteps);
    EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"A", "B", "C"}));
    // Choice names are asked for once, for id 4, the one choice among the eight descriptors.
    EXPECT_EQ(control.choiceCount, 1);
    EXPECT_EQ(control.choiceIds[0], 4);
    EXPECT_EQ(module.getParameter(5), nullptr);
    EXPECT_TRUE(log.has("Nodlet SDK: unknown parameter type!!"));
    EXPECT_NE(module.getParameter(6), nullptr) << "descriptors after an unknown kind are still read";
}

TEST_F(NodletPlugSetupTest, ABundleWithoutParametersHasNoWindowAndIsAskedOnce)
{
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());
    // The first opcode 12 asks for the count. An answer of zero leaves nothing to describe, so the
    // second one is not sent.
    EXPECT_EQ(std::count(control.opcodes, control.opcodes + control.opcodeCount, 12), 1);
    EXPECT_EQ(module.getGUIType(), Nodlet::GUINone);
}

TEST_F(NodletPlugSetupTest, ACountLeftInTheSlotRepeatsForTheLaterKinds)
{
    control.pinCounts[0] = 3;
    // The bundle answers the first count opcode and leaves the slot alone for the rest. The 3
    // stays in the slot, so the eight counts, inputs and outputs of four kinds, read 3 rather than
    // 0.
    control.answerOnlyFirstCount = 1;
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());
    for (int32_t type : {SignalSample, SignalMIDI, SignalFrequency, SignalMagnitude}) {
        EXPECT_EQ(module.getNumInputs(type), 3u);
        EXPECT_EQ(module.getNumOutputs(type), 3u);
    }
}

TEST_F(NodletPlugSetupTest, PinNamesComeFromTheBundleInPinOrder)
{
    // Adds a MIDI input after the audio input. Connectors are numbered across kinds, so the MIDI
    // pin is input 1 and takes the second name.
    control.pinCounts[2] = 1;
    std::strcpy(control.inputNames[0], "Left In");
    std::strcpy(control.inputNames[1], "Notes");
    std::memset(control.outputNames[0], 'x', NODLET_SDK_NAME_SIZE);  // no NUL: cut at 127
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());
    EXPECT_EQ(module.getConnectors(Nodlet::Inputs)[0].name, "Left In");
    EXPECT_EQ(module.getConnectors(Nodlet::Inputs)[1].name, "Notes");
    EXPECT_EQ(module.getConnectors(Nodlet::Outputs)[0].name, std::string(127, 'x'));
}

TEST_F(NodletPlugSetupTest, WhatABundleDeclaresBeyondTheBoundsIsNotLoaded)
{
    struct Case {
        const char* what;
        int64_t audioIn;
        int64_t params;
    } cases[] = {{"pins", NodletPlug::kMaxPins + 1, 0}, {"parameters", 1, NodletPlug::kMaxParameters + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDKTestControl& fresh = scriptedControl();
        fresh.pinCounts[0] = c.audioIn;
        fresh.paramCount = c.params;
        BenchContext context;
        DSPInfo dsp(44100, 64, 512, 2, 0, 0);
        std::unique_ptr<NodletPlug> module(makeScripted());
        EXPECT_FALSE(module->init(&context, &dsp));
        EXPECT_FALSE(module->isEnabled());
        EXPECT_TRUE(log.contains("not loaded"));
        // Cleared so that the next case has to log its own refusal.
        log.clear();
    }
}

TEST_F(NodletPlugSetupTest, InitFailsWithoutEntryPointsInstanceOrAcceptance)
{
    BenchContext context;
    DSPInfo dsp(44100, 64, 512, 2, 0, 0);
    {
        const std::string path = sdkTestBundle("NoExport");
        std::unique_ptr<NodletPlug> module(new NodletPlug("x", "NoExport", path));
        EXPECT_FALSE(module->init(&context, &dsp));
        // A library opened for a failed init must be released again; a use count left above zero
        // would keep it loaded.
        EXPECT_EQ(VSTDLLCache::instance()->useCount(path), 0);
        EXPECT_TRUE(module->getConnectors(Nodlet::Inputs).empty());
    }
    {
        control.failNewInstance = 1;
        std::unique_ptr<NodletPlug> module(makeScripted());
        EXPECT_FALSE(module->init(&context, &dsp));
        EXPECT_TRUE(log.has("newInstance failed for com.tarvik.test.sdk.Scripted"));
        // Without an instance there is nobody to send to, so not one opcode goes out.
        EXPECT_EQ(control.opcodeCount, 0);
    }
    // Resets the control that the fixture's reference names, which clears failNewInstance before
    // acceptance is turned off.
    scriptedControl();
    control.accept = 0;
    std::unique_ptr<NodletPlug> module(makeScripted());
    EXPECT_FALSE(module->init(&context, &dsp));
    EXPECT_FALSE(module->isEnabled());
    const int32_t sent = control.opcodeCount;
    module->start();
    module->process();
    EXPECT_EQ(control.opcodeCount, sent);
    EXPECT_EQ(control.processCalls, 0);
    // DSP changes still reach a refused instance.
    DSPInfo other(48000, 128, 512, 2, 0, 0);
    module->resetDSPInfo(&other);
    // A refused instance gets the settings and opcode 0 but is not asked for pin names, while a
    // loaded one is sent 10 and 11 first.
    EXPECT_EQ(opcodesOf(control, sent), (std::vector<int32_t>{1, 0}));
    // The refused instance lives as long as its module and is deleted once, when the module goes.
    module.reset();
    EXPECT_EQ(control.deleted, 1);
}

TEST_F(NodletPlugSetupTest, ADSPChangeRenamesPinsThenSendsTheSettingsAndOpcodeZeroWithoutPointers)
{
    ModuleBench bench(44100, 64);
    bench.load(makeScripted());
    const int32_t sent = control.opcodeCount;
    bench.changeSettings(48000, 128);
    EXPECT_EQ(opcodesOf(control, sent), (std::vector<int32_t>{10, 11, 1, 0}));
    // During setup opcode 0 carries a pointer; after a settings change it must carry none.
    EXPECT_TRUE(control.p1Null[control.opcodeCount - 1]);
    EXPECT_EQ(control.dspInfo.blockSize, 128);
    control.outValue = 0.25f;
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).size(), 128u);
    EXPECT_EQ(bench.output(0).back(), 0.25);
}

} // namespace
} // namespace tarvik::test
