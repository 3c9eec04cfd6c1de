/*
 * Presents the ports of the ALSA sequencer as MIDI endpoints, through one sequencer client and one
 * reader thread. Incoming events pass from `readerLoop` to `handleEvent`, which turns the system
 * client's announcements into notifications and hands other events to the read procedure stored
 * for the destination port. `send` and `emit` both end in `output`, which sends at once or
 * schedules on a queue. `lock_` guards the tables of ports, known endpoints and unique ids and is
 * held while a read procedure runs, but not while the notify callback runs. `openClient` sets up
 * what the reader needs before starting it, and `closeClient` joins it before freeing any of that.
 */
#include "platform/midi/PMIDIAlsa.h"

#include "platform/hosttime/PHostTime.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvik {

namespace {

// An endpoint is a direction tag above a 16-bit address, client in bits 8 to 15 and port in bits 0
// to 7. Client 128, port 3 is 0x28003 as a source and 0x18003 as a destination.
constexpr PMIDIEndpoint kDestinationTag = 0x10000;
constexpr PMIDIEndpoint kSourceTag = 0x20000;
// Size of both the decoder's buffer and `readBuffer_`; a longer SysEx event is cut to it.
constexpr size_t kReadBufferSize = 65536;

bool decodeEndpoint(PMIDIEndpoint e, int& client, int& port, bool& isSource)
{
    // Rejects bits above the two tags and numbers without a tag. Zero therefore never decodes,
    // which leaves it free to mean "no endpoint".
    if ((e & ~PMIDIEndpoint(0x3FFFF)) != 0 || (e & (kSourceTag | kDestinationTag)) == 0)
        return false;
    isSource = (e & kSourceTag) != 0;
    client = int((e >> 8) & 0xFF);
    port = int(e & 0xFF);
    return true;
}

// Message length by its first byte, for the channel and system messages an
// event can carry; 0 for what is not a message start.
size_t messageLength(uint8_t status)
{
    // A data byte: running status is not accepted, each message needs its own status byte.
    if (status < 0x80)
        return 0;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    if (status < 0xF0)
        return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    // Also reached by undefined bytes such as 0xF4, which `encode` turns down in its last switch.
    default:
        return 1;
    }
}

// One message's bytes into the event; false for what no event carries.
bool encode(const uint8_t* b, size_t count, snd_seq_event_t& ev)
{
    if (count == 0)
        return false;
    const uint8_t s = b[0];
    // The event only points at the caller's bytes, so they must stay valid until it has been sent;
    // `output` sends before it returns. The whole count is taken, without looking for a closing
    // 0xF7.
    if (s == 0xF0) {
        snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(count), const_cast<uint8_t*>(b));
        return true;
    }
    const size_t need = messageLength(s);
    // Bytes beyond the first message are ignored: 90 3C 40 90 3E 40 yields one note.
    if (need == 0 || count < need)
        return false;
    const uint8_t ch = s & 0x0F;
    const uint8_t d1 = need > 1 ? b[1] & 0x7F : 0;
    const uint8_t d2 = need > 2 ? b[2] & 0x7F : 0;
    switch (s & 0xF0) {
    case 0x80: snd_seq_ev_set_noteoff(&ev, ch, d1, d2); return true;
    case 0x90: snd_seq_ev_set_noteon(&ev, ch, d1, d2); return true;
    case 0xA0: snd_seq_ev_set_keypress(&ev, ch, d1, d2); return true;
    case 0xB0: snd_seq_ev_set_controller(&ev, ch, d1, d2); return true;
    case 0xC0: snd_seq_ev_set_pgmchange(&ev, ch, d1); return true;
    case 0xD0: snd_seq_ev_set_chanpress(&ev, ch, d1); return true;
    // ALSA centres the bend on zero: bytes 00 40 give (64 << 7) - 8192 = 0, bytes 00 00 give -8192
    // and 7F 7F give 8191.
    case 0xE0: snd_seq_ev_set_pitchbend(&ev, ch, ((d2 << 7) | d1) - 8192); return true;
    default: break;
    }
    // The channel macros above set the fixed-length flag themselves; the types assigned below need
    // it set here.
    ev.flags = (ev.flags & ~SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_FIXED;
    switch (s) {
    case 0xF1: ev.type = SND_SEQ_EVENT_QFRAME; ev.data.control.value = d1; return true;
    // Low seven bits come first: F2 10 02 is (2 << 7) | 16 = 272.
    case 0xF2: ev.type = SND_SEQ_EVENT_SONGPOS; ev.data.control.value = (d2 << 7) | d1; return true;
    case 0xF3: ev.type = SND_SEQ_EVENT_SONGSEL; ev.data.control.value = d1; return true;
    case 0xF6: ev.type = SND_SEQ_EVENT_TUNE_REQUEST; return true;
    case 0xF8: ev.type = SND_SEQ_EVENT_CLOCK; return true;
    case 0xFA: ev.type = SND_SEQ_EVENT_START; return true;
    case 0xFB: ev.type = SND_SEQ_EVENT_CONTINUE; return true;
    case 0xFC: ev.type = SND_SEQ_EVENT_STOP; return true;
    case 0xFE: ev.type = SND_SEQ_EVENT_SENSING; return true;
    case 0xFF: ev.type = SND_SEQ_EVENT_RESET; return true;
    default: return false;
    }
}

} // namespace

PMIDIAlsa::~PMIDIAlsa()
{
    // The reader uses this object, and destroying a `std::thread` that is still joinable would end
    // the program.
    closeClient();
}

// Finds out by really opening a sequencer client, which is closed again at once.
bool PMIDIAlsa::available()
{
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_close(seq);
    return true;
}

PMIDIEndpoint PMIDIAlsa::sourceOf(int client, int port)
{
    // The masks keep an oversized number from spilling into the tag bits.
    return kSourceTag | (PMIDIEndpoint(client & 0xFF) << 8) | PMIDIEndpoint(port & 0xFF);
}

PMIDIEndpoint PMIDIAlsa::destinationOf(int client, int port)
{
    return kDestinationTag | (PMIDIEndpoint(client & 0xFF) << 8) | PMIDIEndpoint(port & 0xFF);
}

bool PMIDIAlsa::openClient(const std::string& name, Notify notify)
{
    // Already open: the first name and notify callback stay in force.
    if (seq_)
        return true;
    snd_seq_t* seq = nullptr;
    // The reader depends on non-blocking mode: an empty input has to return an error for it to go
    // back to its poll. Sends likewise fail instead of waiting for room.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    seq_ = seq;
    snd_seq_set_client_name(seq_, name.c_str());
    clientId_ = snd_seq_client_id(seq_);
    // Serves two purposes: it receives the system's announcements and is the sender address for
    // `send`. Without it there are no notifications and `send` returns false.
    hiddenPort_ = createPort(name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT);
    if (hiddenPort_ >= 0)
        snd_seq_connect_from(seq_, hiddenPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    queue_ = snd_seq_alloc_named_queue(seq_, name.c_str());
    // The queue is optional; without one, `output` sends each message at once whatever its time.
    if (queue_ >= 0) {
        snd_seq_start_queue(seq_, queue_, nullptr);
        // The start request sits in the output buffer until drained. The clock is read right
        // after, as the zero point for converting host times to queue times.
        snd_seq_drain_output(seq_);
        queueStartNs_ = PHostTimeNanos();
    }
    snd_midi_event_new(kReadBufferSize, &decoder_);
    // Turns running status off, so that each decoded message begins with its status byte even when
    // it repeats the previous one.
    if (decoder_)
        snd_midi_event_no_status(decoder_, 1);
    readBuffer_.assign(kReadBufferSize, 0);
    notify_ = std::move(notify);
    // Remember the endpoints there are, so that their removal can still be told.
    for (bool src : {true, false})
        list(src);
    // The reader polls without a time-out, so this descriptor is what gets it out of the wait on
    // closing.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    running_.store(true, std::memory_order_release);
    reader_ = std::thread([this] { readerLoop(); });
    return true;
}

// Must not be called from a read procedure or the notify callback: both run on the reader thread,
// which would then join itself.
void PMIDIAlsa::closeClient()
{
    if (!seq_)
        return;
    // Cleared before the wake-up is written, so the woken reader finds it false and leaves.
    running_.store(false, std::memory_order_release);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    if (reader_.joinable())
        reader_.join();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
    if (decoder_)
        snd_midi_event_free(decoder_);
    decoder_ = nullptr;
    // Closing the sequencer client also removes its ports and queue, so they are not deleted one
    // by one.
    snd_seq_close(seq_);
    seq_ = nullptr;
    clientId_ = -1;
    hiddenPort_ = queue_ = -1;
    std::lock_guard<std::mutex> g(lock_);
    ports_.clear();
    known_.clear();
    uniqueIds_.clear();
    notify_ = nullptr;
}

int PMIDIAlsa::createPort(const std::string& name, unsigned caps)
{
    return snd_seq_create_simple_port(seq_, name.c_str(), caps,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

// False when the port no longer exists. `displayName` joins client and port names, "Synth:Out" for
// example, and is left empty if the client cannot be queried.
bool PMIDIAlsa::describe(int client, int port, PMIDIEndpointProperties& out, unsigned& caps)
{
    snd_seq_port_info_t* pinfo = nullptr;
    // Stack memory that lasts until the function returns; it needs no free, and names have to be
    // copied out of it.
    snd_seq_port_info_alloca(&pinfo);
    if (snd_seq_get_any_port_info(seq_, client, port, pinfo) < 0)
        return false;
    caps = snd_seq_port_info_get_capability(pinfo);
    out.name = snd_seq_port_info_get_name(pinfo);
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_client_info_alloca(&cinfo);
    if (snd_seq_get_any_client_info(seq_, client, cinfo) >= 0)
        out.displayName = std::string(snd_seq_client_info_get_name(cinfo)) + ":" + out.name;
    return true;
}

std::vector<PMIDIEndpoint> PMIDIAlsa::list(bool sources)
{
    std::vector<PMIDIEndpoint> out;
    if (!seq_)
        return out;
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_port_info_t* pinfo = nullptr;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    // The query looks for the next higher number, so -1 makes it begin at client 0; the port
    // search below starts the same way.
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(seq_, cinfo) >= 0) {
        const int client = snd_seq_client_info_get_client(cinfo);
        if (client == SND_SEQ_CLIENT_SYSTEM || client == clientId_)
            continue;
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(seq_, pinfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(pinfo);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                continue;
            // Both bits are required: access alone is not enough, other clients must also be
            // allowed to subscribe.
            const unsigned want = sources ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                          : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & want) != want)
                continue;
            const int port = snd_seq_port_info_get_port(pinfo);
            const PMIDIEndpoint e = sources ? sourceOf(client, port) : destinationOf(client, port);
            PMIDIEndpointProperties p;
            p.name = snd_seq_port_info_get_name(pinfo);
            p.displayName = std::string(snd_seq_client_info_get_name(cinfo)) + ":" + p.name;
            p.hasUniqueId = true;
            // For other clients' ports the id is the endpoint number itself, 0x28003 giving
            // 163843, so it follows the client and port numbers.
            p.uniqueId = int32_t(e);
            {
                std::lock_guard<std::mutex> g(lock_);
                // Listing also refreshes the remembered properties, which `properties` falls back
                // on and `announce` needs to report a removal.
                known_[e] = p;
            }
            out.push_back(e);
        }
    }
    return out;
}

std::vector<PMIDIEndpoint> PMIDIAlsa::sources()
{
    return list(true);
}

std::vector<PMIDIEndpoint> PMIDIAlsa::destinations()
{
    return list(false);
}

bool PMIDIAlsa::properties(PMIDIEndpoint endpoint, PMIDIEndpointProperties& out)
{
    int client = 0, port = 0;
    bool isSource = false;
    if (!seq_ || !decodeEndpoint(endpoint, client, port, isSource))
        return false;
    // One of our own ports: its id is whatever `setUniqueId` stored, and `hasUniqueId` stays false
    // until then.
    if (client == clientId_) {
        PMIDIEndpointProperties p;
        unsigned caps = 0;
        if (!describe(client, port, p, caps))
            return false;
        std::lock_guard<std::mutex> g(lock_);
        auto it = uniqueIds_.find(endpoint);
        p.hasUniqueId = it != uniqueIds_.end();
        p.uniqueId = p.hasUniqueId ? it->second : 0;
        out = p;
        return true;
    }
    PMIDIEndpointProperties p;
    unsigned caps = 0;
    if (describe(client, port, p, caps)) {
        p.hasUniqueId = true;
        p.uniqueId = int32_t(endpoint);
        std::lock_guard<std::mutex> g(lock_);
        known_[endpoint] = p;
        out = p;
        return true;
    }
    // The port is gone; its last known properties are still given out until `announce` has
    // reported the removal.
    std::lock_guard<std::mutex> g(lock_);
    auto it = known_.find(endpoint);
    if (it == known_.end())
        return false;
    out = it->second;
    return true;
}

PMIDIEndpoint PMIDIAlsa::createVirtualDestination(const std::string& name, PMIDIReadProc proc, void* ref)
{
    if (!seq_)
        return 0;
    const int port = createPort(name, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    if (port < 0)
        return 0;
    std::lock_guard<std::mutex> g(lock_);
    // Registered after the port exists; an event that arrives in between finds no entry and is
    // dropped.
    ports_[port] = Port{proc, ref, 0};
    return destinationOf(clientId_, port);
}

PMIDIEndpoint PMIDIAlsa::createVirtualSource(const std::string& name)
{
    if (!seq_)
        return 0;
    // Needs no entry in `ports_`, as nothing is received here; `emit` sends to whoever has
    // subscribed.
    const int port = createPort(name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
    return port < 0 ? 0 : sourceOf(clientId_, port);
}

bool PMIDIAlsa::setUniqueId(PMIDIEndpoint endpoint, int32_t id)
{
    std::lock_guard<std::mutex> g(lock_);
    // Setting an endpoint's own id again is allowed; an id held by another one is refused.
    for (const auto& [e, taken] : uniqueIds_)
        if (e != endpoint && taken == id)
            return false;
    // Ids of other clients' endpoints count as taken too: 163843 is refused while 0x28003 is
    // known.
    for (const auto& [e, p] : known_)
        if (p.uniqueId == id)
            return false;
    uniqueIds_[endpoint] = id;
    return true;
}

void PMIDIAlsa::setName(PMIDIEndpoint endpoint, const std::string& name)
{
    int client = 0, port = 0;
    bool isSource = false;
    if (!seq_ || !decodeEndpoint(endpoint, client, port, isSource) || client != clientId_)
        return;
    snd_seq_port_info_t* pinfo = nullptr;
    snd_seq_port_info_alloca(&pinfo);
    // The existing settings are read first so that writing them back changes the name alone.
    if (snd_seq_get_port_info(seq_, port, pinfo) < 0)
        return;
    snd_seq_port_info_set_name(pinfo, name.c_str());
    snd_seq_set_port_info(seq_, port, pinfo);
}

void PMIDIAlsa::disposeEndpoint(PMIDIEndpoint endpoint)
{
    int client = 0, port = 0;
    bool isSource = false;
    if (!seq_ || !decodeEndpoint(endpoint, client, port, isSource) || client != clientId_)
        return;
    {
        // The lock waits for a read procedure in progress, and with the entry gone none starts on
        // this port afterwards. A read procedure must not call this itself, since it runs with the
        // lock held.
        std::lock_guard<std::mutex> g(lock_);
        ports_.erase(port);
        uniqueIds_.erase(endpoint);
    }
    snd_seq_delete_simple_port(seq_, port);
}

PMIDIConnection PMIDIAlsa::connectSource(PMIDIEndpoint source, const std::string& portName, PMIDIReadProc proc,
                                         void* ref)
{
    int client = 0, port = 0;
    bool isSource = false;
    if (!seq_ || !proc || !decodeEndpoint(source, client, port, isSource) || !isSource)
        return 0;
    // Each connection gets its own port, because the destination port is how `handleEvent` finds
    // the read procedure. It is not exported, so others do not see it listed.
    const int own = createPort(portName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT);
    if (own < 0)
        return 0;
    {
        // Entered before subscribing, so that the first event already finds its procedure; a
        // failed subscription takes the entry and the port back out.
        std::lock_guard<std::mutex> g(lock_);
        ports_[own] = Port{proc, ref, source};
    }
    if (snd_seq_connect_from(seq_, own, client, port) < 0) {
        {
            std::lock_guard<std::mutex> g(lock_);
            ports_.erase(own);
        }
        snd_seq_delete_simple_port(seq_, own);
        return 0;
    }
    // Shifted by one because port 0 is valid while 0 means failure; `disconnect` subtracts it
    // again.
    return PMIDIConnection(own) + 1;
}

void PMIDIAlsa::disconnect(PMIDIConnection connection)
{
    if (!seq_ || connection == 0)
        return;
    const int own = int(connection - 1);
    PMIDIEndpoint source = 0;
    {
        // Waits for a read procedure that runs on this port.
        std::lock_guard<std::mutex> g(lock_);
        auto it = ports_.find(own);
        if (it == ports_.end())
            return;
        source = it->second.connectedTo;
        ports_.erase(it);
    }
    int client = 0, port = 0;
    bool isSource = false;
    if (decodeEndpoint(source, client, port, isSource))
        snd_seq_disconnect_from(seq_, own, client, port);
    snd_seq_delete_simple_port(seq_, own);
}

bool PMIDIAlsa::output(int fromPort, int toClient, int toPort, const uint8_t* bytes, size_t count,
                       uint64_t timeNs)
{
    // A negative port is how a hidden port that could not be created shows up here.
    if (!seq_ || fromPort < 0)
        return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    if (!encode(bytes, count, ev))
        return false;
    snd_seq_ev_set_source(&ev, fromPort);
    // A negative client means all subscribers of the sending port; otherwise the event goes
    // straight to one address, with no subscription needed.
    if (toClient < 0)
        snd_seq_ev_set_subs(&ev);
    else
        snd_seq_ev_set_dest(&ev, toClient, toPort);
    // A variable-length event goes through the sequencer's one scratch
    // buffer: one at a time, and a second sender never waits.
    const bool variable = snd_seq_ev_is_variable(&ev);
    if (variable && sysexBusy_.test_and_set(std::memory_order_acquire))
        return false;
    const uint64_t now = PHostTimeNanos();
    // Times not in the future go out directly, and the last test keeps the subtraction from
    // wrapping. With the queue started at 5,000,000,000 ns, a time of 7,250,000,000 becomes 2 s
    // and 250,000,000 ns, absolute on the queue.
    if (queue_ >= 0 && timeNs > now && timeNs >= queueStartNs_) {
        const uint64_t at = timeNs - queueStartNs_;
        snd_seq_real_time_t rt{unsigned(at / 1000000000ULL), unsigned(at % 1000000000ULL)};
        snd_seq_ev_schedule_real(&ev, queue_, 0, &rt);
    } else {
        snd_seq_ev_set_direct(&ev);
    }
    const bool ok = snd_seq_event_output_direct(seq_, &ev) >= 0;
    // Released after a failed send as well; a return added between taking and clearing the flag
    // would block SysEx from then on.
    if (variable)
        sysexBusy_.clear(std::memory_order_release);
    return ok;
}

bool PMIDIAlsa::send(PMIDIEndpoint destination, const uint8_t* bytes, size_t count, uint64_t timeNs)
{
    int client = 0, port = 0;
    bool isSource = false;
    if (!decodeEndpoint(destination, client, port, isSource) || isSource)
        return false;
    return output(hiddenPort_, client, port, bytes, count, timeNs);
}

bool PMIDIAlsa::emit(PMIDIEndpoint virtualSource, const uint8_t* bytes, size_t count, uint64_t timeNs)
{
    int client = 0, port = 0;
    bool isSource = false;
    // Only our own sources can emit; the destination port passed below is unused, since the event
    // goes to subscribers.
    if (!decodeEndpoint(virtualSource, client, port, isSource) || !isSource || client != clientId_)
        return false;
    return output(port, -1, 0, bytes, count, timeNs);
}

void PMIDIAlsa::readerLoop()
{
    const int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
    // One slot more than the sequencer asks for: its descriptors come first, the wake-up
    // descriptor last.
    std::vector<pollfd> fds(size_t(n > 0 ? n : 0) + 1);
    if (n > 0)
        snd_seq_poll_descriptors(seq_, fds.data(), unsigned(n), POLLIN);
    fds.back() = pollfd{wakeFd_, POLLIN, 0};
    while (running_.load(std::memory_order_acquire)) {
        // An interrupted poll carries on: the reads below do not block, so they find nothing and
        // the loop polls again.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (!running_.load(std::memory_order_acquire))
            break;
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            const int r = snd_seq_event_input(seq_, &ev);
            // -ENOSPC reports that input overflowed and events were lost; reading goes on, since
            // later ones may be waiting. Other errors, including "nothing left", end this round.
            if (r < 0 && r != -ENOSPC)
                break;
            if (ev)
                handleEvent(ev);
        }
    }
}

void PMIDIAlsa::announce(PMIDINotification::Kind kind, int client, int port)
{
    if (client == SND_SEQ_CLIENT_SYSTEM)
        return;
    if (client == clientId_) {
        // Our own ports: only a rename is news (setName of a virtual port).
        if (kind == PMIDINotification::Renamed && notify_) {
            // The port's direction is not looked up, so the rename is told for both of its
            // possible endpoint numbers.
            notify_(PMIDINotification{kind, sourceOf(client, port), true});
            notify_(PMIDINotification{kind, destinationOf(client, port), false});
        }
        return;
    }
    PMIDIEndpointProperties p;
    unsigned caps = 0;
    std::vector<PMIDIEndpoint> touched;
    if (kind == PMIDINotification::Removed) {
        // A removed port can no longer be queried, so `known_` decides which of its endpoints to
        // report.
        std::lock_guard<std::mutex> g(lock_);
        for (PMIDIEndpoint e : {sourceOf(client, port), destinationOf(client, port)})
            if (known_.count(e))
                touched.push_back(e);
    } else if (describe(client, port, p, caps) && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT)) {
        const unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        const unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        std::lock_guard<std::mutex> g(lock_);
        // One port may be source and destination at once and then yields two notifications.
        for (PMIDIEndpoint e : {sourceOf(client, port), destinationOf(client, port)}) {
            const bool wanted = (e & kSourceTag) ? (caps & readable) == readable : (caps & writable) == writable;
            if (!wanted)
                continue;
            auto it = known_.find(e);
            // A port change need not concern the name, so it counts as a rename only if the
            // remembered name differs.
            if (kind == PMIDINotification::Renamed && (it == known_.end() || it->second.name == p.name))
                continue;
            // An endpoint that is already known is not announced a second time.
            if (kind == PMIDINotification::Added && it != known_.end())
                continue;
            p.hasUniqueId = true;
            p.uniqueId = int32_t(e);
            known_[e] = p;
            touched.push_back(e);
        }
    }
    // Runs without the lock, so that the callback can call methods that take it, such as
    // `properties`.
    for (PMIDIEndpoint e : touched) {
        if (notify_)
            notify_(PMIDINotification{kind, e, (e & kSourceTag) != 0});
        // Forgotten only after the callback, which can thus still ask for the name of the endpoint
        // that went away.
        if (kind == PMIDINotification::Removed) {
            std::lock_guard<std::mutex> g(lock_);
            known_.erase(e);
        }
    }
}

void PMIDIAlsa::handleEvent(void* event)
{
    auto* ev = static_cast<snd_seq_event_t*>(event);
    if (ev->source.client == SND_SEQ_CLIENT_SYSTEM) {
        switch (ev->type) {
        case SND_SEQ_EVENT_PORT_START:
            announce(PMIDINotification::Added, ev->data.addr.client, ev->data.addr.port);
            break;
        case SND_SEQ_EVENT_PORT_EXIT:
            announce(PMIDINotification::Removed, ev->data.addr.client, ev->data.addr.port);
            break;
        case SND_SEQ_EVENT_PORT_CHANGE:
            announce(PMIDINotification::Renamed, ev->data.addr.client, ev->data.addr.port);
            break;
        default:
            break;
        }
        return;
    }
    size_t length = 0;
    if (ev->type == SND_SEQ_EVENT_SYSEX) {
        // SysEx bytes are copied as they are; anything past 65536 is cut off.
        length = ev->data.ext.len < readBuffer_.size() ? ev->data.ext.len : readBuffer_.size();
        std::memcpy(readBuffer_.data(), ev->data.ext.ptr, length);
    } else if (decoder_) {
        // Events with no MIDI form give zero or an error, and both end as length 0, which is
        // dropped.
        const long r = snd_midi_event_decode(decoder_, readBuffer_.data(), long(readBuffer_.size()), ev);
        length = r > 0 ? size_t(r) : 0;
    }
    if (length == 0)
        return;
    // Stamped with the time of reading, not the event's own. The data lies in the shared buffer
    // and is overwritten by the next event, so a procedure must copy what it keeps.
    const PMIDIPacket packet{PHostTimeNanos(), readBuffer_.data(), length};
    // Held during the call so that `disconnect` and `disposeEndpoint` can wait for it. The
    // procedure may use `send` and `emit`, which do not take this lock, but not the methods that
    // do.
    std::lock_guard<std::mutex> g(lock_);
    auto it = ports_.find(ev->dest.port);
    if (it != ports_.end() && it->second.proc)
        it->second.proc(&packet, 1, it->second.ref);
}

} // namespace tarvik
