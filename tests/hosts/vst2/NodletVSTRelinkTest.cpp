#include "document/NodletDocument.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/PatchText.h"
#include "support/ScratchFolder.h"

#include <algorithm>

namespace tarvik::test {
namespace {

TEST_F(TestPluginTest, AnIOChangeRelinksChannelsAndKeepsTheLatencyPinsCable)
{
    LogCapture quiet;
    control->initialDelay = 64;
    control->ioChangeAbove = 0.9f;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& vst = host.add(makeTestModule());
    auto& left = host.add(new CaptureSink(1, 48000));
    auto& latency = host.add(new CaptureSink(1, 48000));
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 3u);
    ASSERT_TRUE(host.link(tone, 0, vst, 0));
    ASSERT_TRUE(host.link(vst, 0, left, 0));
    ASSERT_TRUE(host.link(vst, 2, latency, 0));

    PatchHost::setAndTell(vst, 0, 1.0);  // the plug-in now has four outputs
    vst.relinkAfterIOChange();

    EXPECT_EQ(vst.getPluginOutputs(), 4u);
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 5u);
    EXPECT_EQ(vst.getConnectors(Nodlet::Outputs)[4].name, "Latency in samples");
    const auto links = host.linksFrom(vst);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], std::make_pair(0, left.getUID()));
    EXPECT_EQ(links[1], std::make_pair(4, latency.getUID()));
    EXPECT_EQ(vst.getProcessingMode(), Nodlet::ModeProcess);

    ASSERT_TRUE(host.renderOffline(4096));
    ASSERT_FALSE(latency.recorded().empty());
    EXPECT_EQ(latency.recorded().back(), 64.0);
    EXPECT_NE(left.recorded().back(), 0.0);
}

TEST_F(TestPluginTest, ALatencyShownOnlyOnceProcessingGetsItsPinWithoutAnIOChange)
{
    LogCapture quiet;
    control->lateDelay = 480;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& vst = host.add(makeTestModule());
    auto& left = host.add(new CaptureSink(1));
    auto& latency = host.add(new CaptureSink(1));
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 2u);
    ASSERT_TRUE(host.link(tone, 0, vst, 0));
    ASSERT_TRUE(host.link(vst, 0, left, 0));

    ASSERT_TRUE(host.renderOffline(1024));
    vst.OnIdle(33);
    EXPECT_EQ(vst.getLatency(), 480.0f);
    // The relink the pins-changed event asks for.
    vst.relinkAfterIOChange();
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(vst.getConnectors(Nodlet::Outputs)[2].name, "Latency in samples");
    EXPECT_EQ(host.linksFrom(vst), (std::vector<std::pair<int32_t, std::string>>{
                                                          {0, left.getUID()}}));
    ASSERT_TRUE(host.link(vst, 2, latency, 0));
    // The count of processed frames goes on from the first run.
    ASSERT_TRUE(host.renderOffline(200000));
    ASSERT_FALSE(latency.recorded().empty());
    EXPECT_EQ(latency.recorded().back(), 480.0);
}

// A saved value put back while the plug-in loads makes it grow, as a patch
// being read or grouped does: the pins take its new channels, and nothing
// is logged as an error.
TEST_F(TestPluginTest, APluginThatGrowsWhileItLoadsGetsItsPinsWithoutAnError)
{
    LogCapture log;
    control->ioChangeAbove = 0.8f;
    ModuleBench bench(44100, 64);
    NodletVST* module = makeTestModule();
    module->setParameterValue(0, "0.9");
    auto& vst = bench.load(module);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
    EXPECT_EQ(vst.getPluginOutputs(), 4u);
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 4u);
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(2);
    EXPECT_NE(bench.output(3).back(), 0.0) << "the new channel plays";
    EXPECT_NE(bench.output(0).back(), 0.0);
}

// A latency the GUI tick finds asks for the relink without writing what the
// block thread owns: the outputs are silenced by the next block, and the
// module's fades stay as the user set them through the relink.
TEST_F(TestPluginTest, ARelinkAskedForOnTheGuiThreadLeavesTheBlocksStateToTheBlocks)
{
    LogCapture quiet;
    control->lateDelay = 480;
    ModuleBench bench(48000, 64);
    auto& vst = bench.load(makeTestModule());
    PatchHost::setAndTell(vst, Nodlet::ParamUseFades, 0.0);
    ASSERT_FALSE(vst.usesFades());
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(1);
    const Sample played = vst.getSampleOutputBuffer(0)[0];
    ASSERT_NE(played, Sample(0));
    vst.OnIdle(33);  // takes the latency, asks for the pin
    EXPECT_EQ(vst.getSampleOutputBuffer(0)[0], played) << "the GUI thread left the block's outputs alone";
    bench.runBlocks(1);
    EXPECT_EQ(vst.getSampleOutputBuffer(0)[0], Sample(0)) << "the next block is silent";
    vst.relinkAfterIOChange();
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 3u);
    EXPECT_FALSE(vst.usesFades());
}

// A latency that is one of the plug-in's parameters changes whenever the
// user sets it, long after the start, and the plug-in never tells: each
// change is followed, the first one with its pin.
TEST_F(TestPluginTest, ALatencyTheUserChangesLongAfterTheStartIsFollowed)
{
    LogCapture quiet;
    control->delayPerParameter = 1000;
    control->numPrograms = 0;
    ModuleBench bench(48000, 64);
    auto& vst = bench.load(makeTestModule());
    ASSERT_EQ(vst.getNumOutputs(SignalSample), 2u);
    bench.setParameter(2, 0.0);
    for (int tick = 0; tick < 10; ++tick) {
        bench.runBlocks(4);
        vst.OnIdle(33);
    }
    EXPECT_EQ(vst.getLatency(), 0.0f);

    bench.setParameter(2, 0.5);
    bench.runBlocks(2);
    vst.OnIdle(33);
    EXPECT_EQ(vst.getLatency(), 500.0f);
    const auto& events = bench.pushedEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const InstanceEvent& e) { return e.kind == InstanceEvent::PinsChanged; }))
        << "the pin is asked for";
    vst.relinkAfterIOChange();
    EXPECT_EQ(vst.getNumOutputs(SignalSample), 3u);

    bench.setParameter(2, 0.25);
    bench.runBlocks(2);
    vst.OnIdle(33);
    EXPECT_EQ(vst.getLatency(), 250.0f);
}

// The plug-in tells its latency only once it processes: a patch saved with
// a cable on the latency pin is read while the module has no such pin yet.
// The cable is kept meanwhile (a save writes it) and made once the pin comes.
TEST_F(TestPluginTest, APatchsCableOnALatencyPinThatComesLaterIsKeptAndMade)
{
    LogCapture log;
    control->lateDelay = 480;
    TestTypes types({{"4242", "TestGain", "Test\tTestGain", [] { return makeTestModule(); }},
                     {"com.tarvik.test.Capture", "Capture", "Test\tCapture", [] { return new CaptureSink(1, 1 << 18); }}});
    std::vector<FactoryEntry> offered;
    types.list(offered);
    Factory& registry = *Factory::instance();
    for (const FactoryEntry& e : offered)
        registry.addEntry(&types, e);
    ScratchFolder folder;
    const std::string path = folder.path() + "/limited.nodlet";
    std::string saved;
    {
        PatchHost host(48000, 64);
        auto& tone = host.add(new ToneSource(440.0));
        auto& vst = host.add(makeTestModule());
        auto& left = host.add(new CaptureSink(1, 1 << 18));
        auto& latency = host.add(new CaptureSink(1, 1 << 18));
        ASSERT_TRUE(host.link(tone, 0, vst, 0));
        ASSERT_TRUE(host.link(vst, 0, left, 0));
        ASSERT_TRUE(host.renderOffline(1024));
        vst.OnIdle(33);
        vst.relinkAfterIOChange();
        ASSERT_EQ(vst.getNumOutputs(SignalSample), 3u);
        ASSERT_TRUE(host.link(vst, 2, latency, 0));
        saved = savedPatchText(host.root(), &host.instance());
        XMLSerializer writer;
        ASSERT_TRUE(writer.save(&host.root(), path, &host.instance(), false));
    }
    ASSERT_NE(saved.find("producerChannel=\"2\""), std::string::npos) << cableLines(saved);

    DocumentHost again(48000, 64);
    ASSERT_TRUE(again.open(path));
    auto* document = dynamic_cast<NodletDocument*>(again.instance().getDocument());
    ASSERT_TRUE(document && document->getRoot());
    NodletGroup& root = *document->getRoot();
    NodletVST* vst = nullptr;
    for (const auto& [uid, m] : root.getChildMap())
        if (auto* found = dynamic_cast<NodletVST*>(m))
            vst = found;
    ASSERT_NE(vst, nullptr);
    ASSERT_EQ(vst->getNumOutputs(SignalSample), 2u) << "no latency pin before it processes";
    EXPECT_FALSE(log.contains("linkNodlets")) << "no cable refused";
    EXPECT_EQ(cableLines(savedPatchText(root, &again.instance())), cableLines(saved)) << "a save meanwhile keeps it";

    ASSERT_TRUE(renderInstanceOffline(again.instance(), 1024));
    vst->OnIdle(33);
    vst->relinkAfterIOChange();
    ASSERT_EQ(vst->getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(cableLines(savedPatchText(root, &again.instance())), cableLines(saved)) << "the cable is made";
    size_t onLatencyPin = 0;
    for (const Link& link : root.getLinks())
        onLatencyPin += link.producerUID == vst->uidRef() && link.producerOutput == 2;
    EXPECT_EQ(onLatencyPin, 1u);

    for (const FactoryEntry& e : offered)
        registry.removeEntry(e);
}

} // namespace
} // namespace tarvik::test
