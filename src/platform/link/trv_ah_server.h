#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>

namespace tarvik::link {

// The server end of the link: the application, which runs its patch for
// every process request of the client library. One record per attach
// attempt, owned by the slave device.
//
// Attach finds the client's service socket by the client's process id,
// checks that the process there is the user's own and the one the pid file
// names, and hands it two descriptors with the attach request: one end of
// a private request channel and the shared block (POSIX shared memory of
// 0x41000 bytes). The server thread then answers every process request on
// that channel; detach sends the detach notice, ends the thread and calls
// the client-dead callback.
//
// Threads: create, attach, registerCallbacks, detach and destroy on one
// control thread (the GUI thread); the loop on the record's own thread.
// `mutex` is held around every call of the process callback, around the
// thread's call of the client-dead callback and around the registration
// and clearing of the callbacks, so no process callback runs once detach
// returns. Log lines come from the control thread and from the server
// thread only when it waits (time-outs, start and end), never around a
// request.
struct trv_ah_server_t {
    using ProcessCallback = void (*)(void* sharedInfo, void* userData);
    using ClientDeadCallback = void (*)(void* userData);

    int32_t pid = 0;
    std::atomic<int32_t> clientPid{0};
    std::atomic<int> clientPort{-1};  // connection to the client's service socket
    int serverPort = -1;              // our end of the request channel
    int channelPeer = -1;             // the end handed to the client with the attach
    int memoryEntry = -1;             // descriptor of the shared block
    uint64_t shmSize = 0;
    void* shmAddress = nullptr;
    ProcessCallback processCallback = nullptr;
    ClientDeadCallback clientDeadCallback = nullptr;
    void* userData = nullptr;
    pthread_mutex_t mutex;
    pthread_t thread{};
    std::atomic<uint32_t> threadRunning{0};
    std::atomic<uint32_t> stop{0};
    // The client's announced scheduling (period, computation, constraint,
    // preemptible), kept for the log and for a later policy layer.
    uint32_t policy[4] = {};
    // Where the client's service socket lies (the private temporary folder).
    std::string folder;
    // Answered requests since attach (tests and the log).
    std::atomic<uint64_t> requests{0};
};

// A zeroed record with its mutex; null when it cannot be made. folder
// empty: the private temporary folder.
trv_ah_server_t* trv_ah_server_create(const std::string& folder = std::string());
// 0 on success, non-zero on failure (logged; the record is left detached):
// kAttachRefused when the client answered that it serves another
// application, which still answers it.
constexpr int kAttachRefused = 7;
int trv_ah_server_attach(trv_ah_server_t* self, int32_t clientPid);
// Registers the callbacks and the user data under the record's mutex, with
// the client's pid, right after a successful attach.
void trv_ah_server_register(trv_ah_server_t* self, trv_ah_server_t::ProcessCallback process,
                            trv_ah_server_t::ClientDeadCallback clientDead, void* userData);
// The server thread's body.
void* trv_ah_server_loop(void* self);
void trv_ah_server_detach(trv_ah_server_t* self);
// Detaches, then frees the shared block and the record. Null is ignored.
void trv_ah_server_destroy(trv_ah_server_t* self);

} // namespace tarvik::link
