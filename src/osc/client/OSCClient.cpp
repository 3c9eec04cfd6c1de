/*
 * Sends parameter values and other messages as OSC bundles to the servers that a module is routed
 * to. Servers and routes are edited under two mutexes, and publish joins them into an immutable
 * table that maps a module's uid to its sockets. The send functions only load that table, so they
 * take neither mutex; they build an address and pass the finished packet to queue_, which the
 * client thread shares. Each change to the routes or the sockets has to be followed by publish, or
 * senders go on using the previous table. ParameterSource reaches the client through the static
 * report function, which the constructor installs and the destructor takes out.
 */
#include "osc/client/OSCClient.h"

#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "osc/client/OSCClientThread.h"
#include "osc/client/OSCClientWindow.h"
#include "osc/packet/OSCPacketWriter.h"
#include "osc/client/OSCSendQueue.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"
#include "platform/preferences/Settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tarvik {

namespace {

// Limits the array of names that the buffer form of makeAddress keeps on the stack.
constexpr int kMaxAddressDepth = 64;
// Sent in place of a decibel value for amplitudes of zero or below, whose logarithm is not a
// finite number.
constexpr float kSilentLevel = -9999.0f;

// Makes a text fit for one field of the server list: "a;b" becomes "a\;b". The backslash is
// escaped too, or a name ending in one would escape the separator that follows it.
std::string escapeText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == ';' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Splits at every ";" that no "\" escapes; a "\" before ";" or "\" is
// dropped. An empty piece after the last ";" is left out.
std::vector<std::string> splitEscaped(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash before any other character, or at the very end, is kept as it is: "a\x"
        // stays "a\x".
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ';' || text[i + 1] == '\\')) {
            current += text[++i];
        } else if (c == ';') {
            pieces.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    return pieces;
}

// True only when the number runs to the end of the text, so "12x" fails. errno is cleared first
// because strtol reports overflow through it and leaves it alone on success.
bool readWhole(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool validPort(int32_t port)
{
    return port >= 1 && port <= 65535;
}

} // namespace

OSCClient::OSCClient() : queue_(std::make_shared<OSCSendQueue>())
{
    std::string text;
    readConfigStringValue(setting::OSC_servers, text);
    for (const ServerRecord& record : parseServers(text)) {
        std::shared_ptr<OSCServerSocket> socket = openSocket(record.address, record.port);
        if (!socket)
            continue;
        socket->name = record.name;
        MutexLocker locker(serversLock_);
        servers_[record.id] = {record.name, record.address, record.port, std::move(socket)};
        // Keeps the highest id in use, so that addServer never hands out one that was loaded:
        // after ids 2 and 7 the next is 8.
        lastServerId_ = std::max(lastServerId_, record.id);
    }
    // No routes are loaded here, so this first table is empty, but senders find a table from now
    // on.
    publish();
    ParameterSource::setOSCReporter(&OSCClient::report);

    int32_t on = 0;
    readConfigIntValue(setting::OSC_client, on);
    if (on == 1)
        startSending();
    int32_t normalize = 0;
    readConfigIntValue(setting::OSC_normalizeParameterValuesOut, normalize);
    normalize_.store(normalize == 1, std::memory_order_relaxed);
    Log::info("OSCClient - normalizeParameterValues: %d", normalize == 1 ? 1 : 0);
    int32_t alternate = 0;
    readConfigIntValue(setting::OSC_alternateTimestamps, alternate);
    alternateTimeTag_ = alternate == 1;
    Log::info("OSCClient - alternateTimestamps: %d", alternateTimeTag_ ? 1 : 0);
}

OSCClient::~OSCClient()
{
    // Takes the reporter out only if it is still this class's own, and does so first, so that
    // parameters stop reporting before the rest is torn down.
    if (ParameterSource::getOSCReporter() == &OSCClient::report)
        ParameterSource::setOSCReporter(nullptr);
    stopSending();
    {
        // Wherever both mutexes are held, routesLock_ is taken before serversLock_. The opposite
        // order in one place could deadlock with publish.
        MutexLocker routes(routesLock_);
        MutexLocker servers(serversLock_);
        routes_.clear();
        servers_.clear();
    }
    table_.store(nullptr);
}

void OSCClient::report(Parameter* parameter)
{
    // The client may not exist at this moment, in which case the change is simply not sent.
    if (OSCClient* client = existing())
        client->sendParameter(parameter);
}

void OSCClient::startSending()
{
    if (isRunning())
        return;
    // Each start gets a new flag. A thread left behind by a stop that timed out still holds the
    // old one, so its late answer cannot be taken for that of the new thread.
    acknowledgement_ = std::make_shared<std::atomic<int>>(0);
    new OSCClientThread(queue_, acknowledgement_);
    running_.store(true, std::memory_order_release);
}

// Refuses new messages first, then ends the queue's generation and waits for the thread to set its
// flag to 1, polling every 10 ms. The queue is cleared afterwards, also on a time-out, so packets
// that were not sent do not remain for the next start.
void OSCClient::stopSending(std::chrono::milliseconds timeout)
{
    if (!isRunning())
        return;
    running_.store(false, std::memory_order_release);
    queue_->endGeneration();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (acknowledgement_->load(std::memory_order_acquire) != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (acknowledgement_->load(std::memory_order_acquire) != 1)
        Log::error("OSCClientThread did not end within %lld ms; it is left to end on its own",
                   static_cast<long long>(timeout.count()));
    queue_->clear();
}

void OSCClient::setNormalizeOut(bool normalize)
{
    normalize_.store(normalize, std::memory_order_relaxed);
    Log::info("OSCClient - normalizeParameterValues: %d", normalize ? 1 : 0);
}

OSCTimeTag OSCClient::sendTimeTag() const
{
    return alternateTimeTag_ ? OSCTimeTag::immediately() : OSCTimeTag{0, 0};
}

void OSCClient::addWindow(OSCClientWindow* window)
{
    if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
}

void OSCClient::removeWindow(OSCClientWindow* window)
{
    std::erase(windows_, window);
}

// Servers

std::string OSCClient::formatServers(const std::vector<ServerRecord>& servers)
{
    // Four fields per server, each closed by ";": id 3, name Desk, address localhost and port 9000
    // give "3;Desk;localhost;9000;". parseServers relies on this order and count.
    std::string text;
    for (const ServerRecord& s : servers)
        text += std::to_string(s.id) + ";" + escapeText(s.name) + ";" + escapeText(s.address) + ";" +
                std::to_string(s.port) + ";";
    return text;
}

std::vector<OSCClient::ServerRecord> OSCClient::parseServers(const std::string& text)
{
    std::vector<ServerRecord> servers;
    const std::vector<std::string> pieces = splitEscaped(text);
    // Steps through whole groups of four, so an incomplete group at the end is ignored.
    for (size_t i = 0; i + 4 <= pieces.size(); i += 4) {
        long id = 0;
        long port = 0;
        // The port is compared with its own cast because a large number can wrap into the valid
        // range: 4294967297 becomes 1, passes validPort and is rejected only by the comparison.
        if (!readWhole(pieces[i], id) || id < 1 || id > INT32_MAX || !readWhole(pieces[i + 3], port) ||
            !validPort(static_cast<int32_t>(port)) || port != static_cast<int32_t>(port) || pieces[i + 1].empty() ||
            pieces[i + 2].empty()) {
            Log::error("OSCClient: skipped a bad entry of OSC.servers (id %.32s, port %.32s)", pieces[i].c_str(),
                       pieces[i + 3].c_str());
            // Drops just this group; the next one still starts at the right piece.
            continue;
        }
        servers.push_back({static_cast<int32_t>(id), pieces[i + 1], pieces[i + 2], static_cast<int32_t>(port)});
    }
    return servers;
}

// Resolves the host to its first IPv4 address and opens a UDP socket of its own for that
// destination. The lookup can block for a while, so callers hold no lock here. Returns null on
// failure.
std::shared_ptr<OSCServerSocket> OSCClient::openSocket(const std::string& host, int32_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (!validPort(port) || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        Log::error("OSCClient: Couldn't decipher host name %s", host.c_str());
        if (found)
            freeaddrinfo(found);
        return nullptr;
    }
    auto socket = std::make_shared<OSCServerSocket>();
    std::memcpy(&socket->destination, found->ai_addr, sizeof socket->destination);
    freeaddrinfo(found);
    socket->destination.sin_family = AF_INET;
    socket->destination.sin_port = htons(static_cast<uint16_t>(port));
    socket->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket->fd < 0) {
        Log::error("OSCClient: unable to make socket %s : %d with error %d", host.c_str(), port, errno);
        return nullptr;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free local port.
    local.sin_port = 0;
    if (bind(socket->fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Log::error("OSCClient: could not bind %s : %d with error %d", host.c_str(), port, errno);
        return nullptr;
    }
    return socket;
}

void OSCClient::saveServers()
{
    // Copies the entries under the lock and writes the setting after releasing it, so the lock is
    // not held while the preferences are written.
    std::vector<ServerRecord> records;
    {
        MutexLocker locker(serversLock_);
        for (const auto& [id, entry] : servers_)
            records.push_back({id, entry.name, entry.address, entry.port});
    }
    writeConfigStringValue(setting::OSC_servers, formatServers(records));
}

// The id is set only on success. The window that asked for the change, given as origin, is not
// notified, since it already knows; the other windows are.
bool OSCClient::addServer(const std::string& name, const std::string& address, int32_t port, int32_t& id,
                          OSCClientWindow* origin)
{
    if (name.empty() || address.empty() || !validPort(port))
        return false;
    std::shared_ptr<OSCServerSocket> socket = openSocket(address, port);
    if (!socket)
        return false;
    socket->name = name;
    {
        MutexLocker locker(serversLock_);
        id = ++lastServerId_;
        servers_[id] = {name, address, port, std::move(socket)};
    }
    saveServers();
    publish();
    for (OSCClientWindow* window : windows_)
        if (window != origin)
            window->onServerAdded(name, id);
    return true;
}

bool OSCClient::editServer(int32_t id, const std::string& name, const std::string& address, int32_t port,
                           OSCClientWindow* origin)
{
    if (name.empty() || address.empty() || !validPort(port))
        return false;
    {
        // An unknown id is refused before the slow host lookup.
        MutexLocker locker(serversLock_);
        if (!servers_.count(id))
            return false;
    }
    // The host lookup runs without a lock: senders never wait for it.
    std::shared_ptr<OSCServerSocket> socket = openSocket(address, port);
    if (!socket)
        return false;
    socket->name = name;
    {
        MutexLocker locker(serversLock_);
        // Looked up again because the lock was released during the lookup and the server may have
        // been removed in the meantime.
        auto it = servers_.find(id);
        if (it == servers_.end())
            return false;
        // Replaces the socket under the same id, so the routes stay valid. A sender that loaded
        // the previous table keeps the old socket alive until it lets go of that table.
        it->second = {name, address, port, std::move(socket)};
    }
    saveServers();
    publish();
    for (OSCClientWindow* window : windows_)
        if (window != origin)
            window->onServerChanged(name, id);
    return true;
}

bool OSCClient::removeServer(int32_t id, OSCClientWindow* origin)
{
    {
        MutexLocker locker(serversLock_);
        if (!servers_.erase(id))
            return false;
    }
    {
        // The two locks are taken one after the other here. A publish that runs in between meets
        // routes to a server that is gone and skips them.
        MutexLocker locker(routesLock_);
        std::erase_if(routes_, [id](const auto& route) { return route.second == id; });
    }
    saveServers();
    publish();
    for (OSCClientWindow* window : windows_)
        if (window != origin)
            window->onServerRemoved(id);
    return true;
}

// Appends to the list without clearing it first.
void OSCClient::getServers(std::vector<int32_t>& out)
{
    MutexLocker locker(serversLock_);
    for (const auto& [id, entry] : servers_)
        out.push_back(id);
}

bool OSCClient::getServer(int32_t id, std::string& name, std::string& address, int32_t& port)
{
    MutexLocker locker(serversLock_);
    auto it = servers_.find(id);
    if (it == servers_.end())
        return false;
    name = it->second.name;
    address = it->second.address;
    port = it->second.port;
    return true;
}

// Routes

void OSCClient::publish()
{
    // Builds a complete new table and swaps it in at the end, so a sender sees either the old one
    // or the new one, never a half-filled one. A uid routed to servers 1 and 2 gets a list of two
    // sockets. It takes both locks itself, and callers release theirs before the call.
    auto table = std::make_shared<SendTable>();
    {
        MutexLocker routes(routesLock_);
        MutexLocker servers(serversLock_);
        for (const auto& [uid, id] : routes_) {
            auto server = servers_.find(id);
            if (server != servers_.end())
                table->routes[uid].push_back(server->second.socket);
        }
    }
    table_.store(std::move(table));
}

// A uid can lead to several servers, so all its entries are searched for the one with this id.
bool OSCClient::isRouted(const std::string& uid, int32_t id)
{
    MutexLocker locker(routesLock_);
    auto range = routes_.equal_range(uid);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == id)
            return true;
    return false;
}

// Refuses an unknown server and a pair that already exists. A second equal pair would put the same
// socket into the table twice and send each message twice.
bool OSCClient::addRoute(const std::string& uid, int32_t id)
{
    {
        MutexLocker locker(serversLock_);
        if (!servers_.count(id))
            return false;
    }
    if (isRouted(uid, id))
        return false;
    {
        MutexLocker locker(routesLock_);
        routes_.emplace(uid, id);
    }
    publish();
    // Listening to the parent group lets groupChanged drop the routes when the module is removed
    // from it.
    if (Nodlet* module = findNodletByUID(uid))
        if (NodletGroup* group = module->getParentGroup())
            group->addListener(this);
    return true;
}

bool OSCClient::removeRoute(const std::string& uid, int32_t id)
{
    {
        MutexLocker routes(routesLock_);
        MutexLocker servers(serversLock_);
        if (!servers_.count(id) || !routes_.count(uid))
            return false;
        auto range = routes_.equal_range(uid);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == id) {
                // The erase makes the iterator invalid, so the loop has to end here. One match is
                // enough, as addRoute refuses duplicates.
                routes_.erase(it);
                break;
            }
        }
    }
    publish();
    return true;
}

void OSCClient::getRoutedModules(std::vector<std::string>& out, int32_t id)
{
    MutexLocker routes(routesLock_);
    MutexLocker servers(serversLock_);
    if (!servers_.count(id))
        return;
    for (const auto& [uid, server] : routes_)
        if (server == id)
            out.push_back(uid);
}

// Once a module has left its group, its routes to all servers are dropped. Other events of the
// group leave the routes alone.
void OSCClient::groupChanged(const NodletGroupEvent& event)
{
    if (event.kind != NodletGroupEvent::ChildRemoved || !event.module)
        return;
    {
        MutexLocker locker(routesLock_);
        routes_.erase(event.module->getUID());
    }
    publish();
}

// Sending

bool OSCClient::makeAddress(const Nodlet* module, std::string_view name, char* out, size_t size)
{
    // Collects the names from the module upwards and writes them in reverse. The topmost group,
    // which has no parent, is left out unless it is the module itself. For a module Gain in a
    // group Mixer directly below the top, the name Level gives "/Mixer/Gain/Level". Without a
    // module the result is "/" and the name. Beyond 64 levels the outermost names are missing.
    const std::string* names[kMaxAddressDepth];
    int count = 0;
    if (module && !module->getParentGroup()) {
        names[count++] = &module->getName();
    } else {
        for (const Nodlet* m = module; m && m->getParentGroup() && count < kMaxAddressDepth; m = m->getParentGroup())
            names[count++] = &m->getName();
    }
    size_t position = 0;
    auto put = [&](std::string_view text) {
        // Demands one byte more than the text needs, which keeps room for the final zero: with 8
        // bytes free, at most 7 are accepted.
        if (size - position <= text.size())
            return false;
        std::memcpy(out + position, text.data(), text.size());
        position += text.size();
        return true;
    };
    if (size == 0 || !put("/"))
        return false;
    for (int i = count - 1; i >= 0; --i) {
        // A level without a name is skipped, so the address has no double slash in its place.
        if (names[i]->empty())
            continue;
        if (!put(*names[i]) || !put("/"))
            return false;
    }
    if (!put(name))
        return false;
    out[position] = '\0';
    return true;
}

// Builds the same form of address in a growing string, without the limits on depth and length. It
// allocates, whereas the send functions here use the buffer form.
void OSCClient::makeAddress(const Nodlet* module, const std::string& name, std::string& out)
{
    std::vector<const std::string*> names;
    if (module && !module->getParentGroup()) {
        names.push_back(&module->getName());
    } else {
        for (const Nodlet* m = module; m && m->getParentGroup(); m = m->getParentGroup())
            names.push_back(&m->getName());
    }
    out = "/";
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (!(*it)->empty())
            out += **it + "/";
    out += name;
}

// Puts a space before each argument, so a float 0.5 and an int 3 give " 0.500000 3". An argument
// of another kind leaves only its space. The largest float has 39 digits before the point, which
// fits into the 64 bytes.
void OSCClient::valueToText(std::string& line, const OSCSendArgument* arguments, size_t count)
{
    char buffer[64];
    for (size_t i = 0; i < count; ++i) {
        const OSCSendArgument& a = arguments[i];
        switch (a.kind) {
        case OSCSendArgument::Float:
            std::snprintf(buffer, sizeof buffer, " %f", static_cast<double>(a.floatValue));
            line += buffer;
            break;
        case OSCSendArgument::String:
            line += ' ';
            line += a.text ? a.text : "";
            break;
        case OSCSendArgument::Int:
        case OSCSendArgument::Int2:
            std::snprintf(buffer, sizeof buffer, " %d", a.intValue);
            line += buffer;
            break;
        default:
            line += ' ';
            break;
        }
    }
}

void OSCClient::queueMessage(const std::vector<std::shared_ptr<OSCServerSocket>>& sockets, const char* address,
                             const OSCSendArgument* arguments, size_t count)
{
    // The packet is built again for each server, in a fresh buffer with a fresh writer, so each
    // gets a complete bundle of its own.
    for (const std::shared_ptr<OSCServerSocket>& socket : sockets) {
        uint8_t buffer[kPacketBytes];
        OSCPacketWriter writer(buffer, sizeof buffer);
        // A message that does not fit whole is not sent at all.
        if (!writer.beginBundle(sendTimeTag()) || !writeOSCMessage(writer, address, arguments, count) ||
            !writer.closeBundle())
            continue;
        queue_->push(writer.data(), writer.size(), socket);
    }
}

// Returns without sending when the client is stopped or the parameter's module has no route. The
// cheap tests come first because this runs for each reported change.
void OSCClient::sendParameter(Parameter* parameter)
{
    if (!parameter || !isRunning())
        return;
    const Nodlet* module = parameter->getOwnerModule();
    if (!module)
        return;
    // Holding this pointer keeps the table alive until the function returns, so the route found
    // below stays valid for both messages even if publish swaps in a new table meanwhile.
    const AtomicSnapshot<SendTable>::Ptr table = table_.load();
    if (!table)
        return;
    auto route = table->routes.find(std::string_view(module->uidRef()));
    if (route == table->routes.end())
        return;
    char address[kPacketBytes];
    if (!makeAddress(module, parameter->getName(), address, sizeof address))
        return;

    // Texts are read into a buffer kept per thread: after its first use a
    // send allocates nothing.
    thread_local std::string text;
    if (text.capacity() < kPacketBytes)
        text.reserve(kPacketBytes);
    const bool normalize = getNormalizeOut();
    OSCSendArgument argument;
    switch (parameter->getType()) {
    case Parameter::RealType: {
        double value = 0.0;
        parameter->getValue(value);
        const int curve = parameter->getCurve();
        // Normalizing takes precedence over the curve. Otherwise amplitudes are sent in decibels:
        // 1.0 gives 0, 0.5 gives about -6.02, and 0 gives kSilentLevel.
        if (normalize)
            argument = OSCSendArgument::ofFloat(static_cast<float>(parameter->getNormalizedValue()));
        else if (curve == Parameter::CurveAmplitudeCube || curve == Parameter::CurveDecibel)
            argument = OSCSendArgument::ofFloat(value > 0.0 ? static_cast<float>(20.0 * std::log10(value))
                                                            : kSilentLevel);
        else
            argument = OSCSendArgument::ofFloat(static_cast<float>(value));
        break;
    }
    case Parameter::BoolType:
    case Parameter::IntType: {
        // The argument type changes with the setting: a float when normalized, otherwise an int,
        // for bool parameters too.
        if (normalize) {
            argument = OSCSendArgument::ofFloat(static_cast<float>(parameter->getNormalizedValue()));
        } else {
            int value = 0;
            parameter->getValue(value);
            argument = OSCSendArgument::ofInt(value);
        }
        break;
    }
    default:
        parameter->getValueText(text);
        // The argument points into text, which therefore must not change until queueMessage has
        // written the packet. The label below reuses the buffer only after that.
        argument = OSCSendArgument::ofString(text.c_str());
        break;
    }
    queueMessage(route->second, address, &argument, 1);

    // Choices send a second message with the readable label, because the first may carry only a
    // number. For "/Mixer/Mode" it goes to "/Mixer/Mode_str".
    if (parameter->isChoice() || parameter->hasProperty("isDynamicChoice")) {
        const size_t length = std::strlen(address);
        // The suffix takes 5 bytes with its final zero. If they do not fit, only the label is left
        // out; the value is already queued.
        if (length + 5 > sizeof address)
            return;
        std::memcpy(address + length, "_str", 5);
        parameter->getValueText(text);
        const OSCSendArgument label = OSCSendArgument::ofString(text.c_str());
        queueMessage(route->second, address, &label, 1);
    }
}

// Takes a finished address and uses the uid only to find the servers, so no module object is
// needed.
void OSCClient::sendCreatorMessage(const std::string& uid, const char* address, const OSCSendArgument* arguments,
                                   size_t count)
{
    if (!address || !isRunning())
        return;
    const AtomicSnapshot<SendTable>::Ptr table = table_.load();
    if (!table)
        return;
    auto route = table->routes.find(std::string_view(uid));
    if (route != table->routes.end())
        queueMessage(route->second, address, arguments, count);
}

// Finds the servers by the module's uid and builds the address from its place in the groups, with
// the given name where sendParameter puts the parameter's. An address that does not fit into the
// buffer means that nothing is sent.
void OSCClient::sendMIDIMessage(const Nodlet* module, std::string_view name, const OSCSendArgument* arguments,
                                size_t count)
{
    if (!module || !isRunning())
        return;
    const AtomicSnapshot<SendTable>::Ptr table = table_.load();
    if (!table)
        return;
    auto route = table->routes.find(std::string_view(module->uidRef()));
    if (route == table->routes.end())
        return;
    char address[kPacketBytes];
    if (makeAddress(module, name, address, sizeof address))
        queueMessage(route->second, address, arguments, count);
}

} // namespace tarvik
