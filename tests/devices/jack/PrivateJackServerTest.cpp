// The tests' own JACK servers on a machine whose JACK registry is full: a
// jackd in front of the real one refuses as JACK does for the first starts.
#include "devices/jack/PrivateJackServer.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace tarvik::test {
namespace {

// A jackd that refuses the first `refusals` starts with JACK's own words and
// runs the real server after that.
class RefusingJackd {
public:
    explicit RefusingJackd(int refusals)
    {
        folder_.write("refusals", std::to_string(refusals));
        // The count lives in a file because each start is a new process. With 2 refusals, the
        // first start reads 2 and leaves 1, the second leaves 0, and the third runs the real
        // server. The echoed sentence must contain the words startOnce() searches for, or start()
        // would give up without waiting. exec keeps the process id, so the test's signals and
        // waitpid reach the real server.
        const std::string script = "#!/bin/sh\n"
                                   "left=$(cat '" + folder_ / "refusals" + "')\n"
                                   "echo start >>'" + folder_ / "starts" + "'\n"
                                   "if [ \"$left\" -gt 0 ]; then\n"
                                   "  echo $((left - 1)) >'" + folder_ / "refusals" + "'\n"
                                   "  echo 'Cannot create new server: Too many servers already active'\n"
                                   "  exit 255\n"
                                   "fi\n"
                                   "exec '" + realJackd() + "' \"$@\"\n";
        // execvp only runs a file with execute permission, which a freshly written script may
        // lack.
        std::filesystem::permissions(folder_.write("bin/jackd", script), std::filesystem::perms::owner_all);
    }
    // The script's folder comes first so that execvp finds it before an installed jackd; the rest
    // of PATH stays for the tools the script calls.
    std::string path() const { return folder_ / "bin:" + std::getenv("PATH"); }
    int starts() const
    {
        const std::string text = readFile(folder_ / "starts");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    static std::string realJackd()
    {
        // A full path keeps the script's exec from searching PATH, where the script itself comes
        // first.
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            const std::string candidate = std::string(dir) + "/jackd";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return "jackd";
    }
    ScratchFolder folder_;
};

TEST(PrivateJackServerTest, WaitsForAFreeRegistrySlotAndGivesUpWhenItStaysFull)
{
    const std::string name = "nodlet-slot-" + std::to_string(::getpid());
    {
        RefusingJackd jackd(2);
        ScopedEnv path("PATH", jackd.path());
        ScopedEnv wait("NODLET_JACK_WAIT", "30");
        // Declared after the environment overrides, so it is destroyed before they are undone and
        // before the script's folder goes.
        PrivateJackServer server(name, 48000);
        testing::internal::CaptureStderr();
        const bool started = server.start();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started) << "the server started once a slot was free";
        // Two refused starts, each followed by a one-second sleep, and then the one that succeeds.
        EXPECT_EQ(jackd.starts(), 3);
        EXPECT_NE(said.find("waiting up to 30 s for a free slot"), std::string::npos) << said;
        // Equal first and last positions mean a single occurrence, although start() had to wait
        // twice.
        EXPECT_EQ(said.find("free slot"), said.rfind("free slot")) << "said once: " << said;
    }
    {
        RefusingJackd jackd(1000);
        ScopedEnv path("PATH", jackd.path());
        ScopedEnv wait("NODLET_JACK_WAIT", "2");
        PrivateJackServer server(name, 48000);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(server.start()) << "a registry that stays full ends the wait";
        // Ends the capture begun above; the text itself is not checked here.
        testing::internal::GetCapturedStderr();
        // With a limit of 2 s and a second's sleep between tries, about three starts fit. The
        // loose bound allows for timing yet still catches a loop that retries without sleeping.
        EXPECT_LT(jackd.starts(), 10);
    }
}

} // namespace
} // namespace tarvik::test
