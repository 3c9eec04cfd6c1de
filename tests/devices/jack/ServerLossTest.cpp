// A JACK server of the test's own at 48 kHz: a patch whose stored rate the
// server does not run at still plays (at the server's rate), and a server
// that dies while the patch plays is noticed, stopping returns at once, and
// Play sounds again once a server runs.
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/jack/JackDeviceFixture.h"
#include "devices/jack/JackProbe.h"
#include "devices/jack/PrivateJackServer.h"
#include "devices/manager/DeviceManager.h"
#include "engine/idle/GuiTimerPump.h"
#include "model/context/DSPInfo.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace tarvik::test {
namespace {


std::string joined(const LogCapture& log)
{
    std::string text;
    for (const LogCapture::Line& line : log.lines())
        text += line.text + "\n";
    return text;
}

// The program's first output port as the probe sees it, after the server
// connected it nowhere but to the probe.
double levelHeard(Probe& probe, const std::string& clientName, size_t frames)
{
    const std::string pattern = "^" + clientName + ":";
    const std::vector<std::string> outs = portsOf(probe.client(), pattern.c_str(), JackPortIsOutput);
    if (outs.empty())
        return -1.0;
    const std::string rec = std::string(jack_get_client_name(probe.client())) + ":rec";
    jack_connect(probe.client(), outs[0].c_str(), rec.c_str());
    GuiTimerPump::runFor(0.2);
    return recordedPeak(probe, frames);
}

class ServerLossTest : public JackDeviceFixture {
protected:
    ServerLossTest() : JackDeviceFixture("loss") {}
    // Runs the call on another thread and answers whether it returned
    // within the time; a call that hangs is left behind.
    template <class F>
    static bool returnsWithin(double seconds, F call)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(call);
        std::future<void> done = task->get_future();
        std::thread([task] { (*task)(); }).detach();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready)
                return true;
        }
        return false;
    }
};

TEST_F(ServerLossTest, APatchStoredAtAnotherRatePlaysAtTheServersRate)
{
    LogCapture log;
    PatchHost host(44100, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr) << "the audio library lists no JACK device";

    ASSERT_TRUE(devices_->playStop(&host.instance(), true));
    EXPECT_TRUE(device->isPlaying());
    EXPECT_TRUE(devices_->isPlaying(&host.instance(), false));
    EXPECT_EQ(host.instance().getDSPInfo()->intSampleRate, uint32_t(kServerRate));
    EXPECT_TRUE(log.contains("48000")) << joined(log);

    Probe probe(size_t(kServerRate) / 2, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    EXPECT_GT(levelHeard(probe, clientName_, size_t(kServerRate) / 2), 0.25);
    EXPECT_TRUE(devices_->playStop(&host.instance(), false));
    device->release();
}

TEST_F(ServerLossTest, AServerKilledWhilePlayingIsNoticedStopReturnsAndPlaySoundsAgainOnANewServer)
{
    LogCapture log;
    PatchHost host(kServerRate, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(devices_->playStop(&host.instance(), true));
    GuiTimerPump::runFor(0.3);

    server_->kill(SIGKILL);
    // The loss is noticed on the GUI thread's idle round and playing ends.
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return !devices_->isPlaying(&host.instance(), false); }, 6.0))
        << joined(log);
    EXPECT_FALSE(device->isPlaying());
    EXPECT_TRUE(log.contains("audio server")) << joined(log);
    // A second Stop (the user's) and a second round of idle time report nothing new.
    EXPECT_TRUE(returnsWithin(2.0, [&] { devices_->playStop(&host.instance(), false); }));

    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(returnsWithin(12.0, [&] { devices_->playStop(&host.instance(), true); }));
    EXPECT_TRUE(device->isPlaying()) << joined(log);
    Probe probe(size_t(kServerRate) / 2, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    EXPECT_GT(levelHeard(probe, clientName_, size_t(kServerRate) / 2), 0.25);
    EXPECT_TRUE(returnsWithin(2.0, [&] { devices_->playStop(&host.instance(), false); }));
    device->release();
}

TEST_F(ServerLossTest, StopRightAfterTheServerDiesReturnsWithinTwoSeconds)
{
    PatchHost host(kServerRate, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(devices_->playStop(&host.instance(), true));
    GuiTimerPump::runFor(0.2);
    server_->kill(SIGKILL);
    // No idle round in between: the user's Stop meets the dead stream.
    EXPECT_TRUE(returnsWithin(2.0, [&] { devices_->playStop(&host.instance(), false); }));
    EXPECT_FALSE(devices_->isPlaying(&host.instance(), false));
    EXPECT_TRUE(returnsWithin(2.0, [&] { device->release(); }));
}

} // namespace
} // namespace tarvik::test
