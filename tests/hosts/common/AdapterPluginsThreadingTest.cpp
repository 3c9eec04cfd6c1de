// A cable inside a DSP or polyphony adapter's group that holds a plug-in
// (an own-SDK bundle, a VST 2.x plug-in ticked after the block, a VST 3
// bundle, one of Debian's), made into the plug-in and taken away while a
// patch plays on its own thread, each step lasting four blocks beside it:
// the step fences the adapter (or the group of the top level holding it)
// and, beside it, every voice's copy of the plug-in that the instance's
// clock ticks, so the untouched chain is heard every block; after the edit
// the plug-in plays again. Run under the thread sanitizer too.
#include "devices/manager/DeviceManager.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "hosts/sdk/SDKTestSupport.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/registry/Factory.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace adapter_plugins_threading_test {

struct PluginKind {
    const char* name;
    // Sets the plug-in's switches.
    std::function<void()> shape;
    // A module of the plug-in, under its type id.
    std::function<Nodlet*()> make;
    const char* typeId;
    // The blocks the plug-in's instances ran, all told.
    std::function<int32_t()> calls;
};

SDKTestControl* sdkControl = nullptr;
constexpr const char* kZamVerb = "/usr/lib/vst/ZamVerb-vst.so";

const PluginKind kPlugins[] = {
    {"SDKBundle", [] { sdkControl = &scriptedControl(); }, [] { return static_cast<Nodlet*>(makeScripted()); },
     "com.tarvik.test.sdk.Scripted",
     [] { return sdkControl->processCalls; }},
    {"VST2TickedAfterTheBlock",
     [] {
         TestPluginControl& c = testPluginControl();
         c.reset();
         c.sendTime = true;
     },
     [] { return static_cast<Nodlet*>(makeTestModule()); }, "4242",
     [] { return testPluginControl().processCalls + testPluginControl().doubleProcessCalls; }},
    {"VST3", [] { testVst3Control().reset(); },
     [] { return static_cast<Nodlet*>(new NodletVST3(kEffectClass, "Test Effect", "Tarvik Tests", testBundle())); },
     kEffectClass, [] { return testVst3Control().processCalls; }},
    // Debian's zam-plugins: a stereo reverb (none of its blocks counted).
    {"DebianZamVerb", [] {}, [] { return static_cast<Nodlet*>(new NodletVST("1", "ZamVerb", "zam-plugins", kZamVerb)); },
     "1", {}},
};

// Makes the plug-in's module by its type id, as the registry does for a
// polyphony adapter's voices cloned from the first.
class PluginFactory : public NodletFactory {
public:
    explicit PluginFactory(const PluginKind& kind) : kind_(kind), entry_(kind.typeId, kind.name, kind.name)
    {
        Factory::instance()->addEntry(this, entry_);
    }
    ~PluginFactory() override { Factory::instance()->removeEntry(entry_); }
    void list(std::vector<FactoryEntry>& out) override { out.push_back(entry_); }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        if (typeId != kind_.typeId)
            return nullptr;
        Nodlet* module = kind_.make();
        module->setContext(context);
        return module;
    }
    void clear() override {}

private:
    const PluginKind& kind_;
    FactoryEntry entry_;
};

Link cable(Nodlet& from, int32_t out, Nodlet& to, int32_t in)
{
    return Link{from.getUID(), out, to.getUID(), in};
}

// A group of the plug-in and a stepped module beside it whose cable into
// the plug-in the test makes; the plug-in's first output into the group's
// sample outputs (a polyphony adapter's voice: a MIDI input, two outputs).
NodletGroup* pluginGroup(NodletInstance& instance, Nodlet& plugin, SteppedModule& side, bool voice)
{
    auto* group = new NodletGroup(nullptr);
    group->init(&instance, instance.getDSPInfo());
    group->setChannels(voice ? 0 : 1, voice ? 2 : 1, voice ? 1 : 0, 0, 0, 0, 0, 0, 0, 0);
    side.pins(SignalSample, 0, 1);
    for (Nodlet* m : {&plugin, static_cast<Nodlet*>(&side)}) {
        m->setContext(&instance);
        m->init(&instance, instance.getDSPInfo());
        group->addNodlet(m);
    }
    EXPECT_TRUE(group->linkNodlets(cable(plugin, 0, *group, 0), true));
    if (voice) {
        EXPECT_TRUE(group->linkNodlets(cable(plugin, 0, *group, 1), true));
    }
    return group;
}

struct AdapterKind {
    const char* name;
    bool voices;
    std::function<Nodlet*(NodletInstance& instance, NodletGroup* group)> make;
};

const AdapterKind kAdapters[] = {
    {"DSPAdapter", false,
     [](NodletInstance& instance, NodletGroup* group) -> Nodlet* {
         std::string message;
         const std::unique_ptr<DSPInfo> settings =
             DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), false, 1.0, message);
         EXPECT_TRUE(settings) << message;
         return new DSPAdapter(&instance, group, settings.get(), false, 1.0);
     }},
    {"PolyphonicNodlet", true,
     [](NodletInstance& instance, NodletGroup* group) -> Nodlet* {
         return new PolyphonicNodlet(&instance, group, 1);
     }},
};

// Each voice's copy of the plug-in (a DSP adapter's one group holds one).
std::vector<Nodlet*> pluginCopies(WrapperNodlet& adapter, const std::string& typeId)
{
    std::vector<Nodlet*> groups;
    adapter.getRunGroups(groups);
    std::vector<Nodlet*> copies;
    for (Nodlet* g : groups) {
        std::vector<Nodlet*> members;
        dynamic_cast<GroupAccess&>(*g).getChildren(members);
        for (Nodlet* m : members)
            if (m->getTypeId() == typeId)
                copies.push_back(m);
    }
    return copies;
}

// The module initialised and added to group.
Nodlet& inGroup(PatchHost& host, NodletGroup& group, Nodlet* module)
{
    module->setContext(&host.instance());
    module->init(&host.instance(), host.instance().getDSPInfo());
    group.addNodlet(module);
    return *module;
}

// Waits until the driver has run count more blocks (or missed one).
void runBlocks(BlockDriver& driver, int count)
{
    const int ran = driver.ran.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (driver.ran.load() < ran + count && driver.missed.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void PrintTo(const std::tuple<bool, AdapterKind, PluginKind>& kinds, std::ostream* out)
{
    *out << std::get<1>(kinds).name << " holding " << std::get<2>(kinds).name
         << (std::get<0>(kinds) ? " in a group" : "");
}

class AdapterPluginsThreadingTest : public ::testing::TestWithParam<std::tuple<bool, AdapterKind, PluginKind>> {};

// The source, the end and a notes module (a note every block, so that the
// voices sound) of the patch's own; the adapter's group holds the plug-in
// and a stepped module whose cable into the plug-in is made and taken
// away, each step lasting four blocks beside it. Every voice's copy of the
// plug-in stands aside while the steps last (its own fence raised where
// its tick would run it) and plays again after them.
TEST_P(AdapterPluginsThreadingTest, ACableInsideTheAdapterChangesBesideTheBlocks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    {
        const auto& [nested, adapterKind, pluginKind] = GetParam();
        if (std::string(pluginKind.name) == "DebianZamVerb" && !std::filesystem::exists(kZamVerb))
            GTEST_SKIP() << kZamVerb << " is not installed (zam-plugins)";
        PluginFactory factory(pluginKind);
        pluginKind.shape();
        PatchHost host(48000, 64);
        TestModule* source = nullptr;
        TestModule* end = nullptr;
        ASSERT_TRUE(addUntouchedChain(host, source, end));
        Nodlet* plugin = pluginKind.make();
        auto* side = new SteppedModule();
        const bool voices = adapterKind.voices;
        // The adapter in the patch, or in a group of it whose output the
        // reader reads.
        NodletGroup& level = nested ? host.addGroup() : host.root();
        Nodlet* made = adapterKind.make(host.instance(), pluginGroup(host.instance(), *plugin, *side, voices));
        auto& adapter = static_cast<WrapperNodlet&>(nested ? inGroup(host, level, made) : host.add(made));
        const std::vector<Nodlet*> copies = pluginCopies(adapter, pluginKind.typeId);
        ASSERT_EQ(copies.size(), voices ? 2u : 1u) << "every voice holds a copy of the plug-in";
        TestModule& notes = *static_cast<TestModule*>(
            &inGroup(host, level, &(new TestModule())->pins(voices ? SignalMIDI : SignalSample, 0, 1)));
        notes.onProcess = [](TestModule& self) {
            if (!self.midiPorts().outputs().empty()) {
                self.midiPorts().out(0).clear();
                self.midiPorts().out(0).push_back(MIDIEvent{0x90, 60, 100});
            }
        };
        ASSERT_TRUE(level.linkNodlets(cable(notes, 0, adapter, 0), true));
        TestModule& reader = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        if (nested) {
            ASSERT_TRUE(level.linkNodlets(cable(adapter, 0, level, 0), true));
        }
        ASSERT_TRUE(host.link(nested ? static_cast<Nodlet&>(level) : adapter, 0, reader, 0));
        Nodlet& holder = nested ? static_cast<Nodlet&>(level) : adapter;
        BlockDriver driver(host.instance(), *source, *end, &reader);
        runBlocks(driver, 5);
        // Outside a hold (the walks compiled at once), then in one as the
        // editor's commands make cables.
        int stoodAside = 0;
        for (const bool held : {false, true}) {
            std::unique_ptr<GraphChangeHold> hold;
            if (held)
                hold = std::make_unique<GraphChangeHold>(&host.instance());
            EXPECT_EQ(cableInAndOutSlowly(host, driver, *side, *plugin, false,
                                          [&] {
                                              for (Nodlet* m : copies)
                                                  stoodAside += NodletRunState::of(holder).fenced.raisedNow() &&
                                                                (!NodletRunState::ticksAfterBlock(*m) ||
                                                                 NodletRunState::of(*m).fenced.raisedNow());
                                          }),
                      2);
        }
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0) << "of " << driver.ran.load() + driver.missed.load() << " blocks";
        EXPECT_EQ(stoodAside, 4 * static_cast<int>(copies.size()))
            << "each copy stands aside in both steps, its tick's fence raised beside the adapter's";
        // The counts read while no block runs.
        const int32_t before = pluginKind.calls ? pluginKind.calls() : 0;
        {
            BlockDriver after(host.instance(), *source, *end, &reader);
            runBlocks(after, 4);
            after.stop();
            EXPECT_EQ(after.missed.load(), 0);
        }
        if (pluginKind.calls) {
            EXPECT_GT(pluginKind.calls(), before) << "the plug-in plays again after the steps";
        }
        for (Nodlet* m : copies)
            EXPECT_FALSE(NodletRunState::of(*m).fenced.raisedNow());
    }
    DeviceManager::destroy();
}

INSTANTIATE_TEST_SUITE_P(Plugins, AdapterPluginsThreadingTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kAdapters),
                                            ::testing::ValuesIn(kPlugins)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "InAGroup" : "TopLevel") +
                                    std::get<1>(info.param).name + std::get<2>(info.param).name;
                         });

} // namespace adapter_plugins_threading_test
} // namespace tarvik::test
