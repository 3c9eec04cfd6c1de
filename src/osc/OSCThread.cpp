/*
 * Runs the thread that receives OSC datagrams over UDP, from binding the socket to closing it. The
 * socket is either bound by the caller beforehand or by entry on the new thread; receive then
 * loops over select and recvfrom until the exit flag is set. Owner and thread talk only through
 * the atomics in Shared, which both keep alive by shared_ptr. Stopping goes the other way: stop
 * calls die, which sets the flag and sends a wake datagram, and then polls the ended flag until
 * its deadline.
 */
#include "osc/OSCThread.h"

#include "osc/server/OSCReceiver.h"
#include "util/Log.h"
#include "util/threads/ThreadRole.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tarvik {

// The address, the port and the receiver are written before the thread starts and only read
// afterwards, so they need no lock. The fields that change while it runs are atomic.
struct OSCThread::Shared {
    std::string bindAddress;
    int32_t port = 0;
    std::shared_ptr<OSCReceiver> receiver;
    std::atomic<bool> exit{false};
    std::atomic<bool> ended{false};
    std::atomic<int32_t> boundPort{0};
    std::atomic<uint32_t> boundAddress{0};  // network order
};

namespace {

constexpr long kSelectWakeMicros = 250000;

bool parseAddress(const std::string& text, in_addr& out)
{
    return inet_pton(AF_INET, text.c_str(), &out) == 1;
}

} // namespace

OSCThread::OSCThread(const std::string& bindAddress, int32_t port, std::shared_ptr<OSCReceiver> receiver)
    : shared_(std::make_shared<Shared>())
{
    Log::info("OSCThread::OSCThread()");
    shared_->bindAddress = bindAddress;
    shared_->port = port;
    shared_->receiver = std::move(receiver);
    // The -1 tells entry that no socket exists yet and that it has to bind one itself.
    thread_ = std::thread(entry, shared_, -1);
}

OSCThread::OSCThread(int boundSocket, std::shared_ptr<OSCReceiver> receiver) : shared_(std::make_shared<Shared>())
{
    Log::info("OSCThread::OSCThread()");
    shared_->receiver = std::move(receiver);
    // The port is known before the thread runs: a restart compares it.
    publishBound(*shared_, boundSocket);
    thread_ = std::thread(entry, shared_, boundSocket);
}

// Asks the socket for its address instead of copying the requested one, because binding to port 0
// lets the system pick the port. The address is stored before the port is released, so a thread
// that acquires a non-zero port also sees the matching address.
void OSCThread::publishBound(Shared& shared, int fd)
{
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    shared.boundAddress.store(bound.sin_addr.s_addr, std::memory_order_relaxed);
    shared.boundPort.store(ntohs(bound.sin_port), std::memory_order_release);
}

int OSCThread::bindSocket(const std::string& bindAddress, int32_t port, int& error)
{
    error = 0;
    // Checked before the cast to 16 bits further down, which would wrap: 65537 would become port
    // 1.
    if (port < 0 || port > 65535) {
        error = EINVAL;
        Log::error("unable to bind OSCServer port: %d with error %d", port, error);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        Log::error("OSCServer socket creation failed: %d with error %d", fd, error);
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (!parseAddress(bindAddress, local.sin_addr)) {
        error = EINVAL;
        Log::error("unable to bind OSCServer port: %d with error %d (address %s is no IPv4 address)", port, error,
                   bindAddress.c_str());
        close(fd);
        return -1;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // errno is saved first, since logging and close may change it.
        error = errno;
        Log::error("unable to bind OSCServer port: %d with error %d", port, error);
        close(fd);
        return -1;
    }
    return fd;
}

OSCThread::~OSCThread()
{
    stop();
    Log::info("OSCThread::~OSCThread()");
}

int32_t OSCThread::boundPort() const
{
    return shared_->boundPort.load(std::memory_order_acquire);
}

bool OSCThread::hasEnded() const
{
    return shared_->ended.load(std::memory_order_acquire);
}

void OSCThread::entry(std::shared_ptr<Shared> shared, int fd)
{
    // Module commands and renames from here may wait to be queued.
    ThreadRole::setCurrent(ThreadRole::Background);
    Log::info("OSCThread::entry()");
    if (fd < 0) {
        int error = 0;
        fd = bindSocket(shared->bindAddress, shared->port, error);
        if (fd < 0) {
            Log::info("OSCThread died");
            // Ends without a bound port, so boundPort stays 0, die sends nothing and stop need not
            // wait for its time-out.
            shared->ended.store(true, std::memory_order_release);
            return;
        }
        publishBound(*shared, fd);
    }
    Log::info("OSCThread started on port %d", shared->boundPort.load(std::memory_order_acquire));
    // The inner loop of receive reads until recvfrom finds nothing more. On a blocking socket that
    // last call would wait there, out of reach of the select time-out.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    receive(*shared, fd);
}

void OSCThread::receive(Shared& state, int fd)
{
    Shared* shared = &state;
    OSCReceiver& receiver = *shared->receiver;
    uint64_t selectErrors = 0;
    uint64_t shortages = 0;
    bool firstShortage = true;
    while (!shared->exit.load(std::memory_order_acquire)) {
        // Both sets and the time-out are built anew in each round because select may overwrite
        // them.
        fd_set readable;
        fd_set exceptional;
        FD_ZERO(&readable);
        FD_ZERO(&exceptional);
        FD_SET(fd, &readable);
        FD_SET(fd, &exceptional);
        timeval wake{0, kSelectWakeMicros};
        const int ready = select(fd + 1, &readable, nullptr, &exceptional, &wake);
        if (ready < 0) {
            // A signal merely interrupted the wait, so the loop tests the exit flag and waits
            // again.
            if (errno == EINTR)
                continue;
            if (shared->exit.load(std::memory_order_acquire))
                Log::info("OSCThread::Entry() select detached due to exit flag");
            else if (selectErrors++ == 0)
                Log::error("OSCThread select failed");
            break;
        }
        if (ready == 0 || !FD_ISSET(fd, &readable))
            continue;
        // Tests the exit flag before each datagram as well, so steady traffic cannot keep the
        // thread in this loop after die.
        while (!shared->exit.load(std::memory_order_acquire)) {
            OSCPacketBuffer* buffer = receiver.takeBuffer();
            if (!buffer) {
                // Only the first shortage is logged at once and later ones are counted for the
                // end: five shortages give this line once and a total of 4.
                if (firstShortage)
                    Log::error("OSCThread Out of memory for packet buffers---had to drop a packet!");
                else
                    ++shortages;
                firstShortage = false;
                break;
            }
            socklen_t senderLength = sizeof buffer->sender;
            const ssize_t n = recvfrom(fd, buffer->data, OSCPacketBuffer::kCapacity, 0,
                                       reinterpret_cast<sockaddr*>(&buffer->sender), &senderLength);
            // An error, an empty queue or a zero-length datagram ends the draining. The buffer
            // goes back here because processDatagram, which takes it otherwise, is not reached.
            if (n <= 0) {
                receiver.giveBuffer(buffer);
                break;
            }
            buffer->length = static_cast<size_t>(n);
            buffer->senderValid = senderLength >= sizeof(sockaddr_in);
            receiver.processDatagram(buffer);
        }
    }
    close(fd);
    Log::info("OSCServer exited");
    if (selectErrors > 1)
        Log::error("OSCThread there were %llu select call errors", static_cast<unsigned long long>(selectErrors - 1));
    if (shortages > 0)
        Log::error("OSCThread there were %llu apb call errors", static_cast<unsigned long long>(shortages));
    // Set last, after the socket is closed, so whoever sees hasEnded return true for this thread
    // can bind the same port again.
    shared->ended.store(true, std::memory_order_release);
}

void OSCThread::die()
{
    Log::info("OSCThread::die() in");
    // The flag is set before the datagram is sent, so the loop finds it set when the datagram
    // wakes select.
    shared_->exit.store(true, std::memory_order_release);
    const int32_t port = boundPort();
    // Port 0 means that nothing is bound yet or that binding failed, so there is no socket to
    // wake.
    if (port > 0 && !hasEnded()) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            Log::error("OSCThread::die: unable to make socket");
        } else {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            to.sin_addr.s_addr = shared_->boundAddress.load(std::memory_order_relaxed);
            if (to.sin_addr.s_addr == htonl(INADDR_ANY))
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const uint8_t wake[4] = {0, 0, 0, 0};
            if (sendto(fd, wake, sizeof wake, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 4)
                Log::error("OSCThread::die sendto failed");
            close(fd);
        }
    }
    Log::info("OSCThread::die() out");
}

// std::thread has no join with a time limit, so this polls the ended flag every 10 ms. After a
// join or a detach the thread is no longer joinable, and a later call, such as the one from the
// destructor, returns at once.
bool OSCThread::stop(std::chrono::milliseconds timeout)
{
    if (!thread_.joinable())
        return true;
    die();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!hasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!hasEnded()) {
        Log::error("OSCThread did not end within %lld ms; it is left to end on its own",
                   static_cast<long long>(timeout.count()));
        // Destroying a joinable std::thread terminates the program, so the thread has to be
        // detached here. It keeps its own reference to Shared and can outlive this object.
        thread_.detach();
        return false;
    }
    // The ended flag is the last thing the thread sets, so this join waits only for its return.
    thread_.join();
    return true;
}

} // namespace tarvik
