#pragma once
#include <netinet/in.h>
#include <unistd.h>

#include <string>

namespace tarvik {

// The UDP socket of one configured OSC server (a destination of the OSC
// client) and the resolved address it sends to. Shared: the client's server
// list and every queued send hold it, so a send never uses a closed socket;
// the last holder closes it. Immutable once made; any thread.
struct OSCServerSocket {
    sockaddr_in destination{};
    int fd = -1;
    // The server's name, for the monitor's outgoing lines.
    std::string name;

    OSCServerSocket() = default;
    OSCServerSocket(const OSCServerSocket&) = delete;
    OSCServerSocket& operator=(const OSCServerSocket&) = delete;
    ~OSCServerSocket()
    {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace tarvik
