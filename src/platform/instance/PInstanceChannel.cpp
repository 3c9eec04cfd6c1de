#include "platform/instance/PInstanceChannel.h"

#include "platform/folders/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr size_t kMaxRequestBytes = 64 * 1024;
constexpr auto kPeerTime = std::chrono::seconds(1);
constexpr int kAnswerMs = 5000;
// Peers heard at once, and new ones accepted per take(): a crowd of silent
// connections costs a bounded amount of work per GUI tick.
constexpr size_t kMaxPeers = 16;
constexpr size_t kAcceptsPerTake = 8;
// Bytes read from one peer per take().
constexpr size_t kReadPerTake = 16 * 1024;

bool socketAddressOf(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool samePeer(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Connected socket to path, -1 when nobody listens.
int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!socketAddressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool waitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

} // namespace

std::string PInstanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const std::string folder = std::string(runtime) + "/nodlet";
        if (makePrivateFolder(folder))
            return folder;
    }
    const std::string folder = "/tmp/nodlet-" + std::to_string(::getuid());
    return makePrivateFolder(folder) ? folder : std::string();
}

std::string PInstanceSocketPath()
{
    const std::string folder = PInstanceFolder();
    return folder.empty() ? std::string() : folder + "/instance.sock";
}

PInstanceServer::~PInstanceServer()
{
    close();
}

bool PInstanceServer::listen(const std::string& path)
{
    close();
    sockaddr_un address;
    if (!socketAddressOf(path, address))
        return false;
    if (const int other = connectTo(path); other >= 0) {
        ::close(other);
        return false;
    }
    // Nobody answers: a socket file left behind is replaced, anything else
    // at the path is kept.
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
            return false;
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const mode_t previous = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

PInstanceServer::Progress PInstanceServer::readSome(Peer& peer)
{
    char buffer[4096];
    for (size_t read = 0; read < kReadPerTake;) {
        const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return Progress::Complete;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Progress::Waiting : Progress::Failed;
        }
        if (peer.request.size() + size_t(n) > kMaxRequestBytes)
            return Progress::Failed;
        peer.request.append(buffer, size_t(n));
        read += size_t(n);
    }
    return Progress::Waiting;
}

std::vector<std::string> PInstanceServer::take()
{
    std::vector<std::string> files;
    if (fd_ < 0)
        return files;
    const auto now = std::chrono::steady_clock::now();
    // Beyond the peers heard at once, new ones wait in the listen queue
    // until earlier ones are done or dropped.
    for (size_t accepted = 0; accepted < kAcceptsPerTake && peers_.size() < kMaxPeers; ++accepted) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (!samePeer(fd)) {
            ::close(fd);
            continue;
        }
        peers_.push_back(Peer{fd, now, {}});
    }
    for (auto it = peers_.begin(); it != peers_.end();) {
        const Progress progress = readSome(*it);
        if (progress == Progress::Waiting && now - it->since < kPeerTime) {
            ++it;
            continue;
        }
        if (progress == Progress::Complete) {
            const std::string& request = it->request;
            size_t start = 0;
            while (start < request.size()) {
                const size_t end = request.find('\0', start);
                if (end == std::string::npos)
                    break; // an unterminated last path is cut: dropped
                if (end > start)
                    files.push_back(request.substr(start, end - start));
                start = end + 1;
            }
            const char taken = 1;
            (void)::send(it->fd, &taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(it->fd);
        it = peers_.erase(it);
    }
    return files;
}

void PInstanceServer::close()
{
    for (const Peer& peer : peers_)
        ::close(peer.fd);
    peers_.clear();
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    path_.clear();
}

bool PHandOverFiles(const std::string& path, const std::vector<std::string>& files)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return false;
    bool ok = samePeer(fd);
    std::string request;
    for (const std::string& file : files)
        if (!file.empty() && file.find('\0') == std::string::npos)
            request.append(file).push_back('\0');
    for (size_t sent = 0; ok && sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        sent += n > 0 ? size_t(n) : 0;
    }
    ::shutdown(fd, SHUT_WR);
    char answer = 0;
    ok = ok && waitFor(fd, POLLIN, kAnswerMs) && ::recv(fd, &answer, 1, 0) == 1 && answer == 1;
    ::close(fd);
    return ok;
}

} // namespace tarvik
