// A real round trip through a JACK server (the dummy driver on a server of
// the test's own, in synchronous mode so that a loaded machine delays cycles
// instead of dropping them; on the suite's shared server another test's slow
// client would stall every cycle past the loss detection): a JACK client of the test
// plays a sine into the program's input port, the patch input -> gain ->
// output runs on the AudioDevice through its JACK client, and the client
// records the program's output; with patch blocks of the server's period of
// 256, and of blocks that are two periods or no whole part of one.
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/manager/DeviceManager.h"
#include "engine/idle/GuiTimerPump.h"
#include "model/registry/Factory.h"
#include "model/parameters/Parameter.h"
#include "devices/jack/JackProbe.h"
#include "devices/jack/PrivateJackServer.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <atomic>
#include <cerrno>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace tarvik::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRoundTripRate = 48000.0;
constexpr double kRoundTripToneHz = 1000.0;
constexpr double kToneLevel = 0.5;
constexpr double kGain = 0.5;

class JackRoundTripTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(JackRoundTripTest, SineThroughInputGainOutputArrivesWholeAtTheRightLevelAndFrequency)
{
    PrivateJackServer server("nodlet-trip-" + std::to_string(::getpid()), int(kRoundTripRate));
    ASSERT_TRUE(server.start());
    const size_t capacity = size_t(kRoundTripRate * 1.5);
    Probe probe(capacity, kRoundTripRate, kRoundTripToneHz, kToneLevel);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;

    DeviceManager::destroy();
    DeviceManager& devices = *DeviceManager::instance();
    // A name of this process's own: both variants' tests may share the server.
    const std::string clientName = "Nodlet-test-" + std::to_string(::getpid());
    devices.setJackClientName(clientName);
    devices.init();
    const int32_t index = jackDeviceIndex(devices);
    ASSERT_GE(index, 0) << "the audio library lists no JACK device";
    ASSERT_TRUE(devices.getAudioDevice(index)->acceptsRate(48000));

    {
        PatchHost host(48000, GetParam());
        FactoryDeviceSource source = AudioDeviceFactory::source();
        std::unique_ptr<NodletFactory> factory(source.make(Factory::audioDeviceTable(source.devices())));
        Nodlet* made = factory->createNamed(&host.instance(), devices.getAudioDevice(index)->displayName, "");
        ASSERT_NE(made, nullptr);
        auto& device = host.add(static_cast<AudioDevice*>(made));
        device.acquire();
        auto& gain = host.add(new ScaleModule(kGain));
        ASSERT_TRUE(host.link(device, 0, gain, 0));
        ASSERT_TRUE(host.link(gain, 0, device, 0));

        ASSERT_TRUE(devices.playStop(&host.instance(), true));
        ASSERT_TRUE(device.isPlaying());

        const std::string pattern = "^" + clientName + ":";
        const std::vector<std::string> ins = portsOf(probe.client(), pattern.c_str(), JackPortIsInput);
        const std::vector<std::string> outs = portsOf(probe.client(), pattern.c_str(), JackPortIsOutput);
        ASSERT_FALSE(ins.empty());
        ASSERT_FALSE(outs.empty());
        // Only the probe feeds the program's first input.
        for (const std::string& capture : portsOf(probe.client(), "^system:capture", JackPortIsOutput))
            jack_disconnect(probe.client(), capture.c_str(), ins[0].c_str());
        const std::string tone = std::string(jack_get_client_name(probe.client())) + ":tone";
        const std::string rec = std::string(jack_get_client_name(probe.client())) + ":rec";
        // An earlier case of this process left them to be made again.
        for (const auto& [from, to] : {std::pair(tone, ins[0]), std::pair(outs[0], rec)}) {
            const int connected = jack_connect(probe.client(), from.c_str(), to.c_str());
            ASSERT_TRUE(connected == 0 || connected == EEXIST) << from << " > " << to << ": " << connected;
        }

        // Let the gain reach its level and the connections settle.
        GuiTimerPump::runFor(0.3);
        probe.startRecording();
        EXPECT_TRUE(GuiTimerPump::runUntil([&] { return probe.recorded() >= capacity; }, 20.0));
        EXPECT_TRUE(devices.playStop(&host.instance(), false));
        EXPECT_EQ(device.busyBlocks(), 0u);
        EXPECT_FALSE(device.hasCrashed());
        device.release();
    }
    DeviceManager::destroy();

    const std::vector<float>& x = probe.recording();
    ASSERT_EQ(probe.recorded(), capacity);
    // Level and phase of the expected sine by quadrature over whole periods.
    const size_t n = size_t(kRoundTripRate);  // one second, 1000 whole periods
    double c = 0.0, s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = kTwoPi * kRoundTripToneHz * double(i) / kRoundTripRate;
        c += x[i] * std::cos(w);
        s += x[i] * std::sin(w);
    }
    const double level = 2.0 * std::sqrt(c * c + s * s) / double(n);
    EXPECT_NEAR(level, kToneLevel * kGain, 1e-3);
    const double phase = std::atan2(c, s);
    // Every sample matches the one sine: a dropped or repeated block, or a
    // wrong frequency, would leave a residual far above float rounding.
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double expected = level * std::sin(kTwoPi * kRoundTripToneHz * double(i) / kRoundTripRate + phase);
        worst = std::max(worst, std::fabs(double(x[i]) - expected));
    }
    EXPECT_LT(worst, 1e-3) << "xruns reported by the server: " << probe.xruns();
}

INSTANTIATE_TEST_SUITE_P(Blocks, JackRoundTripTest, ::testing::Values(256, 512, 384));

} // namespace
} // namespace tarvik::test
