#include "engine/NodletInstance.h"
#include "model/parameters/Parameter.h"
#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/AudioMonitor.h"
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::monitor_render_test {

using test::CaptureSink;
using test::PatchHost;

// A tone watched by every audio monitor in a real instance, rendered offline
// for a second: the modules without outputs run from the instance's clock,
// the level meter where the capture pulls it, and what they show reaches
// the GUI thread through the instance's idle pass and event queue.
TEST(MonitorRender, ATonesLevelsReachTheGUIThread)
{
    test::LogCapture quiet;
    PatchHost host(44100, 512);
    auto& tone = host.add(new test::ToneSource(441.0, 0.5));
    auto& monitor = host.add(new AudioMonitor);
    auto& stats = host.add(new AudioStats(false));
    auto& display = host.add(new AudioValueDisplay(1));
    auto& meter = host.add(new AudioLevelMeter);
    auto& sink = host.add(new CaptureSink(1, 1 << 17));
    ASSERT_TRUE(host.link(tone, 0, monitor, 0));
    ASSERT_TRUE(host.link(tone, 0, stats, 0));
    ASSERT_TRUE(host.link(tone, 0, display, 0));
    ASSERT_TRUE(host.link(tone, 0, meter, 0));
    ASSERT_TRUE(host.link(meter, 0, sink, 0));
    ASSERT_TRUE(host.renderOffline(44100));

    host.instance().onNonGuiIdle();
    const std::string log = monitor.getParameter(AudioMonitor::Activity)->getStringValue();
    EXPECT_EQ(log.rfind("Min: -0.5", 0), 0u) << log;
    EXPECT_NE(log.find("Max: +0.5"), std::string::npos) << log;
    EXPECT_NE(log.find(AudioMonitor::kHeader), std::string::npos);
    double maximum = 0;
    stats.getParameter(AudioStats::Maximum)->getValue(maximum);
    EXPECT_NEAR(maximum, 0.5, 1e-3);
    // The held peak drops once a second old, and how many blocks the clock
    // has run when the render stops varies: the greatest level is the
    // witness that does not.
    EXPECT_NEAR(meter.channel(0)->maxLevel, 0.5f, 1e-3);
    EXPECT_EQ(meter.channel(0)->clipped, 0);
    ASSERT_GE(sink.recorded().size(), 512u);
    EXPECT_NE(sink.recorded()[100], Sample(0)) << "the meter passes the tone on";

    const std::string before = display.getName();
    display.OnIdle(66);
    host.instance().OnIdle(0);
    EXPECT_NE(display.getName(), before) << "the first sample of the last block";
}

} // namespace tarvik::monitor_render_test
