/*
 * Repeats a failed client open for as long as a listening test passes. The socket path is built
 * from the environment and the effective user id; run() itself uses it only for logging.
 */
#include "devices/audio/JackServerRetry.h"

#include "util/Log.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvik {

std::string JackServerRetry::serverSocketPath()
{
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    // An empty variable counts as unset; user 1000 then gets /dev/shm/jack_default_1000_0.
    const std::string server = named && *named ? named : "default";
    // A promiscuous server is shared by every user and named for none.
    const unsigned uid = std::getenv("JACK_PROMISCUOUS_SERVER") ? 0u : unsigned(::geteuid());
    return "/dev/shm/jack_" + server + "_" + std::to_string(uid) + "_0";
}

bool JackServerRetry::serverListens()
{
    const std::string path = serverSocketPath();
    sockaddr_un address{};
    // Equal length is refused too, since the copy below includes the terminating zero.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return taken;
}

bool JackServerRetry::run(const std::function<bool()>& open, const std::function<bool()>& listens, int tries,
                          std::chrono::milliseconds interval)
{
    if (open())
        return true;
    // Counts from 2 because the call above was the first try; the defaults thus sleep at most 19
    // times 250 ms, 4.75 s in all.
    for (int attempt = 2; attempt <= tries; ++attempt) {
        if (!listens())
            return false;
        if (attempt == 2)
            Log::info("JACK: the server at %s did not take the client; asking again every %d ms",
                      serverSocketPath().c_str(), int(interval.count()));
        std::this_thread::sleep_for(interval);
        if (open()) {
            Log::info("JACK: the server took the client at try %d", attempt);
            return true;
        }
    }
    // With tries at 1 or below the loop never ran, and the failure goes unlogged.
    if (tries > 1)
        Log::error("JACK: the server did not take the client in %d tries", tries);
    return false;
}

} // namespace tarvik
