#include "document/xml/XMLSerializer.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/groups/NodletGroup.h"
#include "util/threads/MutexOLD.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <sstream>
#include <thread>
#include <utility>

namespace tarvik::test {
namespace {

using namespace vst3;

TEST_F(Vst3Test, ALatencyOrBusRestartGivesNewPinsAndTheCablesFollow)
{
    LogCapture quiet;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& m = host.add(makeEffect());
    auto& left = host.add(new CaptureSink(1, 1 << 18));
    auto& delay = host.add(new CaptureSink(1, 1 << 18));
    ASSERT_EQ(m.getNumOutputs(SignalSample), 2u);
    ASSERT_TRUE(host.link(tone, 0, m, 0));
    ASSERT_TRUE(host.link(m, 0, left, 0));

    // A latency told once loaded gets its pin.
    control->latency = 480;
    m.handler().restartComponent(kLatencyChanged);
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(m.getConnectors(Nodlet::Outputs)[2].name, NodletVST3::kLatencyPinName);
    ASSERT_TRUE(host.link(m, 2, delay, 0));

    // A second output bus: the latency pin moves past its channels, and its
    // cable with it.
    control->audioOutputBuses = 2;
    m.handler().restartComponent(kIoChanged);
    ASSERT_EQ(m.getNumOutputs(SignalSample), 5u);
    EXPECT_EQ(m.getConnectors(Nodlet::Outputs)[4].name, NodletVST3::kLatencyPinName);
    EXPECT_EQ(host.linksFrom(m),
              (std::vector<std::pair<int32_t, std::string>>{{0, left.getUID()}, {4, delay.getUID()}}));
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(m.processData().numOutputs, 2);

    ASSERT_TRUE(host.renderOffline(8192));
    ASSERT_FALSE(delay.recorded().empty());
    EXPECT_EQ(delay.recorded().back(), 480.0);
    Sample loudest = 0;
    for (Sample s : left.recorded())
        loudest = std::max(loudest, Sample(std::fabs(s)));
    EXPECT_GT(loudest, Sample(0.01));

    // The same counts again ask for nothing.
    m.handler().restartComponent(kLatencyChanged);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 5u);
    EXPECT_EQ(host.linksFrom(m).size(), 2u);
}

// Whether another thread (a block's driver) could take the graph lock
// while the plug-in was started.
MutexOLD* graphOfTest = nullptr;
std::atomic<int> heldAtActivate{0};
std::atomic<int> freeAtActivate{0};
void probeGraphLock()
{
    std::thread driver([] {
        if (graphOfTest->tryLock()) {
            graphOfTest->unlock();
            ++freeAtActivate;
        } else {
            ++heldAtActivate;
        }
    });
    driver.join();
}

// A relink holds the graph lock only for the pins' rebuild: the plug-in
// stops and starts again (which may take long) while the blocks of the rest
// of the patch go on.
TEST_F(Vst3Test, ARelinkStartsThePluginAgainOutsideTheGraphLock)
{
    LogCapture quiet;
    PatchHost host(48000, 64);
    auto& m = host.add(makeEffect());
    m.start();
    graphOfTest = host.instance().getGraphLock();
    ASSERT_NE(graphOfTest, nullptr);
    control->onActivate = &probeGraphLock;
    control->audioOutputBuses = 2;
    m.handler().restartComponent(kIoChanged);
    control->onActivate = nullptr;
    EXPECT_EQ(m.getNumOutputs(SignalSample), 4u);
    EXPECT_GT(freeAtActivate.load(), 0);
    EXPECT_EQ(heldAtActivate.load(), 0);
    EXPECT_STREQ(control->calls[control->callCount - 1], "setProcessing(true)") << "it plays on";
    m.stop();
}

// A latency that passes through 0 takes the pin away for a while; the
// user's cable on it is kept (a save meanwhile writes it) and comes back
// with the pin.
TEST_F(Vst3Test, TheLatencyPinsCableOutlivesALatencyOfZero)
{
    LogCapture quiet;
    control->latency = 480;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& m = host.add(makeEffect());
    auto& left = host.add(new CaptureSink(1, 1 << 18));
    auto& delay = host.add(new CaptureSink(1, 1 << 18));
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    ASSERT_TRUE(host.link(tone, 0, m, 0));
    ASSERT_TRUE(host.link(m, 0, left, 0));
    ASSERT_TRUE(host.link(m, 2, delay, 0));
    const std::vector<std::pair<int32_t, std::string>> cabled{{0, left.getUID()}, {2, delay.getUID()}};

    control->latency = 0;
    m.handler().restartComponent(kLatencyChanged);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 2u);
    host.root().prepareSave();
    XMLSerializer writer;
    std::ostringstream saved;
    ASSERT_TRUE(writer.save(&host.root(), saved, &host.instance(), false));
    EXPECT_NE(saved.str().find("producerChannel=\"2\" listenerId=\"" + delay.getUID()), std::string::npos)
        << "a save while the pin is away keeps the cable";

    control->latency = 240;
    m.handler().restartComponent(kLatencyChanged);
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    EXPECT_EQ(host.linksFrom(m), cabled);
    ASSERT_TRUE(host.renderOffline(4096));
    ASSERT_FALSE(delay.recorded().empty());
    EXPECT_EQ(delay.recorded().back(), 240.0);
}

} // namespace
} // namespace tarvik::test
