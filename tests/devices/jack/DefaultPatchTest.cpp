// The shipped default patch, opened as the application opens it and played
// on a JACK server of the test's own: its output device is saved without a device
// name, so it must land on the default output (JACK's system ports while a
// server runs), quietly, and be heard there at a moderate level.
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/jack/JackProbe.h"
#include "devices/jack/PrivateJackServer.h"
#include "devices/manager/DeviceManager.h"
#include "engine/idle/GuiTimerPump.h"
#include "engine/services/PatchDocument.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "support/DocumentHost.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tarvik::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kToneHz = 440.0;

// The registry with the device manager's audio devices in it.
void buildRegistryWithDevices()
{
    Factory::destroy();
    FactorySetup setup = FactorySetup::standard();
    setup.audioDevices = AudioDeviceFactory::source();
    Factory::setSetup(setup);
    Factory::instance();
}

TEST(DefaultPatchTest, TheShippedPatchIsHeardOnTheDefaultOutput)
{
    PrivateJackServer server("nodlet-default-" + std::to_string(::getpid()), int(kRate));
    ASSERT_TRUE(server.start());
    const size_t capacity = size_t(kRate * 1.5);
    Probe probe(capacity, kRate);
    std::string error;
    ASSERT_TRUE(probe.open(error)) << error;
    const std::string path = sourceTreeFile("resources/layouts/default.nodlet");
    ASSERT_FALSE(path.empty());

    DeviceManager::destroy();
    DeviceManager& devices = *DeviceManager::instance();
    const std::string clientName = "Nodlet-default-" + std::to_string(::getpid());
    devices.setJackClientName(clientName);
    devices.init();
    const int32_t jack = jackDeviceIndex(devices);
    ASSERT_GE(jack, 0) << "the audio library lists no JACK device";
    buildRegistryWithDevices();

    {
        DocumentHost host(int32_t(kRate), 256);
        LogCapture log;
        ASSERT_TRUE(host.open(path));
        // No device name: the default device, the JACK one, and no error
        // line about a name that was never meant.
        EXPECT_FALSE(log.contains("buildNodlet nothing found"));
        EXPECT_TRUE(log.contains("buildNodlet using the default audio device"));
        AudioDevice* device = nullptr;
        std::vector<Nodlet*> modules;
        host.instance().getDocument()->getRootGroup()->getChildren(modules);
        for (Nodlet* m : modules)
            if (auto* d = dynamic_cast<AudioDevice*>(m))
                device = d;
        ASSERT_NE(device, nullptr) << "the output device became a placeholder";
        EXPECT_EQ(device->getDeviceIndex(), jack);
        EXPECT_EQ(device->getName(), devices.getAudioDevice(jack)->displayName);

        ASSERT_TRUE(devices.playStop(&host.instance(), true));
        ASSERT_TRUE(device->isPlaying());
        const std::string pattern = "^" + clientName + ":";
        const std::vector<std::string> outs = portsOf(probe.client(), pattern.c_str(), JackPortIsOutput);
        ASSERT_GE(outs.size(), 2u);
        // Both channels go to the machine's speakers, JACK's system ports.
        for (size_t c = 0; c < 2; ++c) {
            const char** peers = jack_port_get_all_connections(probe.client(), jack_port_by_name(probe.client(),
                                                                                                 outs[c].c_str()));
            bool system = false;
            for (const char** p = peers; p && *p; ++p)
                system = system || std::string(*p).rfind("system:playback_", 0) == 0;
            jack_free(peers);
            EXPECT_TRUE(system) << outs[c] << " plays to no system port";
        }
        const std::string rec = std::string(jack_get_client_name(probe.client())) + ":rec";
        ASSERT_EQ(jack_connect(probe.client(), outs[0].c_str(), rec.c_str()), 0);

        // Past the volume's and the pan's glides.
        GuiTimerPump::runFor(0.3);
        probe.startRecording();
        EXPECT_TRUE(GuiTimerPump::runUntil([&] { return probe.recorded() >= capacity; }, 20.0));
        EXPECT_TRUE(devices.playStop(&host.instance(), false));
        EXPECT_FALSE(device->hasCrashed());
    }
    Factory::destroy();
    Factory::setSetup(FactorySetup::standard());
    DeviceManager::destroy();

    const std::vector<float>& x = probe.recording();
    ASSERT_EQ(probe.recorded(), capacity);
    const size_t n = size_t(kRate);  // one second: 440 whole periods
    double c = 0.0, s = 0.0, energy = 0.0;
    size_t rising = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2.0 * M_PI * kToneHz * double(i) / kRate;
        c += x[i] * std::cos(w);
        s += x[i] * std::sin(w);
        energy += double(x[i]) * x[i];
        rising += i > 0 && x[i - 1] < 0.0f && x[i] >= 0.0f;
    }
    // A sine at 440 Hz about 18 dB below full scale, and nothing else.
    const double level = 2.0 * std::sqrt(c * c + s * s) / double(n);
    EXPECT_NEAR(20.0 * std::log10(level), -18.0, 0.5) << "peak " << level;
    EXPECT_NEAR(double(rising), kToneHz, 1.0);
    const double rms = std::sqrt(energy / double(n));
    ::testing::Test::RecordProperty("peak_dBFS", std::to_string(20.0 * std::log10(level)));
    ::testing::Test::RecordProperty("periods_per_second", std::to_string(rising));
    EXPECT_NEAR(rms, level / std::sqrt(2.0), 0.01 * level);
}

// "Faster DSP Changes" off and a patch of another rate than the server's: the
// start moves the patch to the server's rate while it holds the device
// manager's lock. It must return, playing, with every module where it was.
TEST(DefaultPatchTest, AStartAtTheServersRateWithTheSlowDSPChangesPlaysTheSamePatch)
{
    PrivateJackServer server("nodlet-oldreset-" + std::to_string(::getpid()), int(kRate));
    ASSERT_TRUE(server.start());
    const std::string path = sourceTreeFile("resources/layouts/default.nodlet");
    ASSERT_FALSE(path.empty());
    DeviceManager::destroy();
    DeviceManager& devices = *DeviceManager::instance();
    devices.setJackClientName("Nodlet-oldreset-" + std::to_string(::getpid()));
    devices.init();
    ASSERT_GE(jackDeviceIndex(devices), 0) << "the audio library lists no JACK device";
    buildRegistryWithDevices();
    writeConfigIntValue("DSP.useOldResetDSP", 1);
    {
        DocumentHost host(44100, 256);
        LogCapture log;
        ASSERT_TRUE(host.open(path));
        auto modules = [&] {
            std::vector<std::string> out;
            std::vector<Nodlet*> children;
            host.instance().getDocument()->getRootGroup()->getChildren(children);
            for (Nodlet* m : children) {
                const NodletRect r = m->getGeometry(0);
                out.push_back(m->getUID() + " " + m->getTypeId() + " " + std::to_string(r.x) + "," +
                              std::to_string(r.y));
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<std::string> before = modules();
        ASSERT_FALSE(before.empty());
        // A start that never returns ends the test binary, not the run.
        std::atomic<bool> returned{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 300 && !returned.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!returned.load()) {
                std::fputs("the start did not return within 30 s\n", stderr);
                std::_Exit(1);
            }
        });
        const bool played = devices.playStop(&host.instance(), true);
        returned = true;
        watchdog.join();
        EXPECT_TRUE(played);
        EXPECT_EQ(host.instance().getDSPInfo()->intSampleRate, uint32_t(kRate));
        EXPECT_TRUE(log.contains("runs at 48000 Hz only, playing at 48000 Hz instead of 44100 Hz"));
        EXPECT_EQ(modules(), before);
        if (played) {
            EXPECT_TRUE(devices.playStop(&host.instance(), false));
        }
    }
    writeConfigIntValue("DSP.useOldResetDSP", 0);
    Factory::destroy();
    Factory::setSetup(FactorySetup::standard());
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
