/*
 * Saves a module's plug-in state into properties, moves them to a second module and checks what
 * reaches the plug-in there. preSave() writes the properties, reload() copies them and may damage
 * one on the way, and postLoad() applies them. Both modules report to the same control record, so
 * its call counters are set to zero between saving and loading. Preset files are checked as a
 * second way to keep a state.
 */
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

namespace tarvik::test {
namespace {

// Each of the two states is stored as three properties: the data, its checksum and its size.
const char* const kKeys[] = {"VST3ComponentState",  "VST3ComponentStateCheckSum",  "VST3ComponentStateSize",
                             "VST3ControllerState", "VST3ControllerStateCheckSum", "VST3ControllerStateSize"};

class NodletVST3StateTest : public Vst3Test {
protected:
    // A second module that gets the saved one's properties, as a patch load does.
    NodletVST3& reload(NodletVST3& saved, ModuleBench& into, std::string (*edit)(const std::string&, const char*) =
                                                                  nullptr)
    {
        auto* module = new NodletVST3(saved.getClassId(), saved.getPluginName(), "Tarvik Tests", testBundle());
        auto& loaded = into.load(module);
        // Properties go in after the module is loaded but before the caller's postLoad(), which
        // uses them. A key the saved module lacks stays absent and doesn't become an empty
        // property.
        for (const char* key : kKeys)
            if (saved.hasProperty(key))
                loaded.setProperty(key, edit ? edit(saved.getProperty(key), key) : saved.getProperty(key));
        return loaded;
    }
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
    LogCapture log;
};

TEST_F(NodletVST3StateTest, BothStatesTravelThroughThePatchAsTheirExactBytes)
{
    // The plug-in writes 16 bytes besides this amount, so the stored component state is 10000
    // bytes long.
    control->stateSize = 10000 - 16;
    ModuleBench first(44100, 64);
    auto& saved = first.load(makeEffect());
    first.setParameter(0, 0.3);
    // The block carries the new value to the plug-in; it has to run before preSave() asks for the
    // state.
    first.runBlocks(1);
    // Set on the controller alone, so this value comes back through the controller's state and not
    // the component's.
    saved.editController()->setParamNormalized(5, 0.75);
    saved.preSave();
    EXPECT_EQ(saved.getProperty("VST3ComponentStateSize"), "10000");
    EXPECT_EQ(saved.getProperty("VST3ControllerStateSize"), "16");
    for (const char* key : kKeys)
        EXPECT_FALSE(saved.getProperty(key).empty()) << key;

    control->setStateCalls = 0;
    ModuleBench second(44100, 64);
    auto& loaded = reload(saved, second);
    loaded.postLoad();
    EXPECT_EQ(control->setStateCalls, 1);
    EXPECT_EQ(control->lastStateSize, 10000);
    EXPECT_EQ(control->controllerSetStateCalls, 1);
    EXPECT_EQ(loaded.getParameter(0)->getNormalizedValue(), 0.3);
    EXPECT_EQ(loaded.getParameter(5)->getNormalizedValue(), 0.75);
    // The properties are used up by loading and don't stay beside the live plug-in.
    EXPECT_TRUE(loaded.getPropertyKeys().empty());
    EXPECT_EQ(loaded.getProperty("VST3ComponentState"), "");
}

TEST_F(NodletVST3StateTest, ADamagedBlockReachesNothingAndTheUserIsTold)
{
    ModuleBench first(44100, 64);
    auto& saved = first.load(makeEffect());
    saved.preSave();
    struct Case {
        const char* what;
        std::string (*edit)(const std::string&, const char*);
        const char* told;
    };
    const Case cases[] = {
        {"one base64 character",
         [](const std::string& v, const char* key) {
             std::string out = v;
             // Swapping one letter for another keeps the length and the valid base64 form, so just
             // the checksum can notice.
             if (std::string(key) == "VST3ComponentState")
                 out[out.size() / 2] = out[out.size() / 2] == 'A' ? 'B' : 'A';
             return out;
         },
         "has a chunk checksum failure"},
        {"a size beyond any state",
         [](const std::string& v, const char* key) {
             return std::string(key) == "VST3ComponentStateSize" ? std::string("99999999999") : v;
         },
         "has a damaged chunk"},
        {"a size that is no number",
         [](const std::string& v, const char* key) {
             // The text begins with a readable number; the trailing letter alone must get it
             // refused.
             return std::string(key) == "VST3ComponentStateSize" ? std::string("12x") : v;
         },
         "has a damaged chunk"},
        {"a wrong size",
         [](const std::string& v, const char* key) {
             // A well-formed number that doesn't fit the data is refused as well.
             return std::string(key) == "VST3ComponentStateSize" ? std::string("70") : v;
         },
         "has a damaged chunk"},
    };
    for (const Case& c : cases) {
        ModuleBench second(44100, 64);
        auto& loaded = reload(saved, second, c.edit);
        // Counted from here, the calls belong to postLoad() alone.
        control->setStateCalls = 0;
        control->setComponentStateCalls = 0;
        control->controllerSetStateCalls = 0;
        loaded.postLoad();
        EXPECT_EQ(control->setStateCalls, 0) << c.what;
        // The controller gets a copy of the component's state when that is sound, so the damaged
        // one must not reach it by this way either.
        EXPECT_EQ(control->setComponentStateCalls, 0) << c.what;
        EXPECT_EQ(control->controllerSetStateCalls, 1) << c.what << ": the other block is still applied";
        bool told = false;
        for (const InstanceEvent& e : second.pushedEvents())
            told = told || (e.kind == InstanceEvent::ErrorMessage &&
                            std::string(e.longText()).find(c.told) != std::string::npos);
        EXPECT_TRUE(told) << c.what;
    }
}

TEST_F(NodletVST3StateTest, OnlyTheStatesAPluginHasAreStored)
{
    {
        control->stateNotImplemented = true;
        ModuleBench bench(44100, 64);
        auto& m = bench.load(makeEffect());
        m.preSave();
        EXPECT_FALSE(m.hasProperty("VST3ComponentState"));
        EXPECT_TRUE(m.hasProperty("VST3ControllerState"));
        // A plug-in without a component state is no failure, so nothing is logged.
        EXPECT_FALSE(log.contains("Can't get state from component"));
    }
    // The synth must not inherit the setting above; the first module is already gone with its
    // scope.
    control->reset();
    ModuleBench bench(44100, 64);
    auto& synth = bench.load(makeSynth());
    synth.preSave();
    EXPECT_TRUE(synth.hasProperty("VST3ComponentStateSize"));
    EXPECT_FALSE(synth.hasProperty("VST3ControllerState"));
}

TEST_F(NodletVST3StateTest, APresetFileKeepsTheStateAndJoinsThePresetList)
{
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    bench.setParameter(0, 0.9);
    bench.runBlocks(1);
    ASSERT_TRUE(m.savePresetFile("Loud"));
    EXPECT_FALSE(m.savePresetFile("../outside"));
    Parameter* preset = m.getParameter(Nodlet::ParamPresetNumber);
    EXPECT_EQ(preset->getChoices().back(), "Loud");
    // Two entries came before the file, numbers 0 and 1, so the new one is number 2, the same
    // index presetPaths() uses below.
    EXPECT_EQ(preset->getMax(), 2.0);
    // Moving away from 0.9 first makes sure that the value found after loading comes from the
    // file.
    bench.setParameter(0, 0.1);
    bench.runBlocks(1);
    ASSERT_TRUE(m.loadPresetFile(m.presetPaths().at(2)));
    EXPECT_EQ(m.getParameter(0)->getNormalizedValue(), 0.9);
    EXPECT_FALSE(m.loadPresetFile(home.path() + "/none.vstpreset"));
}

} // namespace
} // namespace tarvik::test
