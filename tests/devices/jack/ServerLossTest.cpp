// A JACK server of the test's own at 48 kHz: a patch whose stored rate the
// server does not run at still plays (at the server's rate), a server that
// dies while the patch plays is noticed, stopping returns at once, and Play
// sounds again once a server runs; a server that stops answering cannot hold
// the close of the program's client.
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/audio/JackStream.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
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

bool connectedTo(jack_client_t* observer, const std::string& port, const std::string& peer)
{
    jack_port_t* ours = jack_port_by_name(observer, port.c_str());
    return ours && jack_port_connected_to(ours, peer.c_str());
}

class ServerLossTest : public JackDeviceFixture {
protected:
    ServerLossTest() : JackDeviceFixture("loss") {}
    // Runs the call on another thread; a call that hangs is left behind.
    template <class F>
    static std::future<void> runAside(F call)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(call);
        std::future<void> done = task->get_future();
        std::thread([task] { (*task)(); }).detach();
        return done;
    }
    template <class F>
    static bool returnsWithin(double seconds, F call)
    {
        return runAside(call).wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }
};

// The server frozen while playing makes the library's deactivate and close
// wait for an answer that does not come, before any notice of a loss.
TEST_F(ServerLossTest, AFrozenServerCannotHoldTheCloseAndItsConnectionsAreRememberedAnyway)
{
    LogCapture log;
    PatchHost host(kServerRate, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(devices_->playStop(&host.instance(), true));
    Probe probe(16, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    const std::string ours = clientName_ + ":out_0";
    const std::string rec = std::string(jack_get_client_name(probe.client())) + ":rec";
    // No idle round after it, only the server's next cycle that shows it:
    // only the close reads this connection.
    ASSERT_EQ(jack_connect(probe.client(), ours.c_str(), rec.c_str()), 0);
    for (int i = 0; i < 2000 && !connectedTo(probe.client(), ours, rec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(connectedTo(probe.client(), ours, rec));

    ASSERT_TRUE(server_->freeze(true));
    std::future<void> closed = runAside([&] {
        devices_->playStop(&host.instance(), false);
        device->release();
    });
    EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(2500)), std::future_status::ready);
    ASSERT_TRUE(server_->freeze(false));
    // Whatever waited goes on now.
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(log.contains("did not close within 1000 ms and was abandoned")) << joined(log);
    EXPECT_TRUE(devices_->isJackLost());
    EXPECT_FALSE(device->isPlaying());

    // The abandoned client ends once its server answers again; a client of
    // the same name makes the connection again.
    const std::string pattern = "^" + clientName_ + ":";
    ASSERT_TRUE(GuiTimerPump::runUntil([&] { return portsOf(probe.client(), pattern.c_str(), 0).empty(); }, 10.0));
    device->acquire();
    ASSERT_TRUE(devices_->playStop(&host.instance(), true)) << joined(log);
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return connectedTo(probe.client(), ours, rec); }, 2.0));
    EXPECT_TRUE(returnsWithin(2.0, [&] { devices_->playStop(&host.instance(), false); }));
    device->release();
}

// A server that stops answering before Play: opening the program's client
// waits for it at most the close time-out, Play gives up rather than hang,
// and the client that came late goes once the server answers again.
TEST_F(ServerLossTest, PlayOnAFrozenServerGivesUpAndPlaysOnceItAnswers)
{
    LogCapture log;
    PatchHost host(kServerRate, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(server_->freeze(true));
    std::atomic<bool> played{true};
    std::future<void> done = runAside([&] { played = devices_->playStop(&host.instance(), true); });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_TRUE(server_->freeze(false));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(played.load());
    EXPECT_FALSE(device->isPlaying());

    Probe probe(16, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    const std::string pattern = "^" + clientName_ + ":";
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return portsOf(probe.client(), pattern.c_str(), 0).empty(); }, 10.0));
    ASSERT_TRUE(devices_->playStop(&host.instance(), true)) << joined(log);
    EXPECT_TRUE(device->isPlaying());
    EXPECT_TRUE(returnsWithin(2.0, [&] { devices_->playStop(&host.instance(), false); }));
    device->release();
}

// Quitting just as the server stops answering, with no stream open: the
// check whether it still runs gives up, and the audio library is left as it
// is rather than ended against it.
TEST_F(ServerLossTest, QuittingWithTheServerFrozenReturnsAndLeavesTheAudioLibrary)
{
    LogCapture log;
    ASSERT_TRUE(server_->freeze(true));
    std::future<void> closed = runAside([] { DeviceManager::destroy(); });
    EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(2500)), std::future_status::ready);
    ASSERT_TRUE(server_->freeze(false));
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(log.contains("the audio library is left as it is")) << joined(log);
    // Answered again (after the check left behind, which a server ended
    // under it would wait for).
    EXPECT_EQ(JackStream::serverRate(clientName_), uint32_t(kServerRate));
}

// The audio library's own client (it lists the devices) is freed by the
// JACK library at the first client open after its server ended: a server
// started since does not make ending the library, which closes it, safe.
TEST_F(ServerLossTest, QuittingOnANewServerLeavesTheAudioLibraryWhoseServerEnded)
{
    LogCapture log;
    server_->kill(SIGTERM);
    ASSERT_TRUE(server_->start());
    EXPECT_TRUE(returnsWithin(5.0, [] { DeviceManager::destroy(); }));
    EXPECT_TRUE(log.contains("the audio library is left as it is")) << joined(log);
}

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

// Once a server ended, the library frees the clients it held of it at the
// next client open in the process, even one that finds no server: a stream
// whose server ended is closed before a probe opens one, and its close
// later is the stream's alone.
TEST_F(ServerLossTest, AClientWhoseServerEndedIsClosedBeforeAProbeOpensOne)
{
    auto stream = std::make_unique<JackStream>();
    const auto silence = [](const float*, float* output, unsigned long frames, void*) {
        std::fill(output, output + frames, 0.0f);
        return 0;
    };
    std::string error;
    ASSERT_TRUE(stream->open(clientName_, 0, 1, 256, silence, nullptr, error)) << error;
    ASSERT_TRUE(stream->start(256, error)) << error;
    stream->stop();
    server_->kill(SIGTERM);
    for (int i = 0; i < 5000 && !stream->lost(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(stream->lost());
    EXPECT_EQ(JackStream::serverRate(clientName_), 0u);
    EXPECT_FALSE(stream->isOpen());
    EXPECT_TRUE(returnsWithin(2.0, [&] { EXPECT_TRUE(JackStream::close(std::move(stream))); }));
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
