/*
 * Tests the local socket through which a program started later hands its file names to the one
 * already running. The sender waits for an answer while the server does its work inside take(), so
 * the tests run the sender in a thread or child process and keep calling take() meanwhile. Other
 * tests connect by hand to play silent peers, leave a dead socket file behind, or connect as
 * another user. Closing the server removes the socket file and drops the peers still connected.
 */
#include "platform/instance/PInstanceChannel.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvik {
namespace {

using test::ScratchFolder;

// Runs take() until something arrives or a few seconds passed.
std::vector<std::string> takeWhileWaiting(PInstanceServer& server, std::future<bool>& sender)
{
    std::vector<std::string> files;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The short wait on the sender also serves as the pause between two rounds. The loop goes on
    // until the sender's call has returned, not just until the first file, and the deadline keeps
    // a sender without an answer from hanging the test here.
    while (sender.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        for (std::string& file : server.take())
            files.push_back(std::move(file));
    }
    return files;
}

TEST(PInstanceChannel, ALaterStartHandsItsFilesToTheRunningOne)
{
    ScratchFolder folder;
    const std::string path = folder / "instance.sock";
    PInstanceServer server;
    ASSERT_TRUE(server.listen(path));
    EXPECT_TRUE(server.take().empty());

    // The last name contains a line break, which is legal in a file name, so names cannot be
    // separated by lines on the way.
    const std::vector<std::string> files = {"/home/u/Song A.nodlet", "/home/u/kick.wav", "/tmp/x\ny.nodlet"};
    // The launch policy is needed: a deferred task would not start until get(), and the waiting
    // loop would run into its deadline.
    auto sender = std::async(std::launch::async, [&] { return PHandOverFiles(path, files); });
    EXPECT_EQ(takeWhileWaiting(server, sender), files);
    EXPECT_TRUE(sender.get());

    // A second program cannot take over the running one's socket.
    PInstanceServer second;
    EXPECT_FALSE(second.listen(path));

    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Group and others have no rights on the socket file.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    server.close();
    // Once the file is gone a later start finds nobody to hand over to, and the false result tells
    // it so.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(PHandOverFiles(path, files));
}

// Connects without the client code, so that a test can decide what is sent and when. The
// connection succeeds as soon as it is queued, before the server calls take(). The caller owns the
// descriptor and has to close it.
int connectedPeer(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// Peers that connect and send nothing yet hold nobody up: the taker returns
// at once, hears a later start meanwhile, and still hears a silent peer
// that sends its list afterwards.
TEST(PInstanceChannel, SilentPeersNeverHoldTheTaker)
{
    ScratchFolder folder;
    const std::string path = folder / "instance.sock";
    PInstanceServer server;
    ASSERT_TRUE(server.listen(path));
    std::vector<int> silent;
    for (int k = 0; k < 5; ++k)
        silent.push_back(connectedPeer(path));
    EXPECT_TRUE(server.take().empty());

    const char late[] = "/home/u/late.wav";
    // sizeof counts the terminating zero, which marks the end of the name in the stream. Shutting
    // down the sending side afterwards ends the list, while the other direction stays open for the
    // answer.
    ASSERT_EQ(::send(silent[0], late, sizeof late, MSG_NOSIGNAL), ssize_t(sizeof late));
    ::shutdown(silent[0], SHUT_WR);
    const std::vector<std::string> files = {"/home/u/Song.nodlet"};
    auto sender = std::async(std::launch::async, [&] { return PHandOverFiles(path, files); });
    std::vector<std::string> taken = takeWhileWaiting(server, sender);
    EXPECT_TRUE(sender.get());
    // The order in which two peers are heard is not fixed, so the names are sorted. Capital S
    // sorts before small l, hence the expected order.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"/home/u/Song.nodlet", late}));
    char answer = 0;
    // The answer to an accepted list is a single byte with the value 1.
    EXPECT_EQ(::recv(silent[0], &answer, 1, 0), 1);
    EXPECT_EQ(answer, 1);

    server.close();
    for (int fd : silent) {
        // A result of 0 means the other side closed the connection. That holds for the first peer
        // too, as its answer byte was already read above.
        EXPECT_EQ(::recv(fd, &answer, 1, 0), 0) << "dropped when the server closes";
        ::close(fd);
    }
}

TEST(PInstanceChannel, AStaleSocketIsReplacedOtherFilesAreKept)
{
    ScratchFolder folder;
    // A socket file whose program ended without removing it.
    const std::string stale = folder / "stale.sock";
    {
        // Binding creates the file and closing the descriptor does not remove it, so what remains
        // is a socket that nobody answers.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    PInstanceServer server;
    EXPECT_TRUE(server.listen(stale));

    // A regular file at the path is not a leftover socket: listening has to fail and the content
    // must survive, which the last check reads back.
    const std::string plain = folder.write("plain.sock", "data");
    PInstanceServer other;
    EXPECT_FALSE(other.listen(plain));
    EXPECT_FALSE(other.listen(""));
    // A socket address on Linux has room for 108 bytes of path, so 200 characters cannot fit and
    // must be refused rather than cut short.
    EXPECT_FALSE(other.listen(folder / std::string(200, 'n')));
    EXPECT_EQ(test::readFile(plain), "data");
}

TEST(PInstanceChannel, APeerOfAnotherUserIsNotHeard)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Folder and socket are opened to all users here, so that the connection itself succeeds and
    // the refusal has to come from the server's look at its peer.
    ScratchFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const std::string path = folder / "instance.sock";
    PInstanceServer server;
    ASSERT_TRUE(server.listen(path));
    ::chmod(path.c_str(), 0777);

    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, as the process may no longer do so once it has given up
        // root. Exit code 2 means this step failed, 1 that the list was refused, 0 that it was
        // accepted. _exit leaves without running the parent's cleanup in the child, such as that
        // of the scratch folder.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(PHandOverFiles(path, {"/tmp/evil.nodlet"}) ? 0 : 1);
    }
    std::vector<std::string> heard;
    int status = 0;
    // Polls without blocking, because the child may be waiting for an answer that can only come
    // while take() is being called.
    while (::waitpid(child, &status, WNOHANG) == 0)
        for (std::string& file : server.take())
            heard.push_back(file);
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
} // namespace tarvik
