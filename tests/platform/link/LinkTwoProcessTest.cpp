/*
 * Runs the link between this process and a child, with real sockets, shared memory and process
 * death. The child reports each step as a line of text, and reading those lines is what keeps the
 * two sides in step. In most tests a server here attaches to the child's client and runs a tiny
 * patch on the shared block from the server's own thread; in others the client is here and the
 * child plays the server. Log lines are captured as well, since some outcomes show only there.
 */
#include "platform/link/LinkClient.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/LinkSocket.h"
#include "platform/link/trv_ah_server.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvik::link {
namespace {

// The link's other process (tests/platform/link/peer), its output read
// line by line.
class Peer {
public:
    // uid: run as that user (root only), else as ourselves; program: the
    // peer's copy to run.
    Peer(const std::vector<std::string>& args, uid_t uid = uid_t(-1), const std::string& program = NODLET_LINK_PEER)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            // The group goes first: once the user is no longer root, the group can no longer be
            // changed. The same number serves as user and group.
            if (uid != uid_t(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(126);
            // execv wants non-const pointers but leaves the strings alone; they live on in program
            // and args.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // With our copy of the write end closed, the peer's exit ends the pipe and line() returns
        // at once instead of waiting out its 10 s.
        fd_ = out[0];
    }
    ~Peer()
    {
        // The test matters after kill(): pid_ is then -1, and signalling -1 would reach every
        // process this user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The next line, or "" after 10 s.
    std::string line()
    {
        for (;;) {
            // One read may bring several lines. Of "ready 5\nattached 9\n" the first call returns
            // "ready 5" and leaves the rest in the buffer for the next call.
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return l;
            }
            pollfd p{fd_, POLLIN, 0};
            char chunk[256];
            ssize_t n;
            // End of output gives "" too, and an unfinished last line is not returned. The 10 s
            // count anew for each read.
            if (::poll(&p, 1, 10000) <= 0 || (n = ::read(fd_, chunk, sizeof chunk)) <= 0)
                return std::string();
            buffer_.append(chunk, size_t(n));
        }
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

// What the application side's callbacks saw.
struct Seen {
    // Atomic because the server's thread writes these while the test's thread reads them.
    std::atomic<int> processed{0};
    std::atomic<int> dead{0};
    std::atomic<bool> deadOnServerThread{false};
    // The thread that creates the object, which is the test's own; clientDead compares itself with
    // it.
    pthread_t control = pthread_self();
    int32_t frames = 64;
    int32_t channels = 2;
    double ppq[8] = {};
};

// A patch in miniature: channel c carries c + 1, the last sample of the
// last channel 0.25; MIDI of port 0 comes back on port 1, one later.
void process(void* info, void* user)
{
    auto* seen = static_cast<Seen*>(user);
    auto* shared = static_cast<SlaveSharedInfo*>(info);
    // The callback gets the info part, but channel offsets count from the start of the block, so
    // step back to it.
    uint8_t* block = static_cast<uint8_t*>(info) - kSharedInfoOffset;
    const int n = seen->processed.load();
    // Keeps the first 8 positions only, the size of ppq; later blocks are still processed. Offset
    // 24 is where the peer writes the position.
    if (n < 8)
        std::memcpy(&seen->ppq[n], shared->client.syncInfo + 24, sizeof(double));
    for (int32_t c = 0; c < seen->channels; ++c) {
        float* out = audioChannel(block, c, seen->frames);
        for (int32_t i = 0; i < seen->frames; ++i)
            out[i] = float(c + 1);
    }
    audioChannel(block, seen->channels - 1, seen->frames)[seen->frames - 1] = 0.25f;
    int32_t count = 0;
    // The count comes from the other process through shared memory, so it is bounded before it
    // indexes anything.
    const int32_t in = boundedEventCount(shared->client.midiStreamInNumEvents);
    for (int32_t i = 0; i < in; ++i) {
        SlaveMidiEvent e = shared->client.midiIn[i];
        // The peer also sends an event on port 5; it is dropped here, which is why the peer
        // reports midi=1 for two events sent.
        if (e.port != 0)
            continue;
        e.port = 1;
        e.frameOffset += 1;
        shared->server.midiOut[count++] = e;
    }
    // Written even when it is 0, or the previous block's events would be delivered again.
    shared->server.midiStreamOutNumEvents = count;
    // Counted last, so a thread that sees the new count also sees the position stored above.
    seen->processed.fetch_add(1);
}

void clientDead(void* user)
{
    auto* seen = static_cast<Seen*>(user);
    if (!pthread_equal(pthread_self(), seen->control))
        seen->deadOnServerThread = true;
    // Comes after the flag, because tests wait for this count and then read the flag.
    seen->dead.fetch_add(1);
}

// Whether user uid may run the program and write into the folder: a checkout
// in a home folder closed to others (mode 700) keeps the peer out of reach.
bool reachableBy(uid_t uid, const char* program, const std::string& folder)
{
    // The check runs in a child because a process that gives up root this way cannot take it back.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::access(program, X_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    // Anything but a clean exit with 0 counts as unreachable. pid is tested first, since waitpid
    // on -1 would wait for any child, such as a running peer.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class LinkTwoProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nodlet-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        Log::setSink(
            [this](Log::Level, const std::string& line) {
                // The server's thread logs too, so lines is touched only under the lock.
                std::lock_guard<std::mutex> guard(linesLock);
                lines.push_back(line);
            },
            true);
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture and must go before the fixture does.
        Log::setSink(nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(linesLock);
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    static int32_t pidOf(const std::string& ready)
    {
        // "ready 4242" gives 4242; any other line, including the empty one of a timeout, gives 0.
        return ready.rfind("ready ", 0) == 0 ? std::atoi(ready.c_str() + 6) : 0;
    }
    // A server attached to the peer once it is ready, with the miniature
    // patch registered; null when the attach fails.
    trv_ah_server_t* attachedServer(Peer& peer, Seen& seen)
    {
        // The peer prints this line only once it can be connected to, so attaching earlier could
        // fail. The line is used up here, and tests go on with the one after it. The caller must
        // destroy the returned server.
        if (pidOf(peer.line()) <= 0)
            return nullptr;
        trv_ah_server_t* server = trv_ah_server_create(folder);
        if (trv_ah_server_attach(server, int32_t(peer.pid())) != 0) {
            trv_ah_server_destroy(server);
            return nullptr;
        }
        // Done after the attach; the peer pauses 100 ms before its first request to leave time for
        // it.
        trv_ah_server_register(server, &process, &clientDead, &seen);
        return server;
    }
    bool waitFor(const std::atomic<int>& value, int wanted, int ms)
    {
        // Widened before multiplying: 3000 ms is 3000000000 ns, too much for a 32-bit int.
        const uint64_t end = PHostTimeNanos() + uint64_t(ms) * 1000000u;
        while (value.load() < wanted && PHostTimeNanos() < end)
            PmilliSleep(5);
        // Reads once more, so a value that arrives during the last sleep still counts.
        return value.load() >= wanted;
    }

    std::string folder;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(LinkTwoProcess, AttachProcessBothWaysAndDetach)
{
    // Rate, block size, requests and channels. Block size 64 and 2 channels must match the
    // defaults in Seen, as the callback computes offsets from those.
    Peer peer({folder, "serve", "44100", "64", "3", "2"});
    Seen seen;
    trv_ah_server_t* server = attachedServer(peer, seen);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(peer.line(), "attached " + std::to_string(::getpid()));
    // 144 is note-on (0x90) with note 60 + block number. The event went out on port 0 at frame 7
    // and returns on port 1 at frame 8.
    EXPECT_EQ(peer.line(), "block 0 midi=1 first=144,60,1,8 a0=1 alast=0.25");
    EXPECT_EQ(peer.line(), "block 1 midi=1 first=144,61,1,8 a0=1 alast=0.25");
    EXPECT_EQ(peer.line(), "block 2 midi=1 first=144,62,1,8 a0=1 alast=0.25");
    // Asked whether it is alive, the server answers without processing.
    EXPECT_EQ(peer.line(), "alive");
    EXPECT_EQ(seen.processed.load(), 3);
    EXPECT_EQ(seen.ppq[0], 0.5);
    EXPECT_EQ(seen.ppq[2], 2.5);
    // Three blocks and the question whether it is alive: all four count as requests, only three
    // are processed.
    EXPECT_EQ(server->requests.load(), 4u);
    EXPECT_EQ(seen.dead.load(), 0);

    trv_ah_server_destroy(server);
    EXPECT_EQ(peer.line(), "detached");
    // Destroying an attached server reports the client as dead, on the calling thread and not the
    // server's.
    EXPECT_EQ(seen.dead.load(), 1);
    EXPECT_FALSE(seen.deadOnServerThread.load());
    EXPECT_TRUE(logged("trv_ah_server_detach, calling registered server_dead2"));
}

TEST_F(LinkTwoProcess, QuietClientOnlyTimesOutAndADeadOneIsNoticed)
{
    Peer peer({folder, "wait"});
    Seen seen;
    trv_ah_server_t* server = attachedServer(peer, seen);
    ASSERT_NE(server, nullptr);
    const int32_t pid = int32_t(peer.pid());
    ASSERT_EQ(peer.line(), "attached " + std::to_string(::getpid()));

    // A second server is refused while the first still answers.
    trv_ah_server_t* second = trv_ah_server_create(folder);
    // The refusal must leave the first server's attachment as it was, which clientPid confirms
    // below.
    EXPECT_EQ(trv_ah_server_attach(second, pid), kAttachRefused);
    trv_ah_server_destroy(second);
    EXPECT_EQ(server->clientPid.load(), pid);

    const uint64_t end = PHostTimeNanos() + 3000000000ull;
    while (!logged("trv_ah_server_loop: MACH_RCV_TIMED_OUT") && PHostTimeNanos() < end)
        PmilliSleep(10);
    EXPECT_TRUE(logged("trv_ah_server_loop: MACH_RCV_TIMED_OUT"));
    // Silence alone is no death: after a timeout the server goes on waiting.
    EXPECT_EQ(seen.dead.load(), 0);

    peer.kill();
    ASSERT_TRUE(waitFor(seen.dead, 1, 3000));
    // A killed client is noticed by the server's own thread, unlike the report at a detach.
    EXPECT_TRUE(seen.deadOnServerThread.load());
    seen.deadOnServerThread = false;
    trv_ah_server_destroy(server);
    EXPECT_TRUE(logged("trv_ah_server_loop one break"));
    EXPECT_EQ(seen.dead.load(), 2);  // once more at the detach
    EXPECT_EQ(seen.processed.load(), 0);
}

TEST_F(LinkTwoProcess, NoClientMeansNoAttach)
{
    trv_ah_server_t* server = trv_ah_server_create(folder);
    EXPECT_NE(trv_ah_server_attach(server, 0), 0);
    EXPECT_TRUE(logged("bootstrap_look_up FAILED for pid:0"));
    EXPECT_EQ(server->clientPid.load(), 0);
    trv_ah_server_destroy(server);
}

TEST_F(LinkTwoProcess, AClientCannotCutTheBlockUnderTheServer)
{
    // Cut to 0 bytes, the server's next touch of the block would fault.
    Peer peer({folder, "cut"});
    Seen seen;
    trv_ah_server_t* server = attachedServer(peer, seen);
    ASSERT_NE(server, nullptr);
    // The peer tries the cut before it accepts the attach, while it already holds the block's
    // descriptor.
    EXPECT_EQ(peer.line(), "cut refused");
    EXPECT_EQ(peer.line(), "answered");
    // The callback wrote its channels into the block, so the block was still whole after the
    // attempt.
    EXPECT_EQ(seen.processed.load(), 1);
    trv_ah_server_destroy(server);
}

TEST_F(LinkTwoProcess, TheClientMapsOnlyASealedBlockOfTheFullSize)
{
    LinkClient client(folder);
    ASSERT_TRUE(client.open(44100, 64));
    const std::string self = std::to_string(::getpid());
    // Each bad block has one defect: the unsealed one has the full size, the small one is sealed
    // but has 4096 bytes. The good one comes last, because a client that already has a server
    // could turn an offer away for that reason alone.
    const struct {
        const char* block;
        const char* answer;
    } cases[] = {
        {"unsealed", "refused"},  // the server could cut it later
        {"small", "refused"},
        {"sealed", "taken"},
    };
    for (const auto& c : cases) {
        Peer peer({folder, "offer", self, c.block});
        EXPECT_EQ(peer.line(), c.answer) << c.block;
    }
    EXPECT_EQ(client.refusedConnections(), 2u);
    EXPECT_TRUE(logged("LinkClient: refused a shared block from pid:"));
}

TEST_F(LinkTwoProcess, AnotherUsersProcessIsRefusedBothWays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the peer as another user (the check itself: LinkPeers)";
    const uid_t nobody = 65534;
    // mkdtemp makes the folder for its owner only; the other user must create a socket in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    // The build tree may sit in a folder other users cannot enter (a
    // private home): the other user runs a copy beside the link's files.
    const std::string program = folder + "/peer";
    std::filesystem::copy_file(NODLET_LINK_PEER, program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_TRUE(reachableBy(nobody, program.c_str(), folder)) << "user nobody cannot run " << program;

    // A client of another user: our server will not attach to it.
    {
        Peer peer({folder, "wait"}, nobody, program);
        const int32_t pid = pidOf(peer.line());
        ASSERT_GT(pid, 0);
        ::chmod(servicePath(folder, pid).c_str(), 0666);
        trv_ah_server_t* server = trv_ah_server_create(folder);
        EXPECT_NE(trv_ah_server_attach(server, pid), 0);
        trv_ah_server_destroy(server);
        EXPECT_TRUE(logged("trv_ah_server_attach: refused the process"));
    }

    // A server of another user: our client turns its connection away.
    LinkClient client(folder);
    ASSERT_TRUE(client.open(44100, 64));
    ::chmod(servicePath(folder, int32_t(::getpid())).c_str(), 0666);
    // Connecting needs write permission on the socket file. With that granted above, it is the
    // user check that turns the peer away, not the file system.
    Peer peer({folder, "attach", std::to_string(::getpid())}, nobody, program);
    EXPECT_NE(peer.line(), "attach 0");
    const uint64_t end = PHostTimeNanos() + 3000000000ull;
    // The peer's answer may arrive before the client has counted the refusal, so allow it up to 3
    // s.
    while (client.refusedConnections() == 0 && PHostTimeNanos() < end)
        PmilliSleep(5);
    EXPECT_EQ(client.refusedConnections(), 1u);
    EXPECT_FALSE(client.isAttached());
    EXPECT_TRUE(logged("LinkClient: refused a connection from pid:"));
}

} // namespace
} // namespace tarvik::link
