#include "devices/audio/JackStream.h"


#include <jack/jack.h>

#include <cstring>

namespace tarvik {

JackStream::~JackStream()
{
    close();
}

bool JackStream::open(const std::string& clientName, uint32_t ins, uint32_t outs, uint32_t blockFrames,
                      Callback callback, void* user, std::string& error)
{
    close();
    lost_.store(false, std::memory_order_release);
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), jack_options_t(JackNoStartServer | JackUseExactName), &status);
    if (!client_) {
        error = (status & JackNameNotUnique) ? "the JACK client name " + clientName + " is taken"
                                             : std::string("no JACK server runs");
        return false;
    }
    const uint32_t period = jack_get_buffer_size(client_);
    if (blockFrames == 0 || period < blockFrames || period % blockFrames != 0 || period > kMaxFrames) {
        error = "the JACK server's period of " + std::to_string(period) + " frames is not a whole number of the "
              + "patch's blocks of " + std::to_string(blockFrames);
        close();
        return false;
    }
    callback_ = callback;
    user_ = user;
    block_ = blockFrames;
    in_.assign(size_t(kMaxFrames) * ins, 0.0f);
    out_.assign(size_t(kMaxFrames) * outs, 0.0f);
    for (uint32_t i = 0; i < ins; ++i) {
        const std::string name = "in_" + std::to_string(i);
        inputs_.push_back(jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }
    for (uint32_t i = 0; i < outs; ++i) {
        const std::string name = "out_" + std::to_string(i);
        outputs_.push_back(jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    }
    for (jack_port_t* port : inputs_)
        if (!port)
            error = "the JACK ports could not be registered";
    for (jack_port_t* port : outputs_)
        if (!port)
            error = "the JACK ports could not be registered";
    if (!error.empty()) {
        close();
        return false;
    }
    jack_set_process_callback(client_, &JackStream::process, this);
    jack_on_shutdown(client_, &JackStream::shutdown, this);
    return true;
}

bool JackStream::start(std::string& error)
{
    if (!client_ || jack_activate(client_) != 0) {
        error = "the JACK client could not be started";
        return false;
    }
    // As the audio library does: port N to the Nth physical port.
    auto connect = [this](const std::vector<jack_port_t*>& ours, unsigned long physicalFlags, bool ourIsSource) {
        const char** physical = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, physicalFlags);
        if (!physical)
            return;
        for (size_t i = 0; i < ours.size() && physical[i]; ++i) {
            const char* mine = jack_port_name(ours[i]);
            if (ourIsSource)
                jack_connect(client_, mine, physical[i]);
            else
                jack_connect(client_, physical[i], mine);
        }
        jack_free(physical);
    };
    connect(outputs_, JackPortIsPhysical | JackPortIsInput, true);
    connect(inputs_, JackPortIsPhysical | JackPortIsOutput, false);
    return true;
}

void JackStream::close()
{
    if (!client_)
        return;
    // Both return at once when the server is gone (with an error we have no
    // use for).
    if (!lost())
        jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    inputs_.clear();
    outputs_.clear();
}

uint32_t JackStream::sampleRate() const
{
    return client_ ? uint32_t(jack_get_sample_rate(client_)) : 0;
}

uint32_t JackStream::serverRate(const std::string& clientName)
{
    jack_status_t status{};
    const std::string probe = clientName + "-probe";
    jack_client_t* client = jack_client_open(probe.c_str(), JackNoStartServer, &status);
    if (!client)
        return 0;
    const uint32_t rate = uint32_t(jack_get_sample_rate(client));
    jack_client_close(client);
    return rate;
}

int JackStream::process(uint32_t frames, void* arg)
{
    auto* self = static_cast<JackStream*>(arg);
    const size_t ins = self->inputs_.size();
    const size_t outs = self->outputs_.size();
    if (frames > kMaxFrames || frames % self->block_ != 0) {
        for (jack_port_t* port : self->outputs_)
            std::memset(jack_port_get_buffer(port, frames), 0, sizeof(float) * frames);
        return 0;
    }
    for (size_t c = 0; c < ins; ++c) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->inputs_[c], frames));
        for (uint32_t i = 0; i < frames; ++i)
            self->in_[size_t(i) * ins + c] = in[i];
    }
    for (uint32_t at = 0; at < frames; at += self->block_)
        self->callback_(ins ? self->in_.data() + size_t(at) * ins : nullptr, self->out_.data() + size_t(at) * outs,
                        self->block_, self->user_);
    for (size_t c = 0; c < outs; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(self->outputs_[c], frames));
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = self->out_[size_t(i) * outs + c];
    }
    return 0;
}

void JackStream::shutdown(void* arg)
{
    static_cast<JackStream*>(arg)->lost_.store(true, std::memory_order_release);
}

} // namespace tarvik
