// The program's JACK ports on a server of the test's own: their names and
// the connections another client made to them stay as they are through
// Stop/Play, a sample-rate change and an offline toggle, and are made again
// when the server had to be started anew.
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

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace tarvik::test {
namespace {


// Every port of the client with its peers, one "port>peer" (or the port
// alone) a line, sorted.
std::vector<std::string> portsAndConnections(jack_client_t* observer, const std::string& clientName)
{
    std::vector<std::string> lines;
    const std::string pattern = "^" + clientName + ":";
    for (const std::string& port : portsOf(observer, pattern.c_str(), 0)) {
        lines.push_back(port);
        const char** peers = jack_port_get_all_connections(observer, jack_port_by_name(observer, port.c_str()));
        for (const char** peer = peers; peer && *peer; ++peer)
            lines.push_back(port + ">" + *peer);
        if (peers)
            jack_free(peers);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class StablePortsTest : public JackDeviceFixture {
protected:
    StablePortsTest() : JackDeviceFixture("ports") {}
    // The probe's own connections to the program: its tone into the first
    // input, the first output into its recording; the system ports keep
    // what the program made.
    void connectProbe(Probe& probe)
    {
        const std::string self = jack_get_client_name(probe.client());
        const std::string ours = clientName_ + ":";
        ASSERT_EQ(jack_connect(probe.client(), (ours + "out_0").c_str(), (self + ":rec").c_str()), 0);
        if (jack_port_by_name(probe.client(), (ours + "in_0").c_str())) {
            ASSERT_EQ(jack_connect(probe.client(), (self + ":tone").c_str(), (ours + "in_0").c_str()), 0);
        }
        // The device takes note on its idle round.
        GuiTimerPump::runFor(0.2);
    }
    // The device playing with a first peer connected: host_, device_,
    // first_, and the connections as that peer sees them in before_.
    void playWithAPeer()
    {
        host_ = std::make_unique<PatchHost>(kServerRate, 256);
        device_ = makeDevice(*host_);
        ASSERT_NE(device_, nullptr);
        ASSERT_TRUE(devices_->playStop(&host_->instance(), true));
        first_ = std::make_unique<Probe>(0, kServerRate);
        std::string error;
        ASSERT_TRUE(first_->open(error)) << error;
        connectProbe(*first_);
        before_ = portsAndConnections(first_->client(), clientName_);
    }
    // On a server started anew (the peer back before the program plays):
    // Play makes the same ports with the connections before, and they sound.
    void playOnANewServer(const std::vector<std::string>& before)
    {
        ASSERT_TRUE(server_->start());
        Probe probe(size_t(kServerRate) / 4, kServerRate);
        std::string error;
        ASSERT_TRUE(probe.open(error)) << error;
        ASSERT_TRUE(devices_->playStop(&host_->instance(), true));
        EXPECT_TRUE(device_->isPlaying());
        EXPECT_EQ(portsAndConnections(probe.client(), clientName_), before);
        EXPECT_GT(recordedPeak(probe, size_t(kServerRate) / 4), 0.25);
        devices_->playStop(&host_->instance(), false);
        device_->release();
    }
    void TearDown() override
    {
        first_.reset();
        host_.reset();
        JackDeviceFixture::TearDown();
    }

    std::unique_ptr<PatchHost> host_;
    AudioDevice* device_ = nullptr;
    std::unique_ptr<Probe> first_;
    std::vector<std::string> before_;
};

// Another program holding the name (a second Nodlet): the device plays under
// the name the server gives instead, rather than not at all.
TEST_F(StablePortsTest, ATakenNamePlaysUnderTheNameTheServerGives)
{
    jack_status_t status{};
    jack_client_t* other = jack_client_open(clientName_.c_str(), jack_options_t(JackNoStartServer | JackUseExactName), &status);
    ASSERT_NE(other, nullptr);
    {
        PatchHost host(kServerRate, 256);
        AudioDevice* device = makeDevice(host);
        ASSERT_NE(device, nullptr) << "the audio library lists no JACK device";
        ASSERT_TRUE(devices_->playStop(&host.instance(), true));
        EXPECT_TRUE(device->isPlaying());
        Probe probe(size_t(kServerRate) / 4, kServerRate);
        std::string error;
        ASSERT_TRUE(probe.open(error)) << error;
        const std::string pattern = "^" + clientName_ + "-[0-9]+:out_0$";
        EXPECT_EQ(portsOf(probe.client(), pattern.c_str(), JackPortIsOutput).size(), 1u);
        EXPECT_TRUE(devices_->playStop(&host.instance(), false));
        device->release();
    }
    jack_client_close(other);
}

TEST_F(StablePortsTest, NamesAndConnectionsStayThroughStopPlayRateChangeAndOfflineToggle)
{
    PatchHost host(kServerRate, 256);
    AudioDevice* device = makeDevice(host);
    ASSERT_NE(device, nullptr) << "the audio library lists no JACK device";
    NodletInstance& instance = host.instance();
    ASSERT_TRUE(devices_->playStop(&instance, true));
    Probe probe(size_t(kServerRate) / 4, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    connectProbe(probe);
    const std::vector<std::string> before = portsAndConnections(probe.client(), clientName_);
    ASSERT_NE(std::find(before.begin(), before.end(), clientName_ + ":out_0"), before.end());
    ASSERT_NE(std::find(before.begin(), before.end(), clientName_ + ":out_0>nodlet-probe:rec"), before.end());

    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"Stop/Play", [&] {
             devices_->playStop(&instance, false);
             GuiTimerPump::runFor(0.1);
             devices_->playStop(&instance, true);
         }},
        {"Stop/Play again", [&] {
             devices_->playStop(&instance, false);
             devices_->playStop(&instance, true);
         }},
        // The server runs at one rate: the patch comes back to it.
        {"a sample-rate change", [&] { instance.resetStaticDSP(44100, 0, 0, 0, -1, true); }},
        {"an offline toggle", [&] {
             devices_->setOffline(&instance, true);
             GuiTimerPump::runFor(0.1);
             devices_->setOffline(&instance, false);
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        GuiTimerPump::runFor(0.1);
        EXPECT_TRUE(device->isPlaying()) << "after " << what;
        EXPECT_EQ(instance.getDSPInfo()->intSampleRate, uint32_t(kServerRate)) << "after " << what;
        EXPECT_EQ(portsAndConnections(probe.client(), clientName_), before) << "after " << what;
    }
    EXPECT_GT(recordedPeak(probe, size_t(kServerRate) / 4), 0.25) << "the kept ports play";
    devices_->playStop(&instance, false);
    device->release();
}

TEST_F(StablePortsTest, ConnectionsAreMadeAgainOnANewServer)
{
    // The first peer stays until the server is gone: closing it first would
    // be a disconnection the program rightly remembers.
    ASSERT_NO_FATAL_FAILURE(playWithAPeer());
    NodletInstance& instance = host_->instance();
    server_->kill(SIGKILL);
    first_.reset();
    ASSERT_TRUE(GuiTimerPump::runUntil([&] { return !devices_->isPlaying(&instance, false); }, 6.0));

    playOnANewServer(before_);
}

// The server ends while the patch is stopped (its ports still up): the loss
// is noticed and told before any Play, and Play on a new server makes the
// same ports with the same connections.
TEST_F(StablePortsTest, AServerEndedWhileStoppedIsNoticedAndANewServerGetsTheSamePortsAndConnections)
{
    ASSERT_NO_FATAL_FAILURE(playWithAPeer());
    NodletInstance& instance = host_->instance();
    ASSERT_TRUE(devices_->playStop(&instance, false));
    LogCapture log;
    server_->kill(SIGTERM);
    first_.reset();
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return log.contains("closing its JACK client"); }, 6.0));
    EXPECT_TRUE(log.contains("the audio server stopped answering"));
    // Told without a word of playback, which was not going on.
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return log.contains(AudioDevice::kServerLostWhileStoppedText); }, 2.0));
    EXPECT_FALSE(log.contains("Playback was stopped"));

    playOnANewServer(before_);
}

// A remembered peer that registers its ports only after the device
// connected (it starts after the program plays) is connected then.
TEST_F(StablePortsTest, ARememberedPeerIsConnectedWhenItsPortsAppear)
{
    ASSERT_NO_FATAL_FAILURE(playWithAPeer());
    NodletInstance& instance = host_->instance();
    AudioDevice* device = device_;
    const std::vector<std::string> before = before_;
    // The close remembers the connections; the peer goes after it.
    devices_->playStop(&instance, false);
    device->release();
    first_.reset();

    // Still remembered through a client that played without the peer.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            devices_->playStop(&instance, false);
            device->release();
        }
        device->acquire();
        ASSERT_TRUE(devices_->playStop(&instance, true));
        GuiTimerPump::runFor(0.2);
    }
    Probe probe(size_t(kServerRate) / 4, kServerRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    EXPECT_TRUE(GuiTimerPump::runUntil([&] { return portsAndConnections(probe.client(), clientName_) == before; }, 5.0))
        << "the peer that came later is not connected";
    EXPECT_GT(recordedPeak(probe, size_t(kServerRate) / 4), 0.25);
    // Remembered as connected: a client of the name made later connects it
    // at once.
    devices_->playStop(&instance, false);
    device->release();
    device->acquire();
    ASSERT_TRUE(devices_->playStop(&instance, true));
    EXPECT_EQ(portsAndConnections(probe.client(), clientName_), before);
    devices_->playStop(&instance, false);
    device->release();
}

} // namespace
} // namespace tarvik::test
