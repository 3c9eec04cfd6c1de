#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tarvik::link {

// The client end of the link: what the device library inside a host runs.
// open() writes the pid file, registers the service socket
// "qxn_srv.v1:<pid>" in the private temporary folder and writes the params
// file; the application's server then attaches (handing over the request
// channel and the shared block) and answers one request per block.
//
// Only the user's own processes are let in: a connection from another user,
// or an attach request whose process id is not the connecting process's,
// is refused with a log line. While attached to a server that still
// answers, a second attach is refused (its pid and token are not echoed).
//
// Threads: open, close and destruction on one control thread; the link's
// message thread (attach and detach, the liveness check of an older
// server); acquireBlock, exchange and releaseBlock on the host's audio
// thread. The audio thread only tries the state lock "link": it never
// waits for the message thread, but exchange waits for the server's reply,
// at most 1000 ms (the request is the block's work).
class LinkClient {
public:
    // folder empty: the private temporary folder.
    explicit LinkClient(std::string folder = std::string());
    ~LinkClient();
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;

    // Control thread. False (logged) when a file or the socket cannot be made.
    bool open(int32_t sampleRate, int32_t blockSize);
    // Control thread: detaches, stops the message thread, removes the
    // service socket.
    void close();

    // Any thread.
    bool isAttached() const { return attached_.load(std::memory_order_acquire); }
    int32_t serverPid() const { return serverPid_.load(std::memory_order_acquire); }
    // Counted after the refusal's log line.
    uint64_t refusedConnections() const { return refused_.load(std::memory_order_acquire); }
    // Control thread (tests): waits until attached or detached, or the time passes.
    bool waitAttached(int timeoutMs) const;
    bool waitDetached(int timeoutMs) const;

    // Audio thread: takes the shared block for one request. Null (nothing
    // taken) when not attached or the message thread holds the link.
    uint8_t* acquireBlock();
    // Audio thread, between acquireBlock and releaseBlock: sends a request
    // of the kind (1 process, 2 alive) and waits for the reply. False when
    // it fails or times out; the client then detaches itself.
    bool exchange(int32_t kind);
    void releaseBlock();

private:
    void run();
    // A detach notice or a hang-up on the attached server's connection.
    void serviceConnection(int connection, short events);
    void accept();
    void attach(int connection, int32_t peerPid);
    enum class AttachOutcome { Refused, Unmapped, Unsent, Attached };
    // Under lock_: answers the attach request; on Attached the connection
    // and the channel are taken over (channel set to -1). memory is closed.
    AttachOutcome attachLocked(int connection, int& channel, int& memory, int32_t pid, uint64_t token,
                               int32_t& olderPid);
    // Under lock_: forgets the server (unmaps, closes).
    void dropServer();
    // Under lock_: whether the attached server answers a request of kind 2.
    bool serverAlive(int timeoutMs);

    std::string folder_;
    std::string servicePath_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};

    std::mutex lock_;  // "link": the server's state below
    int connection_ = -1;  // service connection of the attached server
    int channel_ = -1;     // request channel
    uint8_t* block_ = nullptr;
    uint64_t token_ = 0;
    uint32_t requestCounter_ = 0;
    bool dropPending_ = false;  // audio thread: a failed exchange
    std::atomic<bool> attached_{false};
    std::atomic<int32_t> serverPid_{0};
    std::atomic<uint64_t> refused_{0};
};

} // namespace tarvik::link
