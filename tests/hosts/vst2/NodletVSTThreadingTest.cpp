#include "devices/manager/DeviceManager.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletRunState.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "hosts/vst2/VSTGUIBase.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/InstanceEvent.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

using namespace vst2;

// Blocks run on this thread while a GUI thread moves a parameter and runs
// the idle passes and a plug-in thread of its own sends MIDI: every value
// reaches the plug-in on the processing thread, every event leaves on the
// module's MIDI output, and nothing races.
TEST_F(TestPluginTest, ParameterChangesAndPluginMidiDuringProcessing)
{
    LogCapture quiet;
    control->echoMidi = true;
    ModuleBench bench(44100, 64);
    NodletVST& module = bench.load(makeTestModule());
    AEffect* effect = module.getEffect();
    ASSERT_NE(effect, nullptr);
    constexpr int kSends = 200;
    std::atomic<int> finished{0};

    std::thread gui([&] {
        Parameter* gain = module.getParameter(0);
        for (int i = 0; i < 400; ++i) {
            gain->setValue(double(i % 100) / 100.0);
            module.fireParameterUpdate(gain, true);
            if (i % 16 == 0)
                module.OnIdle(16.0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        gain->setValue(0.75);
        module.fireParameterUpdate(gain, true);
        ++finished;
    });
    std::thread pluginThread([&] {
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 61;
        note.midiData[2] = 1;
        uint8_t storage[eventsRecordBytes(1)] = {};
        auto* list = reinterpret_cast<VstEvents*>(storage);
        list->numEvents = 1;
        eventSlots(*list)[0] = reinterpret_cast<VstEvent*>(&note);
        for (int i = 0; i < kSends; ++i) {
            NodletVST::hostCallback(effect, audioMasterProcessEvents, 0, 0, list, 0.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ++finished;
    });
    size_t fromThread = 0;
    // Blocks at about real-time pace, so that the plug-in's MIDI of one
    // block fits the output's reserved room.
    for (int b = 0; finished < 2; ++b) {
        if (b % 4 == 0)
            bench.addMIDI(0, bench.position() + 1, 0x90, 60, 100);
        bench.runBlocks(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    gui.join();
    pluginThread.join();
    bench.runBlocks(2);
    for (const MIDIEvent& e : bench.midiOutput(0))
        fromThread += e.data1 == 61;
    EXPECT_EQ(fromThread, size_t(kSends)) << bench.midiOutput(0).size() << " events out";
    EXPECT_FLOAT_EQ(control->params[0], 0.75f);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Saves (as a save, copy, cut or delete makes them) on a GUI thread while
// blocks run here: the plug-in plays its current program's gain in every
// block, never the other program's that a walk over the programs selects.
TEST_F(TestPluginTest, SavesWhileBlocksRunNeverPlayAnotherProgram)
{
    LogCapture quiet;
    control->initialProgram = 1;
    ModuleBench bench(44100, 64);
    NodletVST& module = bench.load(makeTestModule());
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(1);
    const Sample played = bench.output(0).back();
    ASSERT_NE(played, Sample(0));
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 300; ++i)
            module.preSave();
        done = true;
    });
    while (!done)
        bench.runBlocks(1);
    gui.join();
    size_t other = 0;
    for (Sample s : bench.output(0))
        other += s != played;
    EXPECT_EQ(other, 0u) << "of " << bench.output(0).size() << " samples";
}

// The GUI tick follows a latency the plug-in sets in its blocks (a
// parameter of its own changes it) while blocks run here: the latency is
// read where the plug-in writes it, the relink it asks for leaves the
// block's outputs and fades to the blocks, and nothing races.
TEST_F(TestPluginTest, ALatencyFollowedWhileBlocksRun)
{
    LogCapture quiet;
    control->delayPerParameter = 1000;
    ModuleBench bench(44100, 64);
    NodletVST& module = bench.load(makeTestModule());
    bench.setInputConstant(0, 1.0);
    Parameter* mix = module.getParameter(2);
    ASSERT_NE(mix, nullptr);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 200; ++i) {
            mix->setValue(i % 2 == 0 ? 0.0 : 0.25 * double(1 + i % 3));
            module.fireParameterUpdate(mix, true);
            module.OnIdle(16.0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        mix->setValue(0.5);
        module.fireParameterUpdate(mix, true);
        done = true;
    });
    while (!done)
        bench.runBlocks(1);
    gui.join();
    // The relink the pins-changed event asks for, once no block runs (the
    // blocks of a pending relink leave the plug-in alone).
    module.relinkAfterIOChange();
    bench.runBlocks(2);
    module.OnIdle(16.0);
    module.relinkAfterIOChange();
    EXPECT_EQ(module.getLatency(), 500.0f);
    EXPECT_EQ(module.getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Relinks on the GUI thread, as the pins-changed event asks for them (every
// other one as an edit, the walks compiled before it running on), while
// the patch plays on the device's thread: the module is switched off around
// each rebuild in an order the blocks that read the switch see, its cables
// come back every time, the patch plays on, and nothing races.
TEST_F(TestPluginTest, RelinksWhileThePatchPlays)
{
    LogCapture quiet;
    control->initialDelay = 64;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& vst = host.add(makeTestModule());
    auto& left = host.add(new CaptureSink(1, 1 << 16));
    auto& latency = host.add(new CaptureSink(1, 1 << 16));
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 3u);
    ASSERT_TRUE(host.link(tone, 0, vst, 0));
    ASSERT_TRUE(host.link(vst, 0, left, 0));
    ASSERT_TRUE(host.link(vst, 2, latency, 0));
    host.startOffline();
    ASSERT_TRUE(host.playMore(64 * 8));
    for (int i = 0; i < 100; ++i) {
        {
            GraphChangeHold hold(i % 2 == 0 ? &host.instance() : nullptr);
            vst.relinkAfterIOChange();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(host.playMore(64 * 8));
    host.stopOffline();
    EXPECT_TRUE(vst.isEnabled());
    EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{
                                       {0, left.getUID()}, {2, latency.getUID()}}));
    // Each relink leaves a block or two silent; the others play.
    const std::vector<Sample>& told = latency.recorded();
    EXPECT_GT(std::count(told.begin(), told.end(), Sample(64)), 0);
    const std::vector<Sample>& heard = left.recorded();
    EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](Sample s) { return s != 0; }), 0);
}

using Steps = std::vector<std::pair<const char*, std::function<void()>>>;

// Runs each step with the plug-in slow to name its pins, and to hear of its
// cables where asked (2 ms in each call, then until a block ran or was
// given up), while blocks run on a driver's thread: every block of every
// step plays the source into the end.
void expectEveryBlockPlayed(TestPluginControl& control, NodletInstance& instance, TestModule& source,
                            TestModule& end, const Steps& steps, int leastWaits, bool slowCables = true)
{
    BlockDriver driver(instance, source, end);
    SlowStep slow{driver};
    control.pinQueryContext = &slow;
    control.onPinQuery = &SlowStep::wait;
    control.onConnect = slowCables ? &SlowStep::wait : nullptr;
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        slow.clear();
        step();
        EXPECT_GE(slow.waits, leastWaits);
        EXPECT_GE(slow.ran, slow.waits);
        EXPECT_EQ(slow.missed, 0) << "of " << slow.ran + slow.missed << " blocks";
    }
    control.onPinQuery = nullptr;
    control.onConnect = nullptr;
    driver.stop();
}

// The relink the pins-changed event asks for, as an edit: the walks
// compiled before it run on, reading the plug-in through the cables it
// takes away.
std::function<void()> pinsChangedEvent(PatchHost& host, NodletVST& vst)
{
    return [&host, &vst] {
        InstanceEvent event(InstanceEvent::PinsChanged, vst.uidRef());
        host.instance().pushEvent(event.kind, &event);
    };
}

// A group of the top level (or of the given group) with one input and one
// output, the module (made, not yet initialised) between its pins.
NodletGroup& addGroupAround(PatchHost& host, Nodlet& inside, NodletGroup* in = nullptr)
{
    NodletGroup* group = &host.addGroup(in);
    inside.setContext(&host.instance());
    inside.init(&host.instance(), host.instance().getDSPInfo());
    group->addNodlet(&inside);
    EXPECT_TRUE(group->linkNodlets({group->getUID(), 0, inside.getUID(), 0}, true));
    EXPECT_TRUE(group->linkNodlets({inside.getUID(), 0, group->getUID(), 0}, true));
    return *group;
}

// A DSP adapter of the top level (its group run at the outer rate) with
// one input and one output, the module (made, not yet initialised) between
// its group's pins.
DSPAdapter& addAdapterAround(PatchHost& host, Nodlet& inside)
{
    NodletInstance& instance = host.instance();
    auto* group = new NodletGroup(nullptr);
    group->init(&instance, instance.getDSPInfo());
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    inside.setContext(&instance);
    inside.init(&instance, instance.getDSPInfo());
    group->addNodlet(&inside);
    EXPECT_TRUE(group->linkNodlets({group->getUID(), 0, inside.getUID(), 0}, true));
    EXPECT_TRUE(group->linkNodlets({inside.getUID(), 0, group->getUID(), 0}, true));
    std::string message;
    const std::unique_ptr<DSPInfo> settings = DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), false, 1.0, message);
    EXPECT_TRUE(settings) << message;
    return host.add(new DSPAdapter(&instance, group, settings.get(), false, 1.0));
}

// The test plug-in with four outputs, played beside blocks on a host of
// its own (PlayedBeside).
struct PlayedPlugin {
    PlayedPlugin() : vst(host.add(makeTestModule())), patch(host, vst) { PatchHost::setAndTell(vst, 0, 1.0); }
    PatchHost host{48000, 64};
    NodletVST& vst;
    PlayedBeside patch;
};

// Blocks on a driver's thread, as a device runs them, beside the plug-in
// (PlayedBeside), which is slow to name its pins: every block of their
// rebuild plays the source into the end, for the relink the pins-changed
// event asks for, as an edit (the walks compiled before it run on), and
// one outside an edit.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileAPluginsPinsAreRebuilt)
{
    LogCapture quiet;
    control->ioChangeAbove = 0.9f;
    DeviceManager::destroy();
    {
        PlayedPlugin played;
        PatchHost& host = played.host;
        NodletVST& vst = played.vst;
        PlayedBeside& patch = played.patch;
        expectEveryBlockPlayed(*control, host.instance(), patch.source, patch.end,
                               {
                                   {"the pins-changed event", pinsChangedEvent(host, vst)},
                                   {"outside an edit", [&] { vst.relinkAfterIOChange(); }},
                               },
                               4, false);
        EXPECT_EQ(vst.getPluginOutputs(), 4u);
        EXPECT_TRUE(vst.isEnabled());
        EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{{0, patch.outOf.getUID()}}));
    }
    DeviceManager::destroy();
}

// The patch of ThePatchPlaysEveryBlockWhileAPluginsPinsAreRebuilt with the
// plug-in slow to hear of every cable too (each effConnectInput and
// effConnectOutput, which the module sends in the step that makes or takes
// away the cable): the steps of its relink, as an edit and outside one, and
// a cable into and out of it made and taken away.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileAPluginIsSlowInTheStepsOfItsCables)
{
    LogCapture quiet;
    control->ioChangeAbove = 0.9f;
    DeviceManager::destroy();
    {
        PlayedPlugin played;
        PatchHost& host = played.host;
        NodletVST& vst = played.vst;
        PlayedBeside& patch = played.patch;
        auto& spare = host.add(&(new TestModule())->pins(SignalSample, 1, 1));
        const Link intoSecond{patch.into.getUID(), 0, vst.getUID(), 1};
        const Link outOfSecond{vst.getUID(), 1, spare.getUID(), 0};
        expectEveryBlockPlayed(*control, host.instance(), patch.source, patch.end,
                               {
                                   {"the pins-changed event", pinsChangedEvent(host, vst)},
                                   {"a relink outside an edit", [&] { vst.relinkAfterIOChange(); }},
                                   {"a cable into it", [&] { EXPECT_TRUE(host.root().linkNodlets(intoSecond, true)); }},
                                   {"a cable out of it", [&] { EXPECT_TRUE(host.root().linkNodlets(outOfSecond, true)); }},
                                   {"both taken away",
                                    [&] {
                                        EXPECT_TRUE(host.root().unlinkNodlets(intoSecond, true));
                                        EXPECT_TRUE(host.root().unlinkNodlets(outOfSecond, true));
                                    }},
                               },
                               1);
        EXPECT_TRUE(vst.isEnabled());
        EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{{0, patch.outOf.getUID()}}));
    }
    DeviceManager::destroy();
}

// A relink as an edit where what reads the plug-in is the end its driver
// runs, or a group of the top level.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileAPluginReadByTheEndOrAGroupIsRelinkedInAnEdit)
{
    LogCapture quiet;
    control->ioChangeAbove = 0.9f;
    DeviceManager::destroy();
    for (const bool throughGroup : {false, true}) {
        SCOPED_TRACE(throughGroup ? "a group reads it" : "the end reads it");
        PatchHost host(48000, 64);
        auto& vst = host.add(makeTestModule());
        auto& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        auto& into = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        ASSERT_TRUE(host.link(source, 0, end, 0));
        ASSERT_TRUE(host.link(into, 0, vst, 0));
        Nodlet* reader = &end;
        if (throughGroup) {
            reader = &addGroupAround(host, (new TestModule())->pins(SignalSample, 1, 1));
            ASSERT_TRUE(host.link(*reader, 0, end, 1));
        }
        ASSERT_TRUE(host.link(vst, 0, *reader, throughGroup ? 0 : 1));
        PatchHost::setAndTell(vst, 0, 1.0);  // four outputs now
        expectEveryBlockPlayed(*control, host.instance(), source, end,
                               {{"the pins-changed event", pinsChangedEvent(host, vst)}}, 4);
        EXPECT_EQ(vst.getPluginOutputs(), 4u);
        EXPECT_TRUE(vst.isEnabled());
        EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{{0, reader->getUID()}}));
    }
    DeviceManager::destroy();
}

// A relink as an edit where a DSP adapter of the top level reads the
// plug-in: the adapter is left as a whole beside the plug-in, its group
// not run, and plays again once the plug-in's cable to it is back.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileAPluginReadByADSPAdapterIsRelinkedInAnEdit)
{
    LogCapture quiet;
    control->ioChangeAbove = 0.9f;
    DeviceManager::destroy();
    {
        PatchHost host(48000, 64);
        NodletInstance& instance = host.instance();
        auto& vst = host.add(makeTestModule());
        auto& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        auto& into = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        DSPAdapter& adapter = addAdapterAround(host, (new TestModule())->pins(SignalSample, 1, 1));
        ASSERT_TRUE(host.link(source, 0, end, 0));
        ASSERT_TRUE(host.link(into, 0, vst, 0));
        ASSERT_TRUE(host.link(vst, 0, adapter, 0));
        ASSERT_TRUE(host.link(adapter, 0, end, 1));
        PatchHost::setAndTell(vst, 0, 1.0);  // four outputs now
        expectEveryBlockPlayed(*control, instance, source, end,
                               {{"the pins-changed event", pinsChangedEvent(host, vst)}}, 4);
        EXPECT_EQ(vst.getPluginOutputs(), 4u);
        EXPECT_TRUE(vst.isEnabled());
        EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{{0, adapter.getUID()}}));
    }
    DeviceManager::destroy();
}

// A plug-in inside a group of the top level, inside a DSP adapter's group,
// or inside a group in a group beside a module that follows a sync source
// (the inner group joins the blocks' sync pass), between the group's pins:
// its relink, as an edit and outside one, leaves the group, or the adapter,
// as it stands.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileAPluginInsideAGroupIsRelinked)
{
    LogCapture quiet;
    control->ioChangeAbove = 0.9f;
    DeviceManager::destroy();
    enum class Holder { Group, Adapter, SyncedGroupInAGroup };
    for (const Holder where : {Holder::Group, Holder::Adapter, Holder::SyncedGroupInAGroup}) {
        SCOPED_TRACE(where == Holder::Group     ? "a group of the top level"
                     : where == Holder::Adapter ? "a DSP adapter's group"
                                                : "a synced group inside a group");
        PatchHost host(48000, 64);
        auto& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        auto& into = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        NodletVST& vst = *makeTestModule();
        Nodlet* holder = nullptr;
        if (where == Holder::Adapter)
            holder = &addAdapterAround(host, vst);
        else if (where == Holder::Group)
            holder = &addGroupAround(host, vst);
        else {
            NodletGroup& outer = host.addGroup();
            NodletGroup& inner = addGroupAround(host, vst, &outer);
            ASSERT_TRUE(outer.linkNodlets({outer.getUID(), 0, inner.getUID(), 0}, true));
            ASSERT_TRUE(outer.linkNodlets({inner.getUID(), 0, outer.getUID(), 0}, true));
            auto* follower = &(new TestModule())->pins(SignalSample, 1, 1).flags(Nodlet::FlagSyncable);
            follower->init(&host.instance(), host.instance().getDSPInfo());
            inner.addNodlet(follower);
            ASSERT_TRUE(inner.hasFlags(Nodlet::FlagSyncable));
            holder = &outer;
        }
        NodletGroup& group = *vst.getParentGroup();
        ASSERT_TRUE(host.link(source, 0, end, 0));
        ASSERT_TRUE(host.link(into, 0, *holder, 0));
        ASSERT_TRUE(host.link(*holder, 0, end, 1));
        PatchHost::setAndTell(vst, 0, 1.0);  // four outputs now
        expectEveryBlockPlayed(*control, host.instance(), source, end,
                               {
                                   {"the pins-changed event", pinsChangedEvent(host, vst)},
                                   {"outside an edit", [&] { vst.relinkAfterIOChange(); }},
                               },
                               4);
        EXPECT_EQ(vst.getPluginOutputs(), 4u);
        EXPECT_TRUE(vst.isEnabled());
        EXPECT_EQ(group.getLinks().size(), 2u);
    }
    DeviceManager::destroy();
}

// The test plug-in set up to be ticked after the block: one that sends its
// transport (its outputs read by the walk), and one without outputs (run by
// its tick alone).
const std::pair<const char*, std::function<void(TestPluginControl&)>> kTickedAfterTheBlock[] = {
    {"sending its transport", [](TestPluginControl& c) { c.sendTime = true; }},
    {"without outputs",
     [](TestPluginControl& c) {
         c.numOutputs = 0;
         c.sendMidi = false;
     }},
};

// The test plug-in placed to be ticked after the block: one that sends its
// transport (its outputs read by the walk), and one without outputs (run by
// its tick alone). A cable from a module of the patch into it is made and
// taken away, each step lasting four blocks beside it: the untouched chain
// plays every block, and the plug-in stays on the post-clock list.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileACableIntoAPluginTickedAfterTheBlockChanges)
{
    LogCapture quiet;
    DeviceManager::destroy();
    for (const auto& [what, place] : kTickedAfterTheBlock) {
        SCOPED_TRACE(what);
        control->reset();
        place(*control);
        PatchHost host(48000, 64);
        NodletVST& vst = host.add(makeTestModule());
        ASSERT_TRUE(NodletRunState::ticksAfterBlock(vst));
        EXPECT_EQ(missedBesideSlowCables(host, vst), 0);
        EXPECT_TRUE(NodletRunState::ticksAfterBlock(vst));
    }
    DeviceManager::destroy();
}

// The same plug-ins inside a group of the top level, beside a module of the
// group whose cable into the plug-in is made and taken away, each step
// lasting four blocks beside them: the step fences the group, and the
// plug-in beside it (its tick leaves it), so the untouched chain plays every
// block.
TEST_F(TestPluginTest, ThePatchPlaysEveryBlockWhileACableInsideAGroupHoldingAPluginTickedAfterTheBlockChanges)
{
    LogCapture quiet;
    DeviceManager::destroy();
    for (const auto& [what, place] : kTickedAfterTheBlock) {
        SCOPED_TRACE(what);
        control->reset();
        place(*control);
        PatchHost host(48000, 64);
        TestModule* source = nullptr;
        TestModule* end = nullptr;
        ASSERT_TRUE(addUntouchedChain(host, source, end));
        NodletGroup& group = host.addGroup();
        NodletVST& vst = *makeTestModule();
        auto* side = new SteppedModule();
        side->pins(SignalSample, 0, 1);
        for (Nodlet* m : {static_cast<Nodlet*>(&vst), static_cast<Nodlet*>(side)}) {
            m->setContext(&host.instance());
            m->init(&host.instance(), host.instance().getDSPInfo());
            group.addNodlet(m);
        }
        ASSERT_TRUE(NodletRunState::ticksAfterBlock(vst));
        BlockDriver driver(host.instance(), *source, *end);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (driver.ran.load() <= 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_EQ(cableInAndOutSlowly(host, driver, *side, vst), 2);
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
        EXPECT_TRUE(NodletRunState::ticksAfterBlock(vst));
    }
    DeviceManager::destroy();
}

// A learning window as the module sees it: ids are marked from any thread,
// the learn target is taken on the GUI thread only.
class LearningWindow : public VSTGUIBase {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void setTitle(const std::string&) override {}
    void parameterChanged(int) override { marks.fetch_add(1, std::memory_order_relaxed); }
    WindowHandle* getParentWindow() const override { return nullptr; }
    void OnIdle(double) override {}
    void enablePrograms(bool) override {}
    void addProgramName(const std::string&) override {}
    void clearPrograms() override {}
    void setCurrentProgram(int) override {}
    void setProgramName(const std::string&) override {}
    std::string currentProgramName() const override { return {}; }
    void parameterUpdated(Parameter* p) override { touched = p; }
    std::atomic<int> marks{0};
    Parameter* touched = nullptr;
};

// The plug-in automates from a thread of its own while the GUI thread runs
// its idle passes: the learn listener hears of the parameter only on the
// GUI thread, and nothing races.
TEST_F(TestPluginTest, AutomationFromAPluginThreadReachesMidiLearnOnTheGuiTick)
{
    LogCapture quiet;
    ModuleBench bench(44100, 64);
    NodletVST& module = bench.load(makeTestModule());
    AEffect* effect = module.getEffect();
    ASSERT_NE(effect, nullptr);
    LearningWindow listener;
    module.setLearnListener(&listener);
    std::atomic<bool> done{false};
    std::thread pluginThread([&] {
        for (int i = 0; i < 500; ++i)
            NodletVST::hostCallback(effect, audioMasterAutomate, 2, 0, nullptr, float(i % 10) / 10.0f);
        done = true;
    });
    while (!done) {
        bench.runBlocks(1);
        module.OnIdle(16.0);
    }
    pluginThread.join();
    module.OnIdle(16.0);
    EXPECT_EQ(listener.touched, module.getParameter(2));
    module.setLearnListener(nullptr);
}

// A value set while the patch plays waits for the module's next block; an
// uncabled module runs none. A save of the patch or of a program file hands
// the plug-in what waits before reading its values back, and the patch's
// walk over the programs (each selection loads its program afresh in this
// plug-in) leaves the current one as it was: saved twice, the same value.
TEST_F(TestPluginTest, AValueSetWhileBlocksRunIsSavedAsSetWhenNoBlockTookIt)
{
    LogCapture quiet;
    ScratchFolder folder;
    ModuleBench bench(44100, 64);
    NodletVST& module = bench.load(makeTestModule());
    ASSERT_NE(module.getEffect(), nullptr);
    bench.runBlocks(1);
    Parameter* gain = module.getParameter(0);
    ASSERT_NE(gain, nullptr);
    const struct {
        const char* what;
        float value;
        std::function<void()> save;
    } saves[] = {
        {"patch", 0.874510f, [&] { module.preSave(); module.preSave(); }},
        {"program file", 0.3125f, [&] { module.saveFx(folder.path() + "/gain.fxp"); }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.what);
        gain->setValue(static_cast<double>(s.value));
        module.fireParameterUpdate(gain, true);
        ASSERT_NE(control->params[0], s.value) << "the value waits for a block";
        s.save();
        EXPECT_FLOAT_EQ(control->params[0], s.value);
        double shown = 0.0;
        gain->getValue(shown);
        EXPECT_FLOAT_EQ(static_cast<float>(shown), s.value);
    }
}
} // namespace
} // namespace tarvik::test
