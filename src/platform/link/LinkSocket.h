#pragma once
#include "platform/link/LinkMessage.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tarvik::link {

// The local sockets that carry the link's messages (sequenced packets, so
// one message is one packet) and the checks on the process at the other
// end. A client registers its service as a listening socket named
// "qxn_srv.v1:<pid>" inside the private temporary folder.
//
// Threads: plain functions on caller-owned descriptors; every wait is a
// poll bounded by its time-out. None allocates or logs.

constexpr int kTimeoutMs = 1000;
constexpr const char* kServiceNamePattern = "qxn_srv.v1:%d";

// folder + "/" + "qxn_srv.v1:<pid>"; empty when it does not fit a socket
// address.
std::string servicePath(const std::string& folder, int32_t pid);

// Who is at the other end of a connected socket (SO_PEERCRED).
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
bool peerCredentials(int fd, PeerCredentials& out);
// Only the user's own processes may use the link, and where the peer's
// process id is known (the pid file names it) it must be that one.
bool acceptsPeer(const PeerCredentials& peer, uid_t ownUid, pid_t expectedPid);

// A listening socket at path (a stale socket file of ours is replaced;
// anything else at the path is refused). -1 on failure.
int listenAt(const std::string& path);
// Connects to the listening socket at path within timeoutMs; -1 on failure.
int connectTo(const std::string& path, int timeoutMs);
// A connected pair for the request channel; false on failure.
bool makeChannel(int fds[2]);

// Sends one 156-byte message with up to two descriptors beside it, waiting
// at most timeoutMs for room. False on failure or time-out.
bool sendMessage(int fd, const MessageBytes message, const int* fds, int fdCount, int timeoutMs);

enum class ReceiveResult { Message, TimedOut, Closed, Failed };
// Waits at most timeoutMs for one packet into a 164-byte buffer; stores
// its size and up to maxFds received descriptors (further ones are
// closed; the caller owns and closes those handed out, -1 where none).
ReceiveResult receiveMessage(int fd, uint8_t (&buffer)[kReceiveBufferSize], size_t& size, int* fds, int maxFds,
                             int timeoutMs);

// The shared block as a memory file of kSharedBlockSize bytes, sealed so
// that neither side can shrink or grow it (a mapping of a shrunk file
// faults on touch), nor lift the seals. -1 on failure.
int makeSealedBlock();
// Whether fd is such a block: exactly kSharedBlockSize bytes and sealed
// against shrinking and growing. What a peer hands over is mapped only then.
bool isSealedBlock(int fd);

// True when the connection's peer has gone (hang-up or error), without
// waiting.
bool peerGone(int fd);

} // namespace tarvik::link
