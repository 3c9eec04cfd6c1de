#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace tarvik {

// One running program per user: the first start listens on a Unix-domain
// socket in the user's private runtime folder; a later start hands the files
// it was asked to open to it and ends. Only a peer of the same user is
// heard (its credentials are checked on each connection).
//
// Wire form: the client sends each path followed by a NUL byte and shuts its
// sending side; the server answers one byte 1 once it has taken the list.

// The folder of the socket: $XDG_RUNTIME_DIR/nodlet when the runtime folder
// is set and usable, else /tmp/nodlet-<uid>. Made with mode 0700 (an
// existing one must be the user's own real folder); "" when no private
// folder can be had.
std::string PInstanceFolder();
// PInstanceFolder() + "/instance.sock" ("" without a folder).
std::string PInstanceSocketPath();

// The running program's side. GUI thread.
class PInstanceServer {
public:
    PInstanceServer() = default;
    ~PInstanceServer();
    PInstanceServer(const PInstanceServer&) = delete;
    PInstanceServer& operator=(const PInstanceServer&) = delete;

    // Listens at path. False when another program already answers there or
    // the socket cannot be made; a stale socket file left by an ended
    // program is replaced.
    bool listen(const std::string& path);
    bool listening() const { return fd_ >= 0; }

    // Takes the lists of the peers that finished sending, each peer's paths
    // in order, and never waits: new peers are accepted and read as far as
    // they have sent, and the rest is read by later calls. A peer of another
    // user, one that sends more than 64 KB or one not done within a second
    // gives nothing; at most 16 peers are heard at once.
    std::vector<std::string> take();

    // Stops listening, drops the peers still sending and removes the socket
    // file.
    void close();

private:
    struct Peer {
        int fd;
        std::chrono::steady_clock::time_point since;
        std::string request;
    };
    enum class Progress { Waiting, Complete, Failed };
    // Reads what the peer has sent so far, a bounded amount, without waiting.
    static Progress readSome(Peer& peer);

    int fd_ = -1;
    std::string path_;
    std::vector<Peer> peers_;
};

// The later start's side: hands files to the program listening at path.
// True once that program confirmed it took them; false when none listens
// there (or it is of another user, or it does not answer within 5 seconds).
bool PHandOverFiles(const std::string& path, const std::vector<std::string>& files);

} // namespace tarvik
