/*
 * Runs the OSC modules against separate programs over the loopback address. In one test oscsend
 * sends a message that has to pass through OSCServer, an OSCExtractor and a ParameterModulator; in
 * the other oscdump prints what an OSCCreator and an OSCMIDI send through OSCClient. Peer starts
 * such a program and collects its output, while the fixture prepares the settings, skips where the
 * tools are absent and takes down the patch before the shared objects.
 */
#include "model/parameters/ParameterPool.h"
#include "modules/osc/OSCCreator.h"
#include "modules/osc/OSCExtractor.h"
#include "modules/osc/OSCMIDI.h"
#include "modules/osc/OSCModuleTestSupport.h"
#include "modules/param/ParameterModulator.h"
#include "osc/OSCTestSupport.h"
#include "osc/client/OSCClient.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "support/PatchHost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is handed to posix_spawnp so that the child
// gets the same environment.
extern char** environ;

namespace tarvik {
namespace osc_modules_peer_test {

using namespace osc_module_test;
using test::eventually;
using test::PatchHost;

// Looks in three fixed folders, not along PATH, so a tool installed elsewhere counts as absent and
// the tests are skipped.
bool haveTool(const char* name)
{
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(folder) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A program started with an argument vector (no shell), its standard output
// read through a pipe; ended by its own process id.
class Peer {
public:
    explicit Peer(const std::vector<std::string>& argv)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, standard output becomes the write end of the pipe, and the read end, which
        // belongs to this process, is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // The argument array has to end with a null pointer. The other entries point into the
        // strings of argv, which outlive the spawn call.
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end, or the pipe would never report its end after the
        // child has gone.
        close(fds[1]);
        out_ = fds[0];
        // Keeps a read with no data waiting from blocking the test.
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Peer()
    {
        // The blocking waitpid reaps the child so that no zombie remains. A child that wait() has
        // already reaped left pid_ at -1 and gets no signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    // The exit status once it ended (two seconds at most), else -1.
    int wait()
    {
        int status = 0;
        for (int i = 0; i < 400; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the id may be given to another process, so the destructor must not
                // signal it.
                pid_ = -1;
                // A child ended by a signal has no exit status and gives -1, like one that is
                // still running.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(5000);
        }
        return -1;
    }
    // Reads what is there; true once text was seen (at most two seconds).
    bool output(const std::string& text)
    {
        // All output stays in text_, so a match may span two reads, and a later call also finds
        // text that arrived during an earlier one.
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

// A MIDI source: a note-on in its first block.
class NoteOnce : public Nodlet {
public:
    NoteOnce()
    {
        declare("com.tarvik.test.NoteOnce", "Note");
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        // Only the first processed block carries the note, so whatever should hear it must be
        // connected by then.
        if (sent_)
            return;
        MIDIEvent e;
        e.status = 0x90;
        e.data1 = 60;
        e.data2 = 100;
        getMIDIOutputEvents(0).push_back(e);
        sent_ = true;
    }

private:
    bool sent_ = false;
};

class OSCModulesPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTool("oscsend") || !haveTool("oscdump"))
            GTEST_SKIP() << "liblo-tools is not installed (scripts/setup installs it)";
        // Port 0 lets the system pick a free port; the test asks the server which one it got.
        writeConfigIntValue(setting::OSC_serverPort, 0);
        writeConfigIntValue(setting::OSC_client, 1);
        writeConfigStringValue(setting::OSC_servers, "");
    }
    void TearDown() override
    {
        // The host owns the modules, which work with the client, the server and the pool, so it
        // goes first. This also runs after a skip in SetUp.
        host.reset();
        OSCClient::destroy();
        OSCServer::destroy();
        ParameterPool::destroy();
    }
    std::unique_ptr<PatchHost> host = std::make_unique<PatchHost>(48000, 64);
};

TEST_F(OSCModulesPeerTest, AnotherProgramsMessageMovesAParameterThroughAnExtractor)
{
    OSCServer* server = OSCServer::instance();
    server->start();
    ASSERT_TRUE(eventually([&] { return server->getBoundPort() > 0; }));
    OSCExtractor& knob = host->add(new OSCExtractor(1, 0));
    setText(knob, OSCExtractorBase::Address, "/knob");
    knob.executeCommand(OSCExtractorBase::kSetAddressCommand, "");
    auto& modulator = host->add(new ParameterModulator);
    ASSERT_TRUE(host->link(knob, 0, modulator, 0));

    Peer send({"oscsend", "127.0.0.1", std::to_string(server->getBoundPort()), "/knob", "f", "0.75"});
    ASSERT_EQ(send.wait(), 0);
    // The message arrives at a moment the test does not control, so each try renders four more
    // blocks and looks again. 0.75 is exact in binary floating point, which allows the comparison
    // with ==.
    ASSERT_TRUE(eventually([&] {
        EXPECT_TRUE(host->renderOffline(64 * 4));
        double v = 0;
        modulator.getParameter(ParameterModulator::Modulation)->getValue(v);
        return v == 0.75;
    }));
}

TEST_F(OSCModulesPeerTest, AnotherProgramHearsACreatorAndOSCMIDINotes)
{
    int dumpPort = 0;
    {
        // The probe obtains a port number and gives it up again at the closing brace, so that
        // oscdump can listen there.
        test::LoopbackSocket probe;
        dumpPort = probe.port;
    }
    Peer dump({"oscdump", "-L", std::to_string(dumpPort)});
    OSCClient* client = OSCClient::instance();
    client->startSending();
    int32_t id = 0;
    ASSERT_TRUE(client->addServer("oscdump", "127.0.0.1", dumpPort, id, nullptr));

    OSCCreator& creator = host->add(new OSCCreator(1, 0));
    setText(creator, OSCCreatorBase::Address, "synth/freq");
    auto& values = host->add(new Script(2));
    values.constant(0, 0.25);
    values.constant(1, 1.0);  // a message every sample: oscdump may need a moment to listen
    ASSERT_TRUE(host->link(values, 0, creator, 0));
    ASSERT_TRUE(host->link(values, 1, creator, 1));
    OSCMIDI& bridge = host->add(new OSCMIDI);
    bridge.setInstanceName("Bridge");
    auto& note = host->add(new NoteOnce);
    ASSERT_TRUE(host->link(note, 0, bridge, 0));
    usleep(200000);
    ASSERT_TRUE(client->addRoute(creator.getUID(), id));
    ASSERT_TRUE(client->addRoute(bridge.getUID(), id));

    // The routes have to exist before this call, since NoteOnce plays its note in the first block
    // and does not repeat it.
    ASSERT_TRUE(host->renderOffline(64 * 4));
    // The address was set without a leading slash and goes out with one.
    EXPECT_TRUE(dump.output("/synth/freq f 0.250000")) << dump.text();
    // Status 144 is the 0x90 of NoteOnce. The fourth argument is the detune, sent here although
    // the test sets no parameter for it.
    EXPECT_TRUE(dump.output("/Bridge/MIDI iiif 144 60 100 0.000000")) << dump.text();
}

} // namespace osc_modules_peer_test
} // namespace tarvik
