/*
 * Keeps endpoints, connections and queued notifications in tables behind one lock, and takes ids
 * from counters that only go up. addOwn, addOthers, remove and rename change the tables and then
 * call queue(); pump() later hands the queued notes to the client's procedure. remove() works in
 * two stages: the endpoint is hidden from the lists at once, and erased after its notification has
 * run. deliver() calls read procedures directly, while send() and emit() only record into sent_
 * for sentTo() to read back.
 */
#include "platform/midi/PMIDIInProcess.h"

#include <algorithm>

namespace tarvik {

bool PMIDIInProcess::openClient(const std::string&, Notify notify)
{
    std::lock_guard<std::mutex> g(lock_);
    // A refused open leaves open_ and notify_ as they were.
    if (failOpen)
        return false;
    open_ = true;
    notify_ = std::move(notify);
    return true;
}

void PMIDIInProcess::closeClient()
{
    std::lock_guard<std::mutex> g(lock_);
    open_ = false;
    notify_ = nullptr;
    pending_.clear();
    // Only our own endpoints go. Those of others stay in the table under their ids, and sent_ is
    // kept too, so recorded bytes can still be read after closing.
    for (auto it = endpoints_.begin(); it != endpoints_.end();)
        it = it->second.ours ? endpoints_.erase(it) : std::next(it);
    connections_.clear();
}

bool PMIDIInProcess::isOpen() const
{
    std::lock_guard<std::mutex> g(lock_);
    return open_;
}

std::vector<PMIDIEndpoint> PMIDIInProcess::sources()
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<PMIDIEndpoint> out;
    for (const auto& [id, e] : endpoints_)
        if (e.isSource && !e.ours && std::find(removed_.begin(), removed_.end(), id) == removed_.end())
            out.push_back(e.broken ? 0 : id);
    return out;
}

std::vector<PMIDIEndpoint> PMIDIInProcess::destinations()
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<PMIDIEndpoint> out;
    // Ids come out in ascending order, the order of the map. An endpoint waiting for its removal
    // to be pumped is skipped, while a broken one keeps its place but shows as 0: with
    // destinations 1, 2 (broken) and 3 the result is 1, 0, 3.
    for (const auto& [id, e] : endpoints_)
        if (!e.isSource && !e.ours && std::find(removed_.begin(), removed_.end(), id) == removed_.end())
            out.push_back(e.broken ? 0 : id);
    return out;
}

bool PMIDIInProcess::properties(PMIDIEndpoint endpoint, PMIDIEndpointProperties& out)
{
    std::lock_guard<std::mutex> g(lock_);
    // Does not look at removed_, so the handler of a Removed notification can still read the name
    // of the endpoint that went.
    auto it = endpoints_.find(endpoint);
    if (it == endpoints_.end())
        return false;
    out = it->second.props;
    return true;
}

PMIDIEndpoint PMIDIInProcess::addOwn(bool isSource, const std::string& name, PMIDIReadProc proc, void* ref)
{
    PMIDIEndpoint id = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!open_ || failVirtualPorts)
            return 0;
        id = next_++;
        Endpoint& e = endpoints_[id];
        e.isSource = isSource;
        e.ours = true;
        e.props.name = name;
        e.proc = proc;
        e.ref = ref;
    }
    // Must come after the block above has released lock_: queue() locks the same mutex, which is
    // not recursive, and would deadlock inside it.
    queue(PMIDINotification::Added, id, isSource);
    return id;
}

PMIDIEndpoint PMIDIInProcess::createVirtualDestination(const std::string& name, PMIDIReadProc proc, void* ref)
{
    return addOwn(false, name, proc, ref);
}

PMIDIEndpoint PMIDIInProcess::createVirtualSource(const std::string& name)
{
    return addOwn(true, name, nullptr, nullptr);
}

bool PMIDIInProcess::setUniqueId(PMIDIEndpoint endpoint, int32_t id)
{
    std::lock_guard<std::mutex> g(lock_);
    if (refuseUniqueIds)
        return false;
    auto it = endpoints_.find(endpoint);
    if (it == endpoints_.end())
        return false;
    // Setting an endpoint's own id again succeeds, since it is left out of the comparison.
    // Endpoints made by addOthers count from 1000, so after one addSource() a request for 1000 on
    // another endpoint is refused. An endpoint waiting for removal still holds its id.
    for (const auto& [other, e] : endpoints_)
        if (other != endpoint && e.props.hasUniqueId && e.props.uniqueId == id)
            return false;
    it->second.props.hasUniqueId = true;
    it->second.props.uniqueId = id;
    return true;
}

void PMIDIInProcess::setName(PMIDIEndpoint endpoint, const std::string& name)
{
    // Goes the same way as a rename by another program, so the client also gets a Renamed
    // notification for its own port.
    rename(endpoint, name);
}

void PMIDIInProcess::disposeEndpoint(PMIDIEndpoint endpoint)
{
    std::lock_guard<std::mutex> g(lock_);
    // Erased at once and without a notification, unlike remove(). An unknown endpoint is ignored.
    endpoints_.erase(endpoint);
}

PMIDIConnection PMIDIInProcess::connectSource(PMIDIEndpoint source, const std::string&, PMIDIReadProc proc,
                                              void* ref)
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = endpoints_.find(source);
    if (!open_ || it == endpoints_.end() || !it->second.isSource || !proc)
        return 0;
    // Counting starts at 1, which keeps 0 free to mean failure. Connecting the same source twice
    // gives two ids, and deliver() then calls both procedures.
    const PMIDIConnection c = nextConnection_++;
    connections_[c] = Connection{source, proc, ref};
    return c;
}

void PMIDIInProcess::disconnect(PMIDIConnection connection)
{
    std::lock_guard<std::mutex> g(lock_);
    connections_.erase(connection);
}

bool PMIDIInProcess::send(PMIDIEndpoint destination, const uint8_t* bytes, size_t count, uint64_t timeNs)
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = endpoints_.find(destination);
    if (it == endpoints_.end() || it->second.isSource || count == 0)
        return false;
    // The bytes are copied, so the caller may reuse its buffer on return. timeNs is only recorded;
    // nothing is held back until that time.
    sent_.push_back(Sent{destination, std::vector<uint8_t>(bytes, bytes + count), timeNs});
    return true;
}

bool PMIDIInProcess::emit(PMIDIEndpoint virtualSource, const uint8_t* bytes, size_t count, uint64_t timeNs)
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = endpoints_.find(virtualSource);
    if (it == endpoints_.end() || !it->second.isSource || !it->second.ours || count == 0)
        return false;
    // Connections to this virtual source receive nothing from here; a read procedure runs only
    // through deliver().
    sent_.push_back(Sent{virtualSource, std::vector<uint8_t>(bytes, bytes + count), timeNs});
    return true;
}

PMIDIEndpoint PMIDIInProcess::addOthers(bool isSource, const std::string& name, const std::string& manufacturer,
                                        const std::string& model)
{
    PMIDIEndpoint id = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Works with the client closed as well, unlike addOwn. The Added notification is then
        // dropped, but the endpoint is in the lists when the client opens later.
        id = next_++;
        Endpoint& e = endpoints_[id];
        e.isSource = isSource;
        e.props.name = name;
        e.props.manufacturer = manufacturer;
        e.props.model = model;
        e.props.hasUniqueId = true;
        e.props.uniqueId = nextUniqueId_++;
    }
    queue(PMIDINotification::Added, id, isSource);
    return id;
}

PMIDIEndpoint PMIDIInProcess::addSource(const std::string& name, const std::string& manufacturer,
                                        const std::string& model)
{
    return addOthers(true, name, manufacturer, model);
}

PMIDIEndpoint PMIDIInProcess::addDestination(const std::string& name, const std::string& manufacturer,
                                             const std::string& model)
{
    return addOthers(false, name, manufacturer, model);
}

PMIDIEndpoint PMIDIInProcess::addBrokenDestination()
{
    std::lock_guard<std::mutex> g(lock_);
    const PMIDIEndpoint id = next_++;
    // isSource keeps its default of false, which is what puts the entry among the destinations. No
    // notification is queued.
    endpoints_[id].broken = true;
    return id;
}

void PMIDIInProcess::remove(PMIDIEndpoint endpoint)
{
    bool isSource = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = endpoints_.find(endpoint);
        if (it == endpoints_.end())
            return;
        isSource = it->second.isSource;
        // The entry itself stays for properties() until pump() erases it. Connections go right
        // away, so a deliver() from this source reaches nobody even before the pump.
        removed_.push_back(endpoint);
        for (auto c = connections_.begin(); c != connections_.end();)
            c = c->second.source == endpoint ? connections_.erase(c) : std::next(c);
    }
    queue(PMIDINotification::Removed, endpoint, isSource);
}

void PMIDIInProcess::rename(PMIDIEndpoint endpoint, const std::string& name)
{
    bool isSource = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = endpoints_.find(endpoint);
        if (it == endpoints_.end())
            return;
        it->second.props.name = name;
        isSource = it->second.isSource;
    }
    queue(PMIDINotification::Renamed, endpoint, isSource);
}

void PMIDIInProcess::deliver(PMIDIEndpoint endpoint, const std::vector<PMIDIPacket>& packets)
{
    // Targets are copied under the lock and called after it is released, so that a read procedure
    // may call back into this object, for example send(), without deadlock. A disconnect() in the
    // meantime does not take back a target already copied, so each ref must stay valid until this
    // call returns.
    std::vector<std::pair<PMIDIReadProc, void*>> targets;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = endpoints_.find(endpoint);
        if (it == endpoints_.end())
            return;
        if (it->second.ours && !it->second.isSource && it->second.proc)
            targets.emplace_back(it->second.proc, it->second.ref);
        // Connections exist only for sources, so an endpoint gets its targets either from here or
        // from the virtual destination test above, not from both.
        for (const auto& [id, c] : connections_)
            if (c.source == endpoint)
                targets.emplace_back(c.proc, c.ref);
    }
    for (auto& [proc, ref] : targets)
        proc(packets.data(), packets.size(), ref);
}

void PMIDIInProcess::deliver(PMIDIEndpoint endpoint, const std::vector<uint8_t>& bytes, uint64_t timeNs)
{
    // The packet points into the caller's bytes without copying. That holds because the procedures
    // run before this returns; a procedure that wants to keep the bytes must copy them.
    deliver(endpoint, std::vector<PMIDIPacket>{PMIDIPacket{timeNs, bytes.data(), bytes.size()}});
}

void PMIDIInProcess::queue(PMIDINotification::Kind kind, PMIDIEndpoint endpoint, bool isSource)
{
    std::lock_guard<std::mutex> g(lock_);
    // With the client closed there is nobody to tell, so Added and Renamed are dropped. A removal
    // has no pump() to finish it then, so the entry is erased here.
    if (open_)
        pending_.push_back(PMIDINotification{kind, endpoint, isSource});
    else if (kind == PMIDINotification::Removed)
        endpoints_.erase(endpoint);
}

size_t PMIDIInProcess::pump()
{
    size_t n = 0;
    // Takes one note per pass and runs the handler without the lock, so the handler may make calls
    // that queue more notes. Those run in the same pump() and are counted: one Added whose handler
    // renames the endpoint once gives 2. A handler that queues a new note for every note it gets
    // would keep this loop from ending.
    for (;;) {
        PMIDINotification note;
        Notify notify;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (pending_.empty())
                break;
            note = pending_.front();
            pending_.pop_front();
            // A copy, so that a handler which calls closeClient() does not destroy the function it
            // is running in.
            notify = notify_;
        }
        if (notify)
            notify(note);
        ++n;
        // Only after the handler has run, because until then properties() has to find the entry.
        if (note.kind == PMIDINotification::Removed) {
            std::lock_guard<std::mutex> g(lock_);
            endpoints_.erase(note.endpoint);
            removed_.erase(std::remove(removed_.begin(), removed_.end(), note.endpoint), removed_.end());
        }
    }
    return n;
}

std::vector<PMIDIInProcess::Sent> PMIDIInProcess::sentTo(PMIDIEndpoint endpoint) const
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Sent> out;
    for (const Sent& s : sent_)
        if (s.endpoint == endpoint)
            out.push_back(s);
    return out;
}

void PMIDIInProcess::clearSent()
{
    std::lock_guard<std::mutex> g(lock_);
    sent_.clear();
}

PMIDIEndpoint PMIDIInProcess::findOwn(const std::string& name) const
{
    std::lock_guard<std::mutex> g(lock_);
    // When several of our endpoints share the name, the lowest id wins, which is the one made
    // first.
    for (const auto& [id, e] : endpoints_)
        if (e.ours && e.props.name == name)
            return id;
    return 0;
}

size_t PMIDIInProcess::connectionCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return connections_.size();
}

} // namespace tarvik
