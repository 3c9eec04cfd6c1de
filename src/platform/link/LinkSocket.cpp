/*
 * Carries the link's messages and file descriptors over local sockets that keep packet borders,
 * checks who is at the other end, and makes and checks the memory block that both sides map. One
 * side listens at the path from servicePath and the other connects to it; what peerCredentials
 * reports is judged by acceptsPeer. sendMessage and receiveMessage work the same on such a
 * connection and on a pair from makeChannel. The sockets made here are non-blocking, so any
 * waiting happens in poll under the caller's timeout. Descriptors that are returned belong to the
 * caller.
 */
#include "platform/link/LinkSocket.h"

#include "platform/link/LinkLayout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvik::link {

namespace {

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room in sun_path for its ending zero, which the copy below includes.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool waitForEvents(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A poll that ends only with an error or a hang-up, without the wanted event, counts as a
        // failure.
        return n > 0 && (p.revents & events) != 0;
    }
}

} // namespace

std::string servicePath(const std::string& folder, int32_t pid)
{
    char name[32];
    std::snprintf(name, sizeof name, kServiceNamePattern, pid);
    std::string path = folder + "/" + name;
    sockaddr_un address;
    // A path too long for a socket address comes back empty, and listenAt and connectTo refuse an
    // empty path.
    return fillAddress(path, address) ? path : std::string();
}

bool peerCredentials(int fd, PeerCredentials& out)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    out.pid = cred.pid;
    out.uid = cred.uid;
    return true;
}

bool acceptsPeer(const PeerCredentials& peer, uid_t ownUid, pid_t expectedPid)
{
    if (peer.pid <= 0 || peer.uid != ownUid)
        return false;
    // An expectedPid of 0 or less accepts any process of the same user.
    return expectedPid <= 0 || peer.pid == expectedPid;
}

int listenAt(const std::string& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    struct stat st{};
    // lstat looks at the entry itself, so a symbolic link is refused and not followed. An old
    // socket has to be unlinked because bind fails on a name that exists.
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a socket of our own may be replaced (one left by a client
        // that died).
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return -1;
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    ::chmod(path.c_str(), 0600);
    return fd;
}

int connectTo(const std::string& path, int timeoutMs)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        if (error == EAGAIN || error == EINPROGRESS) {
            socklen_t length = sizeof error;
            error = waitForEvents(fd, POLLOUT, timeoutMs) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
                  ? error
                  : ETIMEDOUT;
        }
        if (error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool makeChannel(int fds[2])
{
    return ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0;
}

bool sendMessage(int fd, const MessageBytes message, const int* fds, int fdCount, int timeoutMs)
{
    // Two descriptors are the most that the control buffer below has room for.
    if (fd < 0 || fdCount < 0 || fdCount > 2)
        return false;
    iovec io{const_cast<uint8_t*>(message), kMessageSize};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (fdCount > 0) {
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(size_t(fdCount) * sizeof(int));
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(size_t(fdCount) * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds, size_t(fdCount) * sizeof(int));
    }
    // A packet goes out whole or not at all, so there is no remainder to send. If the queue is
    // full or a signal interrupts the first try, it waits for room once and tries a second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default
        // ends the process; this way it is an ordinary error.
        const ssize_t sent = ::sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == ssize_t(kMessageSize))
            return true;
        if (sent >= 0 || (errno != EAGAIN && errno != EINTR))
            return false;
        if (!waitForEvents(fd, POLLOUT, timeoutMs))
            return false;
    }
    return false;
}

ReceiveResult receiveMessage(int fd, uint8_t (&buffer)[kReceiveBufferSize], size_t& size, int* fds, int maxFds,
                             int timeoutMs)
{
    size = 0;
    // Every slot is set before the first return, so on any result the caller can tell received
    // descriptors from empty slots.
    for (int i = 0; i < maxFds; ++i)
        fds[i] = -1;
    // poll ignores a negative descriptor and would just sit out the timeout, so this case is
    // answered first.
    if (fd < 0)
        return ReceiveResult::Failed;
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return ReceiveResult::TimedOut;
    // A hang-up also ends the poll with n above 0. The recvmsg below then delivers a message still
    // queued before the end of the connection is reported.
    if (n < 0)
        return ReceiveResult::Failed;
    iovec io{buffer, kReceiveBufferSize};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive, leaving no
        // moment in which a program started by another thread could inherit them.
        got = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return errno == EAGAIN ? ReceiveResult::TimedOut : ReceiveResult::Failed;
    int kept = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received;
            std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            // Received descriptors are already open in this process, so those beyond maxFds must
            // be closed here or they would leak.
            if (kept < maxFds)
                fds[kept++] = received;
            else
                ::close(received);
        }
    }
    // Zero bytes normally mean that the peer has closed. If descriptors were kept, the result is
    // still Message, so that the caller learns of them.
    if (got == 0 && kept == 0)
        return ReceiveResult::Closed;
    // A cut packet gets size 165 below, which decodeMessage refuses like any other size but 156.
    size = size_t(got);
    // A packet cut short by the buffer is not a message of the link.
    if (header.msg_flags & MSG_TRUNC)
        size = kReceiveBufferSize + 1;
    return ReceiveResult::Message;
}

int makeSealedBlock()
{
    const int fd = ::memfd_create("nodlet-link", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    // The size has to be set before the seals, since F_SEAL_GROW forbids enlarging the new, empty
    // file. F_SEAL_SEAL keeps either side from adding further seals later, such as one against
    // writing.
    if (::ftruncate(fd, off_t(kSharedBlockSize)) != 0
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isSealedBlock(int fd)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != kSharedBlockSize)
        return false;
    // Size alone is not enough: without the shrink seal the other process could cut the file after
    // this check, and touching a mapped page past its end raises SIGBUS. A file that does not
    // support seals gives a negative result and is refused.
    const int seals = ::fcntl(fd, F_GET_SEALS);
    constexpr int kNeeded = F_SEAL_SHRINK | F_SEAL_GROW;
    return seals >= 0 && (seals & kNeeded) == kNeeded;
}

bool peerGone(int fd)
{
    // Only POLLRDHUP has to be asked for, as poll reports the other three unasked. The zero
    // timeout makes this a check without waiting, and unread data does not count as gone.
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0;
}

} // namespace tarvik::link
