#include "devices/audio/JackStream.h"

#include "util/Log.h"
#include "util/threads/CallThread.h"
#include "util/threads/Semaphore.h"

#include <jack/jack.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarvik {

namespace {

// (our port's short name, the peer's full name), per client name. GUI thread.
using JackConnections = std::vector<std::pair<std::string, std::string>>;

std::map<std::string, JackConnections>& rememberedJackConnections()
{
    static std::map<std::string, JackConnections> remembered;
    return remembered;
}

JackConnections connectionsOf(jack_client_t* client, const std::vector<jack_port_t*>& inputs,
                              const std::vector<jack_port_t*>& outputs)
{
    JackConnections now;
    for (const auto* ports : {&inputs, &outputs}) {
        for (jack_port_t* port : *ports) {
            const char** peers = jack_port_get_all_connections(client, port);
            if (!peers)
                continue;
            for (const char** peer = peers; *peer; ++peer)
                now.emplace_back(jack_port_short_name(port), *peer);
            jack_free(peers);
        }
    }
    return now;
}

// The connections of a client, and those still waiting for their peer.
void remember(const std::string& name, JackConnections connections, const JackConnections& waiting)
{
    for (const auto& connection : waiting)
        if (std::find(connections.begin(), connections.end(), connection) == connections.end())
            connections.push_back(connection);
    rememberedJackConnections()[name] = std::move(connections);
}

// Connects one remembered connection of the client ours; false when the
// peer's port is not there (yet).
bool connectOne(jack_client_t* client, const std::string& ours, const std::pair<std::string, std::string>& connection)
{
    const auto& [mine, peer] = connection;
    const std::string full = ours + ":" + mine;
    jack_port_t* port = jack_port_by_name(client, full.c_str());
    // A port of ours that is gone has nothing to wait for.
    if (!port || !jack_port_is_mine(client, port))
        return true;
    if (!jack_port_by_name(client, peer.c_str()))
        return false;
    if (jack_port_flags(port) & JackPortIsInput)
        jack_connect(client, peer.c_str(), full.c_str());
    else
        jack_connect(client, full.c_str(), peer.c_str());
    return true;
}

// Makes the connections; answers those whose peer is not there.
JackConnections connectAll(jack_client_t* client, const std::string& ours, const JackConnections& connections)
{
    JackConnections waiting;
    for (const auto& connection : connections)
        if (!connectOne(client, ours, connection))
            waiting.push_back(connection);
    return waiting;
}

// As the audio library does: port N to the Nth physical port.
void connectPhysical(jack_client_t* client, const std::vector<jack_port_t*>& inputs,
                     const std::vector<jack_port_t*>& outputs)
{
    auto connect = [client](const std::vector<jack_port_t*>& ours, unsigned long physicalFlags, bool ourIsSource) {
        const char** physical = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, physicalFlags);
        if (!physical)
            return;
        for (size_t i = 0; i < ours.size() && physical[i]; ++i) {
            const char* mine = jack_port_name(ours[i]);
            if (ourIsSource)
                jack_connect(client, mine, physical[i]);
            else
                jack_connect(client, physical[i], mine);
        }
        jack_free(physical);
    };
    connect(outputs, JackPortIsPhysical | JackPortIsInput, true);
    connect(inputs, JackPortIsPhysical | JackPortIsOutput, false);
}

// An open the opening thread may give up on: as JackCloseJob, the helper
// closes a client that came too late (Abandoned).
struct JackOpenJob {
    enum State : int { Running, Finished, Abandoned };
    std::atomic<int> state{Running};
    std::atomic<jack_client_t*> client{nullptr};
};

// What the helper thread of a close shares with the closing thread. The
// one that moves state from Running decides: the helper (Finished) or the
// closing thread giving up (Abandoned, handing over orphan first).
struct JackCloseJob {
    enum State : int { Running, Finished, Abandoned };
    Semaphore done{"JackStream close", 0, 1};
    std::atomic<int> state{Running};
    std::atomic<bool> read{false};
    JackConnections connections;  // the helper's until read is set
    JackStream* orphan = nullptr;  // the closing thread's until Abandoned
};

// The server-rate probes' own helper thread.
CallThread& probeCalls()
{
    static CallThread calls("JackStream probes");
    return calls;
}

// The streams with a client, for closeEnded().
std::mutex& openStreamsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<JackStream*>& openStreams()
{
    static std::vector<JackStream*> streams;
    return streams;
}

void forgetOpenStream(JackStream* stream)
{
    std::lock_guard<std::mutex> hold(openStreamsLock());
    std::erase(openStreams(), stream);
}

} // namespace

template <class F>
bool JackStream::callInOrder(F call)
{
    auto returnsTrue = [call = std::move(call)]() mutable {
        call();
        return true;
    };
    const bool returned = calls_->within<bool>(kCallTimeoutMs, std::move(returnsTrue)).has_value();
    if (!returned)
        lost_.store(true, std::memory_order_release);
    return returned;
}

JackStream::~JackStream()
{
    closeClient(Late::Wait);
}

void JackStream::closeEnded()
{
    std::vector<JackStream*> ended;
    {
        std::lock_guard<std::mutex> hold(openStreamsLock());
        for (JackStream* stream : openStreams())
            if (stream->ended())
                ended.push_back(stream);
    }
    for (JackStream* stream : ended)
        stream->closeClient(Late::Keep);
}

bool JackStream::blockFits(uint32_t blockFrames, std::string& error) const
{
    const uint32_t period = jack_get_buffer_size(client_);
    if (period == 0 || period > kMaxFrames) {
        error = "the JACK server's period of " + std::to_string(period) + " frames is outside 1 to "
              + std::to_string(kMaxFrames);
        return false;
    }
    if (blockFrames == 0 || blockFrames > kMaxFrames) {
        error = "the patch's blocks of " + std::to_string(blockFrames) + " frames are outside 1 to "
              + std::to_string(kMaxFrames);
        return false;
    }
    return true;
}

bool JackStream::open(const std::string& clientName, uint32_t ins, uint32_t outs, uint32_t blockFrames,
                      Callback callback, void* user, std::string& error)
{
    closeClient(Late::Wait);
    if (kept_) {
        error = "the JACK client was abandoned";
        return false;
    }
    lost_.store(false, std::memory_order_release);
    ended_.store(false, std::memory_order_release);
    closeEnded();
    // Both helper threads exist before any client does.
    probeCalls();
    if (!calls_)
        calls_ = std::make_shared<CallThread>("JackStream calls");
    auto opening = std::make_shared<JackOpenJob>();
    const bool answered = callInOrder([opening, clientName] {
        jack_status_t status{};
        jack_client_t* client =
            jack_client_open(clientName.c_str(), jack_options_t(JackNoStartServer | JackUseExactName), &status);
        // Refused with the server there: another program (a second Nodlet,
        // say) holds the name (the server reports that as its own error).
        // The name it gives instead keeps its ports for the client's life too.
        if (!client && !(status & JackServerFailed))
            client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        opening->client.store(client, std::memory_order_release);
        int running = JackOpenJob::Running;
        if (!opening->state.compare_exchange_strong(running, JackOpenJob::Finished, std::memory_order_acq_rel)
            && client)
            jack_client_close(client);
    });
    int running = JackOpenJob::Running;
    if (!answered
        && opening->state.compare_exchange_strong(running, JackOpenJob::Abandoned, std::memory_order_acq_rel)) {
        error = "the JACK server does not answer";
        return false;
    }
    client_ = opening->client.load(std::memory_order_acquire);
    if (!client_) {
        error = "no JACK server runs";
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(openStreamsLock());
        openStreams().push_back(this);
    }
    name_ = jack_get_client_name(client_);
    if (name_ != clientName)
        Log::info("the JACK client name %s is taken; playing as %s", clientName.c_str(), name_.c_str());
    if (!blockFits(blockFrames, error)) {
        closeClient(Late::Wait);
        return false;
    }
    callback_ = callback;
    user_ = user;
    block_.store(blockFrames, std::memory_order_relaxed);
    in_.assign(size_t(kQueueFrames) * ins, 0.0f);
    out_.assign(size_t(kQueueFrames) * outs, 0.0f);
    auto ports = std::make_shared<std::vector<jack_port_t*>>();
    const bool registered = callInOrder([ports, client = client_, ins, outs] {
        for (uint32_t i = 0; i < ins + outs; ++i) {
            const bool input = i < ins;
            const std::string name = (input ? "in_" : "out_") + std::to_string(input ? i : i - ins);
            ports->push_back(jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                input ? JackPortIsInput : JackPortIsOutput, 0));
        }
    });
    if (!registered)
        error = "the JACK server does not answer";
    else if (std::find(ports->begin(), ports->end(), nullptr) != ports->end())
        error = "the JACK ports could not be registered";
    else {
        inputs_.assign(ports->begin(), ports->begin() + ins);
        outputs_.assign(ports->begin() + ins, ports->end());
    }
    if (!error.empty()) {
        closeClient(Late::Wait);
        return false;
    }
    jack_set_process_callback(client_, &JackStream::process, this);
    noticeClient_ = client_;
    notedConnections_.store(0, std::memory_order_relaxed);
    jack_set_port_connect_callback(client_, &JackStream::portConnected, this);
    jack_set_port_registration_callback(client_, &JackStream::portRegistered, this);
    jack_on_shutdown(client_, &JackStream::shutdown, this);
    callbacksSet_ = true;
    return true;
}

bool JackStream::start(uint32_t blockFrames, std::string& error)
{
    if (!client_ || lost()) {
        error = "the JACK client could not be started";
        return false;
    }
    if (!blockFits(blockFrames, error))
        return false;
    block_.store(blockFrames, std::memory_order_relaxed);
    // Silence ahead of the first block so that a period that is not whole
    // blocks never finds the output queue short.
    const uint32_t period = jack_get_buffer_size(client_);
    uint32_t a = period, b = blockFrames;
    while (b != 0)
        a = std::exchange(b, a % b);
    inHeld_ = 0;
    outHeld_ = blockFrames - a;
    std::fill(out_.begin(), out_.begin() + ptrdiff_t(size_t(outHeld_) * outputs_.size()), 0.0f);
    if (!active_) {
        // Remembered connections are made again, else the physical ports.
        struct Started {
            bool active = false;
            JackConnections waiting;
        };
        auto started = std::make_shared<Started>();
        const auto found = rememberedJackConnections().find(name_);
        const bool remembered = found != rememberedJackConnections().end();
        auto start = [started, client = client_, name = name_, remembered,
                      connections = remembered ? found->second : JackConnections{}, inputs = inputs_,
                      outputs = outputs_] {
            started->active = jack_activate(client) == 0;
            if (started->active && remembered)
                started->waiting = connectAll(client, name, connections);
            else if (started->active)
                connectPhysical(client, inputs, outputs);
        };
        if (!callInOrder(std::move(start)) || !started->active) {
            error = "the JACK client could not be started";
            return false;
        }
        active_ = true;
        waiting_ = std::move(started->waiting);
        changed_.store(true, std::memory_order_release);
    }
    running_.store(true);
    return true;
}

void JackStream::connectAppeared()
{
    if (!client_ || !active_ || lost() || waiting_.empty() || !registered_.exchange(false, std::memory_order_acq_rel))
        return;
    auto waiting = std::make_shared<JackConnections>();
    if (callInOrder([waiting, client = client_, name = name_, connections = waiting_] {
            *waiting = connectAll(client, name, connections);
        }))
        waiting_ = std::move(*waiting);
}

void JackStream::rememberConnections()
{
    if (!client_ || !active_ || lost() || !changed_.exchange(false, std::memory_order_acq_rel))
        return;
    JackConnections now = connectionsOf(client_, inputs_, outputs_);
    // A connection shows in the graph from the server's next cycle on: a
    // read short of (or beyond) the notices is read again next round.
    if (now.size() != size_t(std::max(0, notedConnections_.load(std::memory_order_acquire))))
        changed_.store(true, std::memory_order_release);
    remember(name_, std::move(now), waiting_);
}

void JackStream::stop()
{
    running_.store(false);
    // A server that is gone calls nothing any more.
    for (uint32_t waited = 0; inside_.load() && !lost() && waited < kStopWaitMs; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool JackStream::close(std::unique_ptr<JackStream> stream)
{
    if (!stream)
        return true;
    // Handed over, the stream is not read any more.
    if (stream->closeClient(Late::HandOver) && !stream->kept_)
        return true;
    // The helper thread frees it once the library returns: never, when the
    // server never answers, and that leak is meant (a late callback of the
    // client may still come). One abandoned in place before is leaked.
    stream.release();
    return false;
}

bool JackStream::closeClient(Late late)
{
    if (!client_)
        return true;
    forgetOpenStream(this);
    const bool handOver = late == Late::HandOver;
    stop();
    // The connections are read as rememberConnections() does; deactivating
    // returns at once when the server is gone (with an error we have no use
    // for), closing does not always.
    const bool live = active_ && !lost();
    auto job = std::make_shared<JackCloseJob>();
    // After the stream's other library calls, which may still wait.
    calls_->post([job, client = client_, inputs = inputs_, outputs = outputs_, live] {
        if (live) {
            job->connections = connectionsOf(client, inputs, outputs);
            job->read.store(true, std::memory_order_release);
            jack_deactivate(client);
        }
        jack_client_close(client);
        int running = JackCloseJob::Running;
        if (!job->state.compare_exchange_strong(running, JackCloseJob::Finished, std::memory_order_acq_rel))
            delete job->orphan;
        job->done.release();
    });
    const std::string name = name_;
    const JackConnections waiting = std::move(waiting_);
    waiting_.clear();
    const bool mayAbandon = late != Late::Wait || !callbacksSet_;
    const bool returned = mayAbandon ? job->done.timedAcquire(kCloseTimeoutMs) : job->done.acquire();
    client_ = nullptr;
    active_ = false;
    callbacksSet_ = false;
    if (!returned) {
        lost_.store(true, std::memory_order_release);
        if (handOver)
            job->orphan = this;
        int running = JackCloseJob::Running;
        if (job->state.compare_exchange_strong(running, JackCloseJob::Abandoned, std::memory_order_acq_rel)) {
            // Handed over, this may be gone from here on. A late callback
            // may still read the ports: they stay unless none was set.
            if (!handOver) {
                kept_ = late == Late::Keep;
                if (!kept_) {
                    inputs_.clear();
                    outputs_.clear();
                }
            }
            if (job->read.load(std::memory_order_acquire))
                remember(name, job->connections, waiting);
            return false;
        }
    }
    if (job->read.load(std::memory_order_acquire))
        remember(name, std::move(job->connections), waiting);
    inputs_.clear();
    outputs_.clear();
    return true;
}

uint32_t JackStream::sampleRate() const
{
    return client_ ? uint32_t(jack_get_sample_rate(client_)) : 0;
}

template <class T, class F>
std::optional<T> JackStream::probe(const std::string& clientName, F ask)
{
    // A server that is going away may hold the open or the close: the probe
    // is then left to its helper thread (it has no callbacks to keep), and
    // later ones queue behind it.
    closeEnded();
    auto call = [name = clientName + "-probe", ask = std::move(ask)]() -> std::optional<T> {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client)
            return std::nullopt;
        const T answer = ask(client);
        jack_client_close(client);
        return answer;
    };
    return probeCalls().within<std::optional<T>>(kCloseTimeoutMs, std::move(call)).value_or(std::nullopt);
}

uint32_t JackStream::serverRate(const std::string& clientName)
{
    const auto rate = [](jack_client_t* client) { return uint32_t(jack_get_sample_rate(client)); };
    return probe<uint32_t>(clientName, rate).value_or(0);
}

bool JackStream::hasClient(const std::string& clientName, const std::string& other)
{
    const auto present = [other](jack_client_t* client) {
        char* uuid = jack_get_uuid_for_client_name(client, other.c_str());
        if (uuid)
            jack_free(uuid);
        return uuid != nullptr;
    };
    return probe<bool>(clientName, present).value_or(false);
}

int JackStream::deferCancellation()
{
    // The JACK library ends a client's threads by cancelling them, and lets
    // them be cancelled anywhere: a block cut off half-way leaves what it
    // holds held, and one cut off in a frame that lets no exception through
    // ends the program. Deferred while ours runs, a cancel waits until we
    // return. Only sets a flag of the thread.
    int type = PTHREAD_CANCEL_DEFERRED;
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
    return type;
}

void JackStream::restoreCancellation(int type)
{
    // A cancel that came meanwhile acts here, where nothing of ours is
    // left to undo: never from a destructor, which lets nothing through.
    if (type != PTHREAD_CANCEL_DEFERRED)
        pthread_setcanceltype(type, nullptr);
}

int JackStream::process(uint32_t frames, void* arg)
{
    const int cancellation = deferCancellation();
    auto* self = static_cast<JackStream*>(arg);
    // Raised before running_ is read, and stop() lowers running_ before it
    // reads inside_: either this call sees the stop or stop waits for it.
    self->inside_.store(true);
    const uint32_t block = self->block_.load(std::memory_order_relaxed);
    if (self->running_.load() && frames <= kMaxFrames && block != 0) {
        self->runBlocks(frames, block);
    } else {
        for (jack_port_t* port : self->outputs_)
            std::memset(jack_port_get_buffer(port, frames), 0, sizeof(float) * frames);
    }
    self->inside_.store(false);
    restoreCancellation(cancellation);
    return 0;
}

void JackStream::runBlocks(uint32_t frames, uint32_t block)
{
    const size_t ins = inputs_.size();
    const size_t outs = outputs_.size();
    // Only when the output queue refused blocks (it cannot, as sized).
    if (inHeld_ + frames > kQueueFrames)
        inHeld_ = 0;
    for (size_t c = 0; c < ins; ++c) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(inputs_[c], frames));
        for (uint32_t i = 0; i < frames; ++i)
            in_[(size_t(inHeld_) + i) * ins + c] = in[i];
    }
    inHeld_ += frames;
    uint32_t used = 0;
    while (inHeld_ - used >= block && outHeld_ + block <= kQueueFrames) {
        callback_(ins ? in_.data() + size_t(used) * ins : nullptr, out_.data() + size_t(outHeld_) * outs, block,
                  user_);
        used += block;
        outHeld_ += block;
    }
    inHeld_ -= used;
    if (ins && used)
        std::memmove(in_.data(), in_.data() + size_t(used) * ins, sizeof(float) * size_t(inHeld_) * ins);
    // A queue found short (the period grew while running) plays silence for
    // the rest.
    const uint32_t given = std::min(frames, outHeld_);
    for (size_t c = 0; c < outs; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(outputs_[c], frames));
        for (uint32_t i = 0; i < given; ++i)
            out[i] = out_[size_t(i) * outs + c];
        std::memset(out + given, 0, sizeof(float) * (frames - given));
    }
    outHeld_ -= given;
    if (outs && given)
        std::memmove(out_.data(), out_.data() + size_t(given) * outs, sizeof(float) * size_t(outHeld_) * outs);
}

void JackStream::portConnected(uint32_t a, uint32_t b, int connect, void* arg)
{
    const int cancellation = deferCancellation();
    // Looking ports up is the client's own (no question to the server).
    auto* self = static_cast<JackStream*>(arg);
    for (const uint32_t id : {a, b}) {
        jack_port_t* port = jack_port_by_id(self->noticeClient_, id);
        if (port && jack_port_is_mine(self->noticeClient_, port))
            self->notedConnections_.fetch_add(connect ? 1 : -1, std::memory_order_acq_rel);
    }
    self->changed_.store(true, std::memory_order_release);
    restoreCancellation(cancellation);
}

void JackStream::portRegistered(uint32_t, int registered, void* arg)
{
    const int cancellation = deferCancellation();
    // The notice's thread must not ask the server: the GUI thread connects.
    if (registered)
        static_cast<JackStream*>(arg)->registered_.store(true, std::memory_order_release);
    restoreCancellation(cancellation);
}

void JackStream::shutdown(void* arg)
{
    auto* self = static_cast<JackStream*>(arg);
    self->ended_.store(true, std::memory_order_release);
    self->lost_.store(true, std::memory_order_release);
}

} // namespace tarvik
