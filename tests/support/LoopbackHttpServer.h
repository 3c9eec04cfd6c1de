#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace tarvik::test {

// A small HTTP/1.0 server on 127.0.0.1 (a free port) for download tests:
// each path answers with a fixed reply; "hold" replies send their headers
// and then stall until the client gives up or the server stops. One
// connection at a time; stops when destroyed.
class LoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;
        // Claimed length when the body is cut short (0: the body's own).
        size_t claimedLength = 0;
        bool hold = false;
    };

    LoopbackHttpServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Set before the requests that use them.
    std::map<std::string, Reply> replies;
    std::atomic<int> requests{0};

private:
    bool waitReadable(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    void serve()
    {
        while (!stop_) {
            if (!waitReadable(fd_, 20))
                continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            handle(client);
            ::close(client);
        }
    }

    void handle(int client)
    {
        std::string request;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (!waitReadable(client, 20))
                continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        ++requests;
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        auto it = replies.find(path);
        Reply reply = it != replies.end() ? it->second : Reply{404, "not here", "", 0, false};
        std::string head = "HTTP/1.0 " + std::to_string(reply.status) + " Status\r\n";
        head += "Content-Length: " +
                std::to_string(reply.claimedLength ? reply.claimedLength : reply.body.size()) + "\r\n";
        if (!reply.location.empty())
            head += "Location: " + reply.location + "\r\n";
        head += "\r\n";
        send(client, head + reply.body);
        if (reply.hold) {
            // Stall until the client hangs up or the test ends.
            while (!stop_) {
                if (waitReadable(client, 20) && ::recv(client, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
        }
    }

    static void send(int client, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tarvik::test
