#include "platform/link/LinkClient.h"

#include "platform/folders/Folders.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/link/LinkFiles.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkMessage.h"
#include "platform/link/LinkSocket.h"
#include "util/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik::link {

namespace {

// How long an older server has to answer before a new one may attach.
constexpr int kLivenessTimeoutMs = 2000;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool waitFlag(const std::atomic<bool>& flag, bool wanted, int timeoutMs)
{
    const uint64_t end = PHostTimeNanos() + uint64_t(timeoutMs) * 1000000u;
    while (flag.load(std::memory_order_acquire) != wanted) {
        if (PHostTimeNanos() >= end)
            return false;
        PmilliSleep(2);
    }
    return true;
}

} // namespace

LinkClient::LinkClient(std::string folder) : folder_(std::move(folder)) {}

LinkClient::~LinkClient()
{
    close();
}

bool LinkClient::open(int32_t sampleRate, int32_t blockSize)
{
    close();
    if (folder_.empty())
        folder_ = getNodletTempDir();
    const int32_t pid = int32_t(::getpid());
    servicePath_ = servicePath(folder_, pid);
    if (folder_.empty() || servicePath_.empty() || !writePidFile(folder_, pid)) {
        Log::error("LinkClient: cannot write %s in %s", kPidFileName, folder_.c_str());
        return false;
    }
    listener_ = listenAt(servicePath_);
    if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::error("LinkClient: cannot register %s", servicePath_.c_str());
        close();
        return false;
    }
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
    if (!writeParamsFile(folder_, sampleRate, blockSize)) {
        Log::error("LinkClient: cannot write %s in %s", kParamsFileName, folder_.c_str());
        close();
        return false;
    }
    return true;
}

void LinkClient::close()
{
    stop_.store(true, std::memory_order_release);
    if (wake_[1] >= 0) {
        const char byte = 1;
        (void)!::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropServer();
    }
    if (listener_ >= 0) {
        closeFd(listener_);
        ::unlink(servicePath_.c_str());
    }
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

bool LinkClient::waitAttached(int timeoutMs) const
{
    return waitFlag(attached_, true, timeoutMs);
}

bool LinkClient::waitDetached(int timeoutMs) const
{
    return waitFlag(attached_, false, timeoutMs);
}

void LinkClient::run()
{
    while (!stop_.load(std::memory_order_acquire)) {
        // Only this thread opens and closes the server's descriptors, so the
        // connection stays what it is until this pass changes it.
        int connection;
        {
            std::lock_guard<std::mutex> guard(lock_);
            connection = connection_;
        }
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {connection, POLLIN | POLLRDHUP, 0}};
        const int n = ::poll(fds, connection >= 0 ? 3 : 2, kTimeoutMs);
        if (n <= 0 || stop_.load(std::memory_order_acquire))
            continue;
        // The attached server's connection first: a drop or a new attach
        // below may hand its descriptor number to another socket.
        if (connection >= 0 && fds[2].revents != 0)
            serviceConnection(connection, fds[2].revents);
        if (fds[0].revents & POLLIN) {
            char drained[16];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
            std::lock_guard<std::mutex> guard(lock_);
            if (dropPending_)
                dropServer();
        }
        if (fds[1].revents & POLLIN)
            accept();
    }
}

void LinkClient::serviceConnection(int connection, short events)
{
    uint8_t buffer[kReceiveBufferSize];
    size_t size = 0;
    int none[1];
    const ReceiveResult got = receiveMessage(connection, buffer, size, none, 1, 0);
    closeFd(none[0]);
    DecodedMessage notice;
    const char* why = nullptr;  // logged outside the lock
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (connection != connection_)
            return;
        if (got == ReceiveResult::Message && decodeMessage(buffer, size, notice) && notice.id == DetachNotice) {
            if (notice.force || (notice.pid == serverPid_.load() && notice.token == token_))
                why = "LinkClient: detached by the server";
        } else if (got == ReceiveResult::Closed || got == ReceiveResult::Failed || (events & POLLRDHUP)) {
            why = "LinkClient: the server's connection closed";
        }
        if (why)
            dropServer();
    }
    if (why)
        Log::info("%s", why);
}

void LinkClient::accept()
{
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0)
        return;
    PeerCredentials peer;
    if (!peerCredentials(connection, peer) || !acceptsPeer(peer, ::geteuid(), 0)) {
        Log::error("LinkClient: refused a connection from pid:%d uid:%u", int(peer.pid), unsigned(peer.uid));
        refused_.fetch_add(1, std::memory_order_release);
        ::close(connection);
        return;
    }
    attach(connection, int32_t(peer.pid));
}

void LinkClient::attach(int connection, int32_t peerPid)
{
    uint8_t buffer[kReceiveBufferSize];
    size_t size = 0;
    int fds[2];
    DecodedMessage request;
    const bool received = receiveMessage(connection, buffer, size, fds, 2, kTimeoutMs) == ReceiveResult::Message
                       && decodeMessage(buffer, size, request) && request.id == AttachRequest;
    int& channel = fds[0];
    int& memory = fds[1];
    // A block the server could still shrink would fault in this process.
    const bool usable = received && request.descriptors == 2 && channel >= 0
                     && request.blockSize == kSharedBlockSize && isSealedBlock(memory);
    if (!usable || request.pid != peerPid) {
        if (received && request.pid != peerPid) {
            Log::error("LinkClient: refused an attach naming pid:%d from pid:%d", request.pid, peerPid);
            refused_.fetch_add(1, std::memory_order_release);
        } else if (received && memory >= 0 && !isSealedBlock(memory)) {
            Log::error("LinkClient: refused a shared block from pid:%d that is not sealed at %zu bytes", peerPid,
                       kSharedBlockSize);
            refused_.fetch_add(1, std::memory_order_release);
        } else {
            Log::error("LinkClient: bad attach request from pid:%d", peerPid);
        }
        closeFd(channel);
        closeFd(memory);
        ::close(connection);
        return;
    }

    AttachOutcome outcome;
    int32_t olderPid = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        outcome = attachLocked(connection, channel, memory, request.pid, request.token, olderPid);
    }
    // Logged outside the lock; descriptors not taken over are closed.
    switch (outcome) {
    case AttachOutcome::Refused:
        Log::info("LinkClient: still attached to pid:%d, refusing pid:%d", olderPid, peerPid);
        break;
    case AttachOutcome::Unmapped:
        Log::error("LinkClient: cannot map the shared block");
        break;
    case AttachOutcome::Unsent:
        Log::error("LinkClient: cannot answer the attach of pid:%d", peerPid);
        break;
    case AttachOutcome::Attached:
        Log::info("LinkClient: attached to pid:%d", request.pid);
        return;
    }
    closeFd(channel);
    closeFd(memory);
    ::close(connection);
}

LinkClient::AttachOutcome LinkClient::attachLocked(int connection, int& channel, int& memory, int32_t pid,
                                                   uint64_t token, int32_t& olderPid)
{
    MessageBytes reply;
    if (attached_.load(std::memory_order_acquire) && serverAlive(kLivenessTimeoutMs)) {
        // The older server still answers: the newcomer gets the older
        // attachment's pid and token back, so its attach fails.
        olderPid = serverPid_.load();
        encodeAttachReply(reply, olderPid, token_);
        sendMessage(connection, reply, nullptr, 0, kTimeoutMs);
        return AttachOutcome::Refused;
    }
    dropServer();
    void* block = ::mmap(nullptr, kSharedBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    closeFd(memory);
    if (block == MAP_FAILED)
        return AttachOutcome::Unmapped;
    encodeAttachReply(reply, pid, token);
    if (!sendMessage(connection, reply, nullptr, 0, kTimeoutMs)) {
        ::munmap(block, kSharedBlockSize);
        return AttachOutcome::Unsent;
    }
    block_ = static_cast<uint8_t*>(block);
    channel_ = channel;
    channel = -1;
    connection_ = connection;
    token_ = token;
    serverPid_.store(pid, std::memory_order_release);
    attached_.store(true, std::memory_order_release);
    return AttachOutcome::Attached;
}

void LinkClient::dropServer()
{
    if (block_)
        ::munmap(block_, kSharedBlockSize);
    block_ = nullptr;
    closeFd(channel_);
    closeFd(connection_);
    token_ = 0;
    dropPending_ = false;
    serverPid_.store(0, std::memory_order_release);
    attached_.store(false, std::memory_order_release);
}

bool LinkClient::serverAlive(int timeoutMs)
{
    if (channel_ < 0)
        return false;
    MessageBytes request;
    encodeProcessRequest(request, KindAlive);
    if (!sendMessage(channel_, request, nullptr, 0, timeoutMs))
        return false;
    uint8_t buffer[kReceiveBufferSize];
    size_t size = 0;
    int none[1];
    const bool answered = receiveMessage(channel_, buffer, size, none, 1, timeoutMs) == ReceiveResult::Message;
    closeFd(none[0]);
    DecodedMessage reply;
    return answered && decodeMessage(buffer, size, reply) && reply.id == ProcessReply;
}

uint8_t* LinkClient::acquireBlock()
{
    if (!attached_.load(std::memory_order_acquire) || !lock_.try_lock())
        return nullptr;
    if (!block_ || dropPending_) {
        lock_.unlock();
        return nullptr;
    }
    return block_;
}

bool LinkClient::exchange(int32_t kind)
{
    auto* control = reinterpret_cast<SlaveControlHeader*>(block_);
    control->requestCounter = ++requestCounter_;
    MessageBytes request;
    encodeProcessRequest(request, kind);
    bool ok = sendMessage(channel_, request, nullptr, 0, kTimeoutMs);
    if (ok) {
        uint8_t buffer[kReceiveBufferSize];
        size_t size = 0;
        int none[1];
        DecodedMessage reply;
        ok = receiveMessage(channel_, buffer, size, none, 1, kTimeoutMs) == ReceiveResult::Message
          && decodeMessage(buffer, size, reply) && reply.id == ProcessReply;
        if (none[0] >= 0)
            ::close(none[0]);
    }
    if (!ok)
        dropPending_ = true;
    return ok;
}

void LinkClient::releaseBlock()
{
    // A failed request detaches: the server may be gone or stuck, and the
    // next attach brings a fresh block. The message thread lets it go, so
    // descriptors are only ever closed there.
    const bool drop = dropPending_;
    lock_.unlock();
    if (drop) {
        const char byte = 1;
        (void)!::write(wake_[1], &byte, 1);
    }
}

} // namespace tarvik::link
