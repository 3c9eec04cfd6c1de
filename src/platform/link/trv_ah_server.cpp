/*
 * Runs the application's end of the link. An attach gives the client one end of a socket pair and
 * the descriptor of a shared memory block, and a thread then answers the client's process requests
 * by running the registered callback on that block. The thread starts before the client is
 * contacted and drops readable requests until `clientPort` is set. Detach ends an attachment,
 * undoes an attach that failed after the thread's launch and opens each new attach, so it has to
 * cope with a half-filled record. The block survives a detach and is used again by the next
 * attach; destroy frees it.
 */
#include "platform/link/trv_ah_server.h"

#include "platform/folders/Folders.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkMessage.h"
#include "platform/link/LinkSocket.h"
#include "util/Log.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::link {

namespace {

// Same order as `announced` in the loop: period, computation, constraint, preemptible.
constexpr uint32_t kDefaultPolicy[4] = {289183, 12454, 289183, 1};

// The record's address tells it from other live records of this process; with the pid beside it,
// attach can tell whether a reply means this record.
uint64_t tokenOf(const trv_ah_server_t* self)
{
    return uint64_t(reinterpret_cast<uintptr_t>(self));
}

// Resetting to -1 makes a repeated call harmless; a second close of the same number could hit a
// descriptor opened since.
void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Makes the shared block: a memory file of the block's size mapped here.
bool makeBlock(trv_ah_server_t* self)
{
    // Left by an earlier attach, together with the open descriptor that is handed to the next
    // client.
    if (self->shmAddress) {
        Log::info("not allocating");
        return true;
    }
    // Sealed before it is mapped or passed: the client holds the descriptor
    // too and must not be able to cut the block under our mapping.
    const int fd = makeSealedBlock();
    if (fd < 0) {
        Log::info("mach_make_memory_entry failed!");
        return false;
    }
    void* address = ::mmap(nullptr, kSharedBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        ::close(fd);
        Log::info("mach_make_memory_entry failed!");
        return false;
    }
    // Filled in only when both steps worked, so a non-null address implies a valid size and
    // descriptor.
    self->shmAddress = address;
    self->shmSize = kSharedBlockSize;
    self->memoryEntry = fd;
    Log::info("shm vm_allocate success!");
    Log::info("mach_make_memory_entry success!");
    return true;
}

// Called after the mutex is released, so a send that waits its full 1000 ms does not block a
// registration; a detach still waits for it in the join.
void replyTo(int channel, uint32_t requestBits)
{
    MessageBytes reply;
    encodeProcessReply(reply, requestBits);
    // A reply that cannot go out within the time-out is dropped; the client
    // then takes the request as failed.
    sendMessage(channel, reply, nullptr, 0, kTimeoutMs);
}

// The callback must not call register or detach: the mutex is held and not recursive, and detach
// would join the very thread it runs on.
void clientGone(trv_ah_server_t* self)
{
    pthread_mutex_lock(&self->mutex);
    if (self->clientDeadCallback)
        self->clientDeadCallback(self->userData);
    pthread_mutex_unlock(&self->mutex);
    Log::info("trv_ah_server_loop one break");
}

} // namespace

trv_ah_server_t* trv_ah_server_create(const std::string& folder)
{
    auto* self = new (std::nothrow) trv_ah_server_t();
    if (!self)
        return nullptr;
    // Needed even if no attach follows, because destroy goes through detach, which locks it.
    pthread_mutex_init(&self->mutex, nullptr);
    self->pid = int32_t(::getpid());
    self->folder = folder.empty() ? getNodletTempDir() : folder;
    return self;
}

// Failure codes follow the steps: -1 null record, 1 block, 2 channel, 3 thread, 4 connection, 5
// peer check, 6 no valid reply, 7 refused. Connecting, sending and receiving may each wait 1000
// ms, so the caller can be held for some seconds.
int trv_ah_server_attach(trv_ah_server_t* self, int32_t clientPid)
{
    if (!self)
        return -1;
    Log::info("trv_ah_server_attach");
    // Joins an earlier thread and closes its descriptors before the fields are overwritten. It
    // also clears the callbacks, which is why they are registered after the attach.
    trv_ah_server_detach(self);
    Log::info("smh_addr:%p", self->shmAddress);
    if (!makeBlock(self))
        return 1;

    int channel[2];
    if (!makeChannel(channel)) {
        Log::info("mach_port_allocate rigths FAILED!");
        return 2;
    }
    self->serverPort = channel[0];
    self->channelPeer = channel[1];

    self->threadRunning.store(1, std::memory_order_release);
    if (pthread_create(&self->thread, nullptr, &trv_ah_server_loop, self) != 0) {
        Log::info("pthread_create FAILED!");
        // Back to 0 so that the detach below does not join a thread that never started.
        self->threadRunning.store(0, std::memory_order_release);
        trv_ah_server_detach(self);
        return 3;
    }

    const std::string path = servicePath(self->folder, clientPid);
    const int connection = clientPid > 0 ? connectTo(path, kTimeoutMs) : -1;
    if (connection < 0) {
        Log::info("bootstrap_look_up FAILED for pid:%d", clientPid);
        trv_ah_server_detach(self);
        return 4;
    }
    PeerCredentials peer;
    // The path only names a pid; the kernel's credentials confirm it before the channel and the
    // block are handed over. The connection is not in the record yet, so detach would not close
    // it.
    if (!peerCredentials(connection, peer) || !acceptsPeer(peer, ::geteuid(), pid_t(clientPid))) {
        Log::error("trv_ah_server_attach: refused the process at %s (pid:%d uid:%u, expected pid:%d uid:%u)",
                   path.c_str(), int(peer.pid), unsigned(peer.uid), clientPid, unsigned(::geteuid()));
        ::close(connection);
        trv_ah_server_detach(self);
        return 5;
    }
    Log::info("found remote port %s", kServiceNamePattern);
    // Set before the request goes out: the client may send its first
    // process request right after its reply, and the thread answers only
    // while a client is set (without callbacks it answers without work).
    self->clientPort.store(connection, std::memory_order_release);

    MessageBytes request;
    encodeAttachRequest(request, self->pid, tokenOf(self), self->shmSize);
    const int handed[2] = {self->channelPeer, self->memoryEntry};
    bool accepted = sendMessage(connection, request, handed, 2, kTimeoutMs);
    // The client holds its own copy now: its end closes when it goes.
    closeDescriptor(self->channelPeer);
    bool refused = false;
    if (accepted) {
        uint8_t buffer[kReceiveBufferSize];
        size_t size = 0;
        int none[1];
        DecodedMessage reply;
        accepted = receiveMessage(connection, buffer, size, none, 1, kTimeoutMs) == ReceiveResult::Message
                && decodeMessage(buffer, size, reply) && reply.id == AttachReply;
        // Another application's pid and token: the client serves that one.
        refused = accepted && (reply.pid != self->pid || reply.token != tokenOf(self));
        accepted = accepted && !refused;
        if (none[0] >= 0)
            ::close(none[0]);
    }
    if (!accepted) {
        trv_ah_server_detach(self);
        if (refused)
            Log::info("trv_ah_server_attach: pid:%d is attached to another application", clientPid);
        return refused ? kAttachRefused : 6;
    }
    // Set last, so it is non-zero only after a matching reply.
    self->clientPid.store(clientPid, std::memory_order_release);
    return 0;
}

void trv_ah_server_register(trv_ah_server_t* self, trv_ah_server_t::ProcessCallback process,
                            trv_ah_server_t::ClientDeadCallback clientDead, void* userData)
{
    if (!self)
        return;
    // One lock around the three fields keeps the thread from pairing a new callback with old user
    // data.
    pthread_mutex_lock(&self->mutex);
    self->processCallback = process;
    self->clientDeadCallback = clientDead;
    self->userData = userData;
    pthread_mutex_unlock(&self->mutex);
}

void* trv_ah_server_loop(void* arg)
{
    auto* self = static_cast<trv_ah_server_t*>(arg);
    Log::info("trv_ah_server_loop in ");
    std::memcpy(self->policy, kDefaultPolicy, sizeof self->policy);
    uint8_t buffer[kReceiveBufferSize];
    while (!self->stop.load(std::memory_order_acquire)) {
        size_t size = 0;
        int fds[2];
        const ReceiveResult got = receiveMessage(self->serverPort, buffer, size, fds, 2, kTimeoutMs);
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);  // nothing travels this way with a request
        // Detach sets `stop` before it shuts the channel down, so a receive woken that way ends
        // here and is not taken for the client's exit.
        if (self->stop.load(std::memory_order_acquire))
            break;
        const int client = self->clientPort.load(std::memory_order_acquire);
        if (got == ReceiveResult::TimedOut) {
            Log::info("trv_ah_server_loop: MACH_RCV_TIMED_OUT");
            if (client >= 0 && peerGone(client)) {
                clientGone(self);
                break;
            }
            continue;
        }
        if (got == ReceiveResult::Closed && client >= 0) {
            // The client's end of the channel closed: its process is gone.
            clientGone(self);
            break;
        }
        DecodedMessage request;
        const bool decoded = got == ReceiveResult::Message && decodeMessage(buffer, size, request);
        if (decoded && client < 0)
            continue;  // the attach is not finished
        if (!decoded || request.id != ProcessRequest) {
            Log::info("trv_ah_server_loop other break");
            break;
        }
        if (request.kind == KindProcess) {
            const auto* control = static_cast<const SlaveControlHeader*>(self->shmAddress);
            const uint32_t announced[4] = {control->period, control->computation, control->constraint,
                                           control->preemptible};
            // The period can only shrink during a thread's life. From 289183, an announced 145000
            // is taken; a later 200000 is not, and 0 is ignored.
            if (announced[0] != 0 && announced[0] < self->policy[0]
                && std::memcmp(announced, self->policy, sizeof announced) != 0)
                std::memcpy(self->policy, announced, sizeof announced);
            pthread_mutex_lock(&self->mutex);
            if (self->processCallback)
                self->processCallback(static_cast<uint8_t*>(self->shmAddress) + kSharedInfoOffset, self->userData);
            pthread_mutex_unlock(&self->mutex);
        }
        // Counted before the reply goes out, so a request whose reply is dropped counts too.
        self->requests.fetch_add(1, std::memory_order_relaxed);
        replyTo(self->serverPort, request.bits);
    }
    // `threadRunning` stays 1 when the loop ends by itself, so detach still joins the thread.
    Log::info("trv_ah_server_loop out");
    return nullptr;
}

void trv_ah_server_detach(trv_ah_server_t* self)
{
    if (!self)
        return;
    Log::info("trv_ah_server_detach");
    pthread_mutex_lock(&self->mutex);
    self->processCallback = nullptr;
    pthread_mutex_unlock(&self->mutex);
    self->stop.store(1, std::memory_order_release);
    // Taking the descriptor out means a second detach finds -1 and sends no second notice.
    int client = self->clientPort.exchange(-1, std::memory_order_acq_rel);
    if (client >= 0) {
        MessageBytes notice;
        encodeDetachNotice(notice, self->pid, tokenOf(self), false);
        sendMessage(client, notice, nullptr, 0, kTimeoutMs);
    }
    // Wakes a receive in progress. Descriptors the thread may still look at
    // are closed only after the join.
    if (self->serverPort >= 0)
        ::shutdown(self->serverPort, SHUT_RDWR);
    if (self->threadRunning.exchange(0, std::memory_order_acq_rel))
        pthread_join(self->thread, nullptr);
    closeDescriptor(client);
    closeDescriptor(self->serverPort);
    closeDescriptor(self->channelPeer);
    Log::info("trv_ah_server_detach, calling registered server_dead1");
    // Read without the mutex because the thread has been joined and registration belongs to this
    // same control thread.
    if (self->clientDeadCallback) {
        Log::info("trv_ah_server_detach, calling registered server_dead2");
        self->clientDeadCallback(self->userData);
    }
    Log::info("trv_ah_server_detach, calling registered server_dead3");
    self->clientDeadCallback = nullptr;
    // Only after the join: cleared earlier, the thread could miss the stop and run on.
    self->stop.store(0, std::memory_order_release);
    self->clientPid.store(0, std::memory_order_release);
}

void trv_ah_server_destroy(trv_ah_server_t* self)
{
    if (!self)
        return;
    Log::info("trv_ah_server_destroy");
    // The thread reads the block, so it must be joined before the unmapping.
    trv_ah_server_detach(self);
    closeDescriptor(self->memoryEntry);
    if (self->shmAddress)
        ::munmap(self->shmAddress, self->shmSize);
    pthread_mutex_destroy(&self->mutex);
    delete self;
}

} // namespace tarvik::link
