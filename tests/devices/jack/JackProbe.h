/*
 * Gives the JACK tests an observer beside the program: a client that plays a tone and records what
 * reaches it, with helpers that look up ports, find the JACK device and measure a level. JACK's
 * thread runs process() while the test thread starts a take and reads it back; written_ and
 * recording_on_ coordinate the two. A test opens the probe, connects its ports itself and then
 * records.
 */
#pragma once
#include "devices/manager/DeviceManager.h"
#include "engine/idle/GuiTimerPump.h"

#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarvik::test {

// The test's own JACK client: a sine out, a recording in. The process
// callback only writes preallocated memory and one atomic index.
class Probe {
public:
    // A probe that records `capacity` samples and plays a sine of the
    // frequency and level (0: silence) at the server's rate.
    Probe(size_t capacity, double rate, double toneHz = 0.0, double toneLevel = 0.0)
        : recording_(capacity), step_(2.0 * M_PI * toneHz / rate), level_(toneLevel)
    {
    }
    ~Probe()
    {
        if (client_) {
            // Must come before the members go, since process() reaches them through the raw
            // pointer it was given.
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
        // Both callbacks go in before jack_activate(), because cycles may begin at once and JACK
        // refuses a process callback on an active client. If a step below fails, client_ stays set
        // and the destructor closes it.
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
        for (jack_nframes_t i = 0; i < frames; ++i) {
            // Written in each cycle, recording or not: JACK does not promise a cleared output
            // buffer, so level 0 must store its zeros too.
            out[i] = float(self->level_ * std::sin(self->phase_));
            self->phase_ = std::fmod(self->phase_ + self->step_, 2.0 * M_PI);
        }
        if (self->recording_on_.load(std::memory_order_acquire)) {
            // Once the buffer is full, further input is dropped. With room for 72000 samples and
            // periods of 256, 281 cycles store 71936 and the next one stores 64.
            size_t n = self->written_.load(std::memory_order_relaxed);
            for (jack_nframes_t i = 0; i < frames && n < self->recording_.size(); ++i)
                self->recording_[n++] = in[i];
            // Published after the samples, so a reader that sees n through recorded() also sees
            // the samples below it.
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
    // Phase advance per sample in radians: 1000 Hz at a rate of 48000 gives about 0.1309, so 48
    // samples make one period.
    double step_;
    double level_;
    std::atomic<size_t> written_{0};
    std::atomic<bool> recording_on_{false};
    std::atomic<int> xruns_{0};
};

inline std::vector<std::string> portsOf(jack_client_t* client, const char* pattern, unsigned long flags)
{
    std::vector<std::string> names;
    // JACK gives null when nothing matches, which leaves the list empty; the names are copied
    // before their array is freed.
    if (const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags)) {
        for (const char** p = ports; *p; ++p)
            names.push_back(*p);
        jack_free(ports);
    }
    return names;
}

// The device manager's record of the JACK device, or -1.
inline int32_t jackDeviceIndex(DeviceManager& devices)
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

// Records the frames (or what comes within 10 s) and gives their peak.
inline double recordedPeak(Probe& probe, size_t frames)
{
    probe.startRecording();
    // A frame count above the probe's capacity is never reached, so the wait would then last its
    // full 10 s.
    GuiTimerPump::runUntil([&] { return probe.recorded() >= frames; }, 10.0);
    double peak = 0.0;
    // Covers all that has arrived, which can be more than the frames asked for, as cycles come
    // whole. A peak of 0.0 can mean silence or that nothing was recorded.
    for (size_t i = 0; i < probe.recorded(); ++i)
        peak = std::max(peak, std::fabs(double(probe.recording()[i])));
    return peak;
}

} // namespace tarvik::test
