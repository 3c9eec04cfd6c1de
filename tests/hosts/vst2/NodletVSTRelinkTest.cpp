#include "hosts/vst2/TestPluginFixture.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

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

} // namespace
} // namespace tarvik::test
