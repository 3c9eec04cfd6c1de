/*
 * Tests the server and the client against separate programs, oscsend and oscdump, over real UDP
 * ports. oscsend sets a parameter through the server; a link passes the value to a second
 * parameter, whose report the client sends to oscdump, and the test reads oscdump's output through
 * a pipe. A second oscsend sends a play command, which goes through the main dispatch queue to a
 * counting window. Both the network and the other processes take their own time, so results are
 * polled for with a limit.
 */
#include "engine/queues/DispatchTarget.h"
#include "engine/queues/MainDispatchQueue.h"
#include "engine/services/MainWindowLink.h"
#include "model/parameters/ParameterPool.h"
#include "osc/client/OSCClient.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"

#include "OSCTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern char** environ;

namespace tarvik {
namespace {

using test::eventually;
using test::OSCTestModule;

// Tries three fixed folders and accepts a file only if this process may execute it.
bool haveTool(const char* name)
{
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(folder) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A program run with an argument vector (no shell); its standard output is
// read through a pipe. Ended by its own process id.
class Program {
public:
    // If the pipe cannot be made, pid_ and out_ stay -1, and the destructor then has nothing to
    // end or close.
    explicit Program(const std::vector<std::string>& argv)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output and the read end is closed.
        // The parent does the reverse further down.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // The pointers refer to the strings in argv, which must live until the spawn call returns.
        // The null pointer marks the end of the list, as exec-style calls require.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its copy of the write end; while it held one, reading could not
        // reach the end of the output.
        close(fds[1]);
        out_ = fds[0];
        // Without O_NONBLOCK a read from an empty pipe would hang the test.
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Program()
    {
        // A program already collected by wait() has pid_ -1 and is skipped, since its process id
        // may belong to another process by then. Otherwise waitpid collects the child after the
        // signal, so no zombie is left.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    // Waits for the program to end; its exit status, -1 when it did not.
    int wait()
    {
        int status = 0;
        // 400 rounds of 5 ms give about two seconds. WNOHANG makes waitpid return at once while
        // the child still runs.
        for (int i = 0; i < 400; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // A program ended by a signal has no exit status and also gives -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(5000);
        }
        return -1;
    }
    // Reads what is there; true once the text was seen (at most two seconds).
    bool output(const std::string& text)
    {
        // Output piles up in text_, so text that arrives split over two reads is still found, and
        // text seen by an earlier call counts at once.
        for (int i = 0; i < 400 && text_.find(text) == std::string::npos; ++i) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buffer[4096];
                const ssize_t n = read(out_, buffer, sizeof buffer);
                if (n > 0)
                    text_.append(buffer, static_cast<size_t>(n));
            }
        }
        return text_.find(text) != std::string::npos;
    }
    const std::string& text() const { return text_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

// Stands in for the main window. Only togglePlay leaves a trace, a count, which shows both that
// the command arrived and that it ran once.
struct PeerWindow : MainWindowLink {
    void onPlayKey() override {}
    bool onClose(bool) override { return true; }
    WindowHandle* getWindowHandle() override { return nullptr; }
    void getScreenRect(int& x, int& y, int& w, int& h) override { x = y = w = h = 0; }
    void openFile(const std::string&) override {}
    void importFile(const std::string&) override {}
    void saveFile(const std::string&, bool) override {}
    void togglePlay() override { ++toggles; }
    void checkOfflineCapable(bool) override {}
    int toggles = 0;
};

struct PeerTarget : DispatchTarget {
    MainWindowLink* getMainWindowLink() override { return &window; }
    std::string getDocumentPath() override { return ""; }
    int getPlayState() override { return 0; }
    PeerWindow window;
};

class OSCPeerTest : public test::PatchFixture {
protected:
    void SetUp() override
    {
        if (!haveTool("oscsend") || !haveTool("oscdump"))
            GTEST_SKIP() << "liblo-tools is not installed (scripts/setup installs it)";
        // Port 0 lets the system choose a free port, so the real number is known only after the
        // server has bound it. That is why SetUp waits for getBoundPort to be positive.
        writeConfigIntValue(setting::OSC_serverPort, 0);
        writeConfigIntValue(setting::OSC_client, 1);
        writeConfigStringValue(setting::OSC_servers, "");
        queue = MainDispatchQueue::instance();
        server = OSCServer::instance();
        server->start();
        ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
        client = OSCClient::instance();
    }
    void TearDown() override
    {
        root.reset();
        OSCClient::destroy();
        OSCServer::destroy();
        ParameterPool::destroy();
        MainDispatchQueue::destroy();
    }
    MainDispatchQueue* queue = nullptr;
    OSCServer* server = nullptr;
    OSCClient* client = nullptr;
};

TEST_F(OSCPeerTest, AnotherProgramSetsAParameterRunsACommandAndHearsTheReports)
{
    NodletGroup* group = makeGroup(root.get(), "My Group");
    OSCTestModule* osc = module(*group, "Osc 1");
    Parameter* cutOff = osc->real(0, "Cut Off", 0.5, 0.0, 1.0);
    Parameter* other = osc->real(1, "Other", 0.0, 0.0, 1.0);
    ParameterPool::instance()->registerGroup(root.get(), true);
    // The reports: a link makes "Other" follow "Cut Off".
    ASSERT_TRUE(ParameterPool::instance()->link(cutOff, other, nullptr, true));

    // A port for the listening peer: one the system just handed out.
    int dumpPort = 0;
    {
        // The probe's life ends with this block, before oscdump is started on the same port.
        test::LoopbackSocket probe;
        dumpPort = probe.port;
    }
    Program dump({"oscdump", "-L", std::to_string(dumpPort)});
    int32_t id = 0;
    ASSERT_TRUE(client->addServer("oscdump", "127.0.0.1", dumpPort, id, nullptr));
    ASSERT_TRUE(client->addRoute(osc->getUID(), id));

    const std::string port = std::to_string(server->getBoundPort());
    // Underscores in an incoming address match spaces in the names, which lets a sender avoid
    // spaces. Outgoing reports keep the spaces, as the text expected from oscdump shows.
    Program set({"oscsend", "127.0.0.1", port, "/My_Group/Osc_1/Cut_Off", "f", "0.25"});
    EXPECT_EQ(set.wait(), 0);
    EXPECT_TRUE(eventually([&] {
        double v = 0;
        cutOff->getValue(v);
        // 0.25 is exact in both float and double, so comparing with == works after the trip
        // through a 32-bit argument.
        return v == 0.25;
    }));
    // Not echoed back; the linked parameter is reported. oscdump may need a
    // moment to listen: report again until it shows.
    bool heard = false;
    for (int i = 0; i < 20 && !heard; ++i) {
        other->getOwner()->fireParameterUpdate(other, false);
        heard = dump.output("/My Group/Osc 1/Other f 0.250000");
    }
    EXPECT_TRUE(heard) << dump.text();
    // This is checked after "Other" was heard, so oscdump is known to have been listening by then.
    EXPECT_EQ(dump.text().find("/Cut Off f"), std::string::npos);

    Program play({"oscsend", "127.0.0.1", port, "/play", "i", "1"});
    EXPECT_EQ(play.wait(), 0);
    PeerTarget target;
    // The command may reach the queue before there is a target. It takes effect when OnIdle runs,
    // which this test calls itself because there is no main loop here.
    queue->setTarget(&target);
    EXPECT_TRUE(eventually([&] {
        queue->OnIdle(0);
        return target.window.toggles == 1;
    }));
    // The target is a local object while the queue lives until TearDown, so the queue must let go
    // of it here.
    queue->setTarget(nullptr);
}

} // namespace
} // namespace tarvik
