// A module whose plug-in does not load keeps what its patch saved and
// writes it back unchanged; the user hears once which plug-ins were absent.
#include "hosts/au/AUTestSupport.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <functional>
#include <map>
#include <memory>

namespace tarvik::test {
namespace {

// What a patch holds for a plug-in module: state blocks with their sums,
// the program, and plug-in parameter texts.
const std::map<std::string, std::string> kSavedProperties = {
    {"VSTChunkCompressed", "yes"},
    {"VSTChunk", "eJzLSM3JyVcozy/KSQEAGgQEXQ=="},
    {"VSTChunkSum", "-123"},
    {"VSTChunkSize", "11"},
    {"curProg", "3"},
    {"VST3ComponentState", "eJwrSS0uAQAEXQHB"},
    {"VST3ComponentStateCheckSum", "77"},
    {"VST3ComponentStateSize", "4"},
};
// The ids leave a gap, so a module can't pass by numbering its parameters in sequence. The texts
// are compared as strings.
const std::map<int, std::string> kSavedParameters = {{0, "0.25"}, {7, "0.8125"}};

// Gives the tests a fake context and a temporary home folder, plus the steps of loading and saving
// a patch. The fixture plug-ins' switches outlive a single test, so SetUp clears them.
class AbsentPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testPluginControl().reset();
        testVst3Control().reset();
    }
    // As the patch reader does: parameters and properties, init, and once
    // the whole patch is built, postLoad.
    void load(HostedPluginNodlet& module)
    {
        module.setContext(&context);
        for (const auto& [id, text] : kSavedParameters)
            module.setParameterValue(id, text);
        for (const auto& [key, value] : kSavedProperties)
            module.setProperty(key, value);
        // Meant for modules whose plug-in is absent, so a successful init is a failure here.
        // postLoad is left to the test, which may load several modules first.
        EXPECT_FALSE(module.init(&context, &dsp));
    }
    // Goes through preSave as a real save does, then compares values and the number of keys, so a
    // property added along the way fails as well as a lost one.
    static void expectPatchKept(HostedPluginNodlet& module)
    {
        module.preSave();
        for (const auto& [key, value] : kSavedProperties)
            EXPECT_EQ(module.getProperty(key), value) << key;
        EXPECT_EQ(module.getPropertyKeys().size(), kSavedProperties.size());
        for (const auto& [id, text] : kSavedParameters) {
            Parameter* p = module.getParameter(id);
            ASSERT_NE(p, nullptr) << id;
            EXPECT_EQ(p->getStringValue(), text) << id;
        }
    }

    ScratchFolder home;
    // Built from home's path, so it must be declared after home; context likewise needs dsp before
    // it.
    ScopedEnv homeEnv{"HOME", home.path()};
    LogCapture log;
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST_F(AbsentPluginTest, EveryFormatKeepsThePatchOfAPluginThatDidNotLoad)
{
    struct Case {
        const char* what;
        std::function<HostedPluginNodlet*()> make;
    };
    // Modules are made by functions so that a switch or folder setup takes effect when its own
    // case runs, not while the table is built.
    const Case cases[] = {
        {"VST 2 file missing", [] { return new NodletVST("1_2_2", "Gone", "Nobody", "/no/such/plugin.so"); }},
        {"VST 2 refused at open",
         [] {
             // Stays set for the cases that follow; the next test's SetUp clears it.
             testPluginControl().throwInEntry = true;
             return makeTestModule();
         }},
        {"VST 3 bundle missing", [] { return new NodletVST3(kEffectClass, "Gone", "Nobody", "/no/such/Gone.vst3"); }},
        {"VST 3 unit missing",
         [] { return new NodletVST3("{00000000-0000-0000-0000-000000000042}", "Gone", "Nobody", testBundle()); }},
        {"audio unit missing",
         [] {
             useTestUnitFolders();
             return new NodletAU("gone", au::kTypeEffect, au::fourCC("Gone"), kTestMaker, "Gone", 2, 2, nullptr);
         }},
        {"SDK bundle missing", [] { return new NodletPlug("com.tarvik.test.sdk.Gone", "Gone", "/no/such/Gone.bundle"); }},
        {"SDK bundle without entry points",
         [] { return new NodletPlug("com.tarvik.test.sdk.NoExport", "NoExport", sdkTestBundle("NoExport")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The context is shared by all cases, and the check below expects exactly one event from
        // this one.
        context.events.clear();
        std::unique_ptr<HostedPluginNodlet> module(c.make());
        load(*module);
        module->postLoad();
        EXPECT_TRUE(module->keepsSavedPatch());
        expectPatchKept(*module);
        // Saved twice, still the same.
        expectPatchKept(*module);
        ASSERT_EQ(context.kinds(), std::vector<unsigned>{InstanceEvent::ErrorMessage});
        // rfind from position 0 returns 0 only when the text starts with the absent-plug-ins
        // message; the next check wants the module's path somewhere in it.
        EXPECT_EQ(context.events[0].longText().rfind(HostedPluginNodlet::kAbsentPlugins, 0), 0u);
        EXPECT_NE(context.events[0].longText().find(module->getBundlePath()), std::string::npos);
    }
}

TEST_F(AbsentPluginTest, TheUserIsToldOnceForAllAbsentPlugins)
{
    std::unique_ptr<NodletVST> first(new NodletVST("1_2_2", "First", "Nobody", "/no/such/first.so"));
    std::unique_ptr<NodletVST3> second(new NodletVST3(kEffectClass, "Second", "Nobody", "/no/such/Second.vst3"));
    load(*first);
    load(*second);
    EXPECT_TRUE(context.events.empty()) << "told once the whole patch is built";
    // Both modules failed before the first postLoad, so a single message can name them both. The
    // second call must not add another; the names stand in load order with their paths.
    first->postLoad();
    second->postLoad();
    ASSERT_EQ(context.events.size(), 1u);
    EXPECT_EQ(context.events[0].longText(), std::string(HostedPluginNodlet::kAbsentPlugins) +
                                                "\nFirst (/no/such/first.so)\nSecond (/no/such/Second.vst3)");
}

TEST_F(AbsentPluginTest, APluginThatLoadsTakesThePatchAsBefore)
{
    std::unique_ptr<NodletVST> module(makeTestModule());
    module->setContext(&context);
    module->setParameterValue(0, "0.25");
    module->setProperty("curProg", "0");
    ASSERT_TRUE(module->init(&context, &dsp));
    module->postLoad();
    EXPECT_FALSE(module->keepsSavedPatch());
    // Once the plug-in has loaded, the saved program is used up and no longer kept as a property,
    // unlike in the absent case.
    EXPECT_FALSE(module->hasProperty("curProg"));
    // Other events are allowed; none may contain the absent-plug-ins message.
    for (const InstanceEvent& e : context.events)
        EXPECT_EQ(e.longText().find(HostedPluginNodlet::kAbsentPlugins), std::string::npos);
}

} // namespace
} // namespace tarvik::test
