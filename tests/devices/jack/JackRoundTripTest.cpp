// A real round trip through a JACK server (the dummy driver that
// scripts/test starts on a private server name, in synchronous mode so that
// a loaded machine delays cycles instead of dropping them): a JACK client of the test
// plays a sine into the program's input port, the patch input -> gain ->
// output runs on the AudioDevice through the audio library's JACK host API,
// and the client records the program's output.
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/manager/DeviceManager.h"
#include "engine/idle/GuiTimerPump.h"
#include "model/registry/Factory.h"
#include "model/parameters/Parameter.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace tarvik::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 48000.0;
constexpr double kToneHz = 1000.0;
constexpr double kToneLevel = 0.5;
constexpr double kGain = 0.5;

// The test's own JACK client: a sine out, a recording in. The process
// callback only writes preallocated memory and one atomic index.
class Probe {
public:
    explicit Probe(size_t capacity) : recording_(capacity) {}
    ~Probe()
    {
        if (client_) {
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool open(std::string& error)
    {
        jack_status_t status{};
        client_ = jack_client_open("nodlet-probe", JackNoStartServer, &status);
        if (!client_) {
            const char* server = std::getenv("JACK_DEFAULT_SERVER");
            error = "no JACK server answers (JACK_DEFAULT_SERVER=" + std::string(server ? server : "default")
                  + "); run the device tests through scripts/test, which starts one";
            return false;
        }
        tone_ = jack_port_register(client_, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        rec_ = jack_port_register(client_, "rec", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Probe::process, this);
        jack_set_xrun_callback(client_, &Probe::xrun, this);
        if (!tone_ || !rec_ || jack_activate(client_) != 0) {
            error = "the probe client could not register its ports";
            return false;
        }
        return true;
    }
    jack_client_t* client() const { return client_; }
    size_t recorded() const { return written_.load(std::memory_order_acquire); }
    const std::vector<float>& recording() const { return recording_; }
    int xruns() const { return xruns_.load(); }
    // Starts (or restarts) recording from the beginning of the buffer.
    void startRecording()
    {
        recording_on_.store(false, std::memory_order_release);
        written_.store(0, std::memory_order_release);
        recording_on_.store(true, std::memory_order_release);
    }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Probe*>(arg);
        auto* out = static_cast<float*>(jack_port_get_buffer(self->tone_, frames));
        auto* in = static_cast<const float*>(jack_port_get_buffer(self->rec_, frames));
        const double step = kTwoPi * kToneHz / kRate;
        for (jack_nframes_t i = 0; i < frames; ++i) {
            out[i] = float(kToneLevel * std::sin(self->phase_));
            self->phase_ = std::fmod(self->phase_ + step, kTwoPi);
        }
        if (self->recording_on_.load(std::memory_order_acquire)) {
            size_t n = self->written_.load(std::memory_order_relaxed);
            for (jack_nframes_t i = 0; i < frames && n < self->recording_.size(); ++i)
                self->recording_[n++] = in[i];
            self->written_.store(n, std::memory_order_release);
        }
        return 0;
    }
    static int xrun(void* arg)
    {
        static_cast<Probe*>(arg)->xruns_.fetch_add(1);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* tone_ = nullptr;
    jack_port_t* rec_ = nullptr;
    double phase_ = 0.0;
    std::vector<float> recording_;
    std::atomic<size_t> written_{0};
    std::atomic<bool> recording_on_{false};
    std::atomic<int> xruns_{0};
};

std::vector<std::string> portsOf(jack_client_t* client, const char* pattern, unsigned long flags)
{
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags)) {
        for (const char** p = ports; *p; ++p)
            names.push_back(*p);
        jack_free(ports);
    }
    return names;
}

// The device manager's record of the JACK device, or -1.
int32_t jackDeviceIndex(DeviceManager& devices)
{
    for (int32_t i = 0; i < devices.getNumAudioDevices(); ++i) {
        const AudioDeviceRecord* r = devices.getAudioDevice(i);
        if (!r->valid || !r->listed || r->outputDevice < 0)
            continue;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(r->outputDevice);
        const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
        if (api && api->type == paJACK)
            return i;
    }
    return -1;
}

TEST(JackRoundTripTest, SineThroughInputGainOutputArrivesWholeAtTheRightLevelAndFrequency)
{
    const size_t capacity = size_t(kRate * 1.5);
    Probe probe(capacity);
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
        PatchHost host(48000, 256);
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
        ASSERT_EQ(jack_connect(probe.client(), tone.c_str(), ins[0].c_str()), 0);
        ASSERT_EQ(jack_connect(probe.client(), outs[0].c_str(), rec.c_str()), 0);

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
    const size_t n = size_t(kRate);  // one second, 1000 whole periods
    double c = 0.0, s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = kTwoPi * kToneHz * double(i) / kRate;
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
        const double expected = level * std::sin(kTwoPi * kToneHz * double(i) / kRate + phase);
        worst = std::max(worst, std::fabs(double(x[i]) - expected));
    }
    EXPECT_LT(worst, 1e-3) << "xruns reported by the server: " << probe.xruns();
}

} // namespace
} // namespace tarvik::test
