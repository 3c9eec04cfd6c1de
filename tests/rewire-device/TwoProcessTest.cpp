#include "platform/preferences/Settings.h"
#include "rewire-device/DeviceTestFolder.h"
#include "rewire-device/TestMixerHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tarvik::test {
namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A number the engine reported ("pid 123"), or -1.
double reported(const std::string& base, const std::string& key)
{
    std::istringstream in(fileText(base + "/engine.report"));
    std::string k;
    double v;
    while (in >> k >> v)
        if (k == key)
            return v;
    return -1.0;
}

// The processes whose parent is this one.
std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t pid = pid_t(std::atoi(entry.path().filename().c_str()));
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const std::string line = fileText(entry.path().string() + "/stat");
        const size_t close = line.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2
            && parent == ::getpid())
            found.push_back(pid);
    }
    return found;
}

bool gone(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid || ::kill(pid, 0) != 0;
}

// Whether user uid may run the program and enter the folder.
bool reachableBy(uid_t uid, const char* program, const std::string& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::access(program, X_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test's thread is the mixer's main thread; the host's audio thread runs
// 441-frame blocks at 44100 Hz; the library starts the engine program as
// "<base>/Nodlet64".
class DeviceTwoProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = folder / "base";
        std::filesystem::create_directories(base);
        ASSERT_NO_FATAL_FAILURE(placeEngine());
        writeConfigStringValue(setting::ApplicationId, "Application.baseDir", base);
        writeConfigIntValue(setting::ApplicationId, "ReWireDevice.ReWireChannels", 2);
        ASSERT_TRUE(flushConfig(setting::ApplicationId));
        temp = folder.temp();
        ASSERT_FALSE(temp.empty());
        host = std::make_unique<TestMixerHost>(NODLET_DEVICE_LIBRARY);
        ASSERT_TRUE(host->isLoaded());
    }
    void TearDown() override
    {
        host.reset();
        const pid_t pid = pid_t(reported(base, "pid"));
        if (pid > 0 && !gone(pid)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The program the library starts as "<base>/Nodlet64".
    virtual void placeEngine() { ASSERT_EQ(::symlink(NODLET_TEST_ENGINE, (base + "/Nodlet64").c_str()), 0); }

    // Opens at 44100/441 and waits for the device object (the first idle
    // pass after the first requested block).
    void openDevice()
    {
        ASSERT_TRUE(host->open(44100, 441, 2));
        ASSERT_TRUE(host->idleUntil([&] { return std::filesystem::exists(temp + "/nodlet.params"); }, 5000));
    }
    // Samples of channel 0 from `from` on.
    std::vector<float> since(size_t from)
    {
        std::lock_guard<std::mutex> guard(host->lock);
        return std::vector<float>(host->channel0.begin() + std::ptrdiff_t(std::min(from, host->channel0.size())),
                                  host->channel0.end());
    }
    size_t received()
    {
        std::lock_guard<std::mutex> guard(host->lock);
        return host->channel0.size();
    }
    // Waits until the engine's sine arrives on channel 0; where it began.
    bool waitForSine(size_t& start)
    {
        return host->idleUntil(
            [&] {
                const std::vector<float> s = since(0);
                const auto it = std::find_if(s.begin(), s.end(), [](float v) { return v != 0.0f && v != 9.0f; });
                start = size_t(it - s.begin());
                return it != s.end() && s.size() - start > 44100 / 2;
            },
            15000);
    }
    std::string log() const { return fileText(folder / "data/Tarvik/Nodlet/Tarvik Nodlet Device.log"); }

    struct Change {
        uint32_t rate, frames;
    };
    // 48000/512 and 44100/441 in turn; NODLET_RATE_CHANGES=N makes it N
    // changes, for a soak by hand.
    static std::vector<Change> changesToRun(int count)
    {
        if (const char* rounds = std::getenv("NODLET_RATE_CHANGES"))
            count = std::atoi(rounds);
        std::vector<Change> changes;
        for (int i = 0; i < count; ++i)
            changes.push_back(i % 2 ? Change{44100, 441} : Change{48000, 512});
        return changes;
    }
    // One change from the mixer's side: the device starts over at the new
    // rate (the blocks from here on are the new device's) and the mixer
    // launches the panel again. Gives the longest silence, in frames, in
    // the second and a half from the sine's return; SIZE_MAX (a failure
    // added) when the sine did not come back.
    size_t gapAfter(const Change& change)
    {
        host->changeAudio(change.rate, change.frames);
        const size_t changedAt = received();
        EXPECT_EQ(host->entry().launchPanelApp(), 1);
        auto audibleFrom = [&](size_t& at) {
            const std::vector<float> s = since(changedAt);
            const auto it = std::find_if(s.begin(), s.end(), [](float v) { return v != 0.0f && v != 9.0f; });
            at = changedAt + size_t(it - s.begin());
            return it != s.end();
        };
        size_t back = 0;
        const size_t span = change.rate * 3 / 2;
        if (!host->idleUntil([&] { return audibleFrom(back); }, 15000)
            || !host->idleUntil([&] { return received() > back + span; }, 5000)) {
            ADD_FAILURE() << "no sine after the change\n" << log() << engineLog();
            return SIZE_MAX;
        }
        lastReturn = back - changedAt;
        const std::vector<float> s = since(back);
        size_t run = 0, longest = 0;
        for (size_t i = 0; i < span; ++i) {
            run = s[i] == 0.0f || s[i] == 9.0f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
    size_t lastReturn = 0;  // frames from the last change to the sine's return
    virtual std::string engineLog() const { return std::string(); }

    DeviceTestFolder folder;
    std::string base, temp;
    std::unique_ptr<TestMixerHost> host;
};

TEST_F(DeviceTwoProcess, TheEnginePlaysItsSineAndEchoesMidiThroughTheLibrary)
{
    openDevice();
    EXPECT_EQ(fileText(temp + "/nodlet.params"), "rewire\n44100\n512\n");
    EXPECT_EQ(std::filesystem::file_size(temp + "/nodlet.pid"), 1000u);
    EXPECT_EQ(host->entry().launchPanelApp(), 1);

    size_t start = 0;
    ASSERT_TRUE(waitForSine(start)) << log();
    // A steady 441 Hz sine of amplitude 0.5: 88 crossings in a tenth of a
    // second, no gap anywhere in half a second.
    const std::vector<float> s = since(start);
    int crossings = 0;
    float peak = 0.0f;
    for (size_t i = 1; i < 4410; ++i) {
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
        peak = std::max(peak, std::fabs(s[i]));
    }
    EXPECT_NEAR(crossings, 88, 2);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    size_t run = 0, longest = 0;
    for (size_t i = 0; i < 22050; ++i) {
        run = s[i] == 0.0f || s[i] == 9.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2u);
    EXPECT_EQ(host->entry().isPanelAppLaunched(), 1);

    host->sendNote(60);
    ASSERT_TRUE(host->idleUntil(
        [&] {
            std::lock_guard<std::mutex> guard(host->lock);
            return std::any_of(host->midi.begin(), host->midi.end(),
                               [](const TestMixerHost::Received& r) { return r.event.data1 == 60; });
        },
        5000));
    {
        std::lock_guard<std::mutex> guard(host->lock);
        EXPECT_EQ(host->midi[0].event.kind, 0x90);
        EXPECT_EQ(host->midi[0].event.bus, 0);
        EXPECT_EQ(host->midi[0].event.data2, 100);
        const int64_t sentAt = int64_t(host->noteBlock) * 441 + TestMixerHost::kNoteOffset;
        const int64_t backAt = int64_t(host->midi[0].block) * 441 + host->midi[0].event.frameOffset;
        // The echo comes back one application block (the adapter's latency) late.
        EXPECT_EQ(backAt - sentAt, 512);
        EXPECT_GE(host->targetNotifications, 1u);
    }
    // The mixer's transport reaches the patch's sync source.
    ASSERT_TRUE(host->idleUntil([&] { return reported(base, "playing") == 1.0; }, 3000));
    EXPECT_NEAR(reported(base, "tempo"), 120.0, 0.01);
    EXPECT_GT(reported(base, "ppq"), 0.0);

    const pid_t engine = pid_t(reported(base, "pid"));
    ASSERT_GT(engine, 0);
    host->close();
    EXPECT_FALSE(std::filesystem::exists(temp + "/nodlet.params"));
    // The engine sees the params file go and ends.
    for (int i = 0; i < 500 && !gone(engine); ++i)
        ::usleep(10000);
    EXPECT_TRUE(gone(engine));
    EXPECT_NE(log().find("Idle() just detected new stop req"), std::string::npos);
    EXPECT_NE(log().find("NodletDevice::~NodletDevice() out"), std::string::npos);
}

// The mixer changes its rate and block size while the engine plays: each
// time the sine comes back once the engine has started again, and then
// plays on without falling silent.
TEST_F(DeviceTwoProcess, RateChangesFromTheMixerLeaveNoGapOnceTheSineIsBack)
{
    openDevice();
    ASSERT_EQ(host->entry().launchPanelApp(), 1);
    size_t start = 0;
    ASSERT_TRUE(waitForSine(start)) << log();
    for (const auto& change : changesToRun(5)) {
        SCOPED_TRACE(testing::Message() << change.rate << "/" << change.frames);
        // No stall of the link's time-out (a second) once the engine plays;
        // a busy machine may delay a block or two.
        EXPECT_LT(gapAfter(change), change.rate / 2) << log();
    }
    host->close();
}

TEST_F(DeviceTwoProcess, AKilledEngineLeavesSilenceAndTheMixerRunning)
{
    openDevice();
    ASSERT_EQ(host->entry().launchPanelApp(), 1);
    size_t start = 0;
    ASSERT_TRUE(waitForSine(start)) << log();
    const pid_t engine = pid_t(reported(base, "pid"));
    ASSERT_GT(engine, 0);
    ASSERT_EQ(::kill(engine, SIGKILL), 0);
    ::waitpid(engine, nullptr, 0);
    // Within the link's time-out the output falls silent; the blocks go on.
    const size_t killedAt = received();
    ASSERT_TRUE(host->idleUntil([&] { return received() > killedAt + 44100 * 2; }, 5000));
    const std::vector<float> after = since(killedAt + 44100);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(host->entry().isPanelAppLaunched(), 0);
    host->close();
    EXPECT_FALSE(std::filesystem::exists(temp + "/nodlet.params"));
}

TEST_F(DeviceTwoProcess, AnApplicationOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the peer as another user";
    const uid_t nobody = 65534;
    openDevice();
    // Open the way for the other user, so that only the link's own check
    // stands between it and the device.
    for (std::string p = temp; p.size() > 1 && p.find(folder.path()) == 0; p = p.substr(0, p.rfind('/')))
        ::chmod(p.c_str(), 0777);
    const std::string service = temp + "/qxn_srv.v1:" + std::to_string(::getpid());
    ::chmod(service.c_str(), 0666);
    if (!reachableBy(nobody, NODLET_LINK_PEER, temp))
        GTEST_SKIP() << "user nobody cannot reach " << NODLET_LINK_PEER << " or " << temp;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t peer = ::fork();
    if (peer == 0) {
        ::dup2(out[1], 1);
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(126);
        const std::string self = std::to_string(::getppid());
        ::execl(NODLET_LINK_PEER, NODLET_LINK_PEER, temp.c_str(), "attach", self.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    pollfd p{out[0], POLLIN, 0};
    char line[64] = {};
    ASSERT_GT(::poll(&p, 1, 10000), 0);
    ASSERT_GT(::read(out[0], line, sizeof line - 1), 0);
    ::close(out[0]);
    ::waitpid(peer, nullptr, 0);
    EXPECT_STRNE(line, "attach 0\n");
    host->idleUntil([&] { return log().find("refused a connection") != std::string::npos; }, 3000);
    EXPECT_NE(log().find("LinkClient: refused a connection from pid:"), std::string::npos) << log();
    EXPECT_EQ(host->entry().isPanelAppLaunched(), 0);
}


// The program itself behind the library: NODLET_PROGRAM (Nodlet64 or
// Nodlet32) linked into the base folder as "Nodlet64", started by the
// library with the test's folders on the test's display, its ReWire default
// patch a 441 Hz sine of amplitude 0.5 into the device's first channel.
// Without NODLET_PROGRAM (outside the program tests) the cases skip.
class DeviceWithTheProgram : public DeviceTwoProcess {
protected:
    void SetUp() override
    {
        const char* named = std::getenv("NODLET_PROGRAM");
        if (!named || !*named)
            GTEST_SKIP() << "NODLET_PROGRAM names no program";
        program = named;
        const std::string patches = folder / "data/Tarvik/Nodlet";
        std::filesystem::create_directories(patches);
        std::filesystem::copy_file(NODLET_PROGRAM_PATCH, patches + "/defaultReWire.nodlet");
        writeConfigIntValue(setting::ApplicationId, "Application.showTips", 0);
        DeviceTwoProcess::SetUp();
    }
    void TearDown() override
    {
        DeviceTwoProcess::TearDown();
        for (pid_t pid : children())
            ::kill(pid, SIGTERM);
        for (int i = 0; i < 500 && !children().empty(); ++i) {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            ::usleep(10000);
        }
        for (pid_t pid : children()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // A hard link keeps the program's own folder the base folder, which the
    // program records as such at its start.
    void placeEngine() override
    {
        const std::string target = base + "/Nodlet64";
        std::error_code ec;
        std::filesystem::create_hard_link(program, target, ec);
        if (ec)
            std::filesystem::copy_file(program, target, ec);
        ASSERT_FALSE(ec) << program << ": " << ec.message();
    }
    std::string engineLog() const override
    {
        const std::string text = fileText(folder / "data/Tarvik/Nodlet/nodlet_x64.log");
        return "--- program log\n" + text.substr(text.size() > 20000 ? text.size() - 20000 : 0);
    }

    std::string program;
};

// Each change from the mixer's side is played again by the program at the
// new rate and size, and once the sine is back no block of it is silent.
TEST_F(DeviceWithTheProgram, RateChangesFromTheMixerLeaveNoGapOnceTheSineIsBack)
{
    openDevice();
    ASSERT_EQ(host->entry().launchPanelApp(), 1);
    size_t start = 0;
    ASSERT_TRUE(waitForSine(start)) << log() << engineLog();
    size_t failed = 0, longest = 0;
    double slowestReturn = 0.0;
    const std::vector<Change> changes = changesToRun(20);
    for (const auto& change : changes) {
        SCOPED_TRACE(testing::Message() << change.rate << "/" << change.frames);
        const size_t gap = gapAfter(change);
        EXPECT_LT(gap, change.frames) << engineLog();
        failed += gap >= change.frames ? 1 : 0;
        if (gap != SIZE_MAX) {
            longest = std::max(longest, gap);
            slowestReturn = std::max(slowestReturn, double(lastReturn) / change.rate);
        }
    }
    std::printf("%zu changes, %zu failed; longest silence after the sine's return: %zu frames; slowest return "
                "after a change: %.2f s\n",
                changes.size(), failed, longest, slowestReturn);
    // The program the mixer launched first served every change: none
    // launched later took the link over while it missed a change.
    std::istringstream lines(log());
    std::set<std::string> attached;
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("LinkClient: attached to pid:"); at != std::string::npos)
            attached.insert(line.substr(at));
    EXPECT_EQ(attached.size(), 1u) << log();
    host->close();
}

} // namespace
} // namespace tarvik::test
