// A JACK server that does not take the audio library's first client (one
// still starting: its socket accepts and hangs up) has its devices listed
// once it answers; a server gone leaves no socket that counts as listening.
#include "devices/audio/JackServerRetry.h"
#include "devices/jack/JackProbe.h"
#include "devices/jack/PrivateJackServer.h"
#include "devices/manager/DeviceManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvik::test {
namespace {

// Listens at a JACK server's socket and hangs up on every client, as a
// server does that cannot take clients yet.
class HangingUpSocket {
public:
    explicit HangingUpSocket(const std::string& path) : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ::unlink(path.c_str());
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
                  && ::listen(fd_, 16) == 0;
        thread_ = std::thread([this] {
            while (!done_.load()) {
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0)
                    return;
                accepted_.fetch_add(1);
                ::close(client);
            }
        });
    }
    ~HangingUpSocket()
    {
        done_.store(true);
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    bool listening() const { return listening_; }
    int accepted() const { return accepted_.load(); }

private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> done_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

TEST(LateJackServer, ItsDevicesAreListedOnceItTakesTheClient)
{
    const std::string name = "nodlet-late-" + std::to_string(::getpid());
    PrivateJackServer server(name, 48000);
    LogCapture log;
    HangingUpSocket starting(JackServerRetry::serverSocketPath());
    ASSERT_TRUE(starting.listening());
    ASSERT_TRUE(JackServerRetry::serverListens());
    DeviceManager::destroy();
    DeviceManager* devices = DeviceManager::instance();
    devices->setJackClientName("Nodlet-late-" + std::to_string(::getpid()));
    auto init = std::async(std::launch::async, [devices] { devices->init(); });
    // The real server binds the socket's path once the first client was
    // turned away; until then the hanging-up socket answers.
    while (starting.accepted() == 0 && init.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    }
    ASSERT_TRUE(server.start());
    init.get();
    EXPECT_GE(jackDeviceIndex(*devices), 0);
    EXPECT_TRUE(log.contains("did not take the client"));
    DeviceManager::destroy();
}

TEST(LateJackServer, ASocketLeftByAServerThatDiedDoesNotListen)
{
    PrivateJackServer server("nodlet-gone-" + std::to_string(::getpid()), 48000);
    EXPECT_FALSE(JackServerRetry::serverListens());
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(JackServerRetry::serverListens());
    server.kill(SIGKILL);
    EXPECT_FALSE(JackServerRetry::serverListens());
}

} // namespace
} // namespace tarvik::test
