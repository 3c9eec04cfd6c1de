#pragma once
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvik::test {

// A JACK server of the test's own: the dummy driver on a name no other test
// uses, started from an argument vector and killed when the test says so or
// at the end. While it lives, JACK_DEFAULT_SERVER names it (the former value
// comes back at the end), so clients the process opens find it.
//
// A server killed with SIGKILL leaves its slot in the machine's JACK
// registry (eight in all), which only a server of the same name takes back:
// the end starts it once more and stops it in order.
class PrivateJackServer {
public:
    // A synchronous server waits for every client's cycle (up to 2 s); an
    // asynchronous one, as a user's server runs, goes on without a late one.
    PrivateJackServer(std::string name, int rate, bool synchronous = true)
        : name_(std::move(name)), rate_(rate), synchronous_(synchronous)
    {
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
            former_ = old;
        hadFormer_ = std::getenv("JACK_DEFAULT_SERVER") != nullptr;
        ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    }
    ~PrivateJackServer()
    {
        if (killedHard_ && !running() && start())
            kill(SIGTERM);
        kill(SIGTERM);
        // Semaphores of clients that never closed (their server died under
        // them) stay behind in /dev/shm.
        std::error_code error;
        const std::string mark = "_" + name_ + "_";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("jack_sem.", 0) == 0 && file.find(mark) != std::string::npos)
                std::filesystem::remove(entry.path(), error);
        }
        if (hadFormer_)
            ::setenv("JACK_DEFAULT_SERVER", former_.c_str(), 1);
        else
            ::unsetenv("JACK_DEFAULT_SERVER");
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // Starts the server and waits up to 10 s until it answers. While the
    // machine's JACK registry is full (other servers hold its eight slots)
    // it waits for a free slot, up to NODLET_JACK_WAIT seconds (default 60),
    // saying once on standard error what it waits for.
    bool start()
    {
        const char* limit = std::getenv("NODLET_JACK_WAIT");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit ? std::atoi(limit) : 60);
        bool told = false;
        for (;;) {
            bool registryFull = false;
            if (startOnce(registryFull))
                return true;
            if (!registryFull || std::chrono::steady_clock::now() >= deadline)
                return false;
            if (!told)
                std::fprintf(stderr, "PrivateJackServer: the machine's JACK registry is full (eight servers); "
                                     "waiting up to %s s for a free slot\n", limit ? limit : "60");
            told = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    // Ends the server at once (SIGKILL: no goodbye to its clients) or in
    // order (SIGTERM), and reaps it, frozen or not.
    void kill(int signal)
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        ::kill(pid_, SIGCONT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        killedHard_ = signal == SIGKILL;
    }
    bool running() const { return pid_ > 0; }
    // Stops the server where it is (SIGSTOP: its clients' requests wait for
    // an answer), or lets it go on.
    bool freeze(bool frozen) { return pid_ > 0 && ::kill(pid_, frozen ? SIGSTOP : SIGCONT) == 0; }

private:
    // One start: true once the server answers; registryFull when it ended
    // saying the registry has no free slot.
    bool startOnce(bool& registryFull)
    {
        const std::string rate = std::to_string(rate_);
        std::vector<std::string> args{"jackd", "--no-realtime", "-t", "2000", "-n", name_,
                                      "-d", "dummy", "-r", rate, "-p", "256"};
        if (synchronous_)
            args.insert(args.begin() + 2, "--sync");
        char logName[] = "/tmp/nodlet-jackd-XXXXXX";
        const int log = ::mkstemp(logName);
        if (log >= 0)
            ::unlink(logName);
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that crashes takes its server with it (in order).
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = log >= 0 ? log : ::open("/dev/null", O_WRONLY);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("jackd", argv.data());
            ::_exit(127);
        }
        const bool up = pid_ > 0 && awaitAnswer();
        registryFull = !up && log >= 0 && said(log, "Too many servers already active");
        if (log >= 0)
            ::close(log);
        return up;
    }
    bool awaitAnswer()
    {
        for (int i = 0; i < 100; ++i) {
            if (answers())
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static bool said(int log, const char* words)
    {
        std::string text;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::pread(log, chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0)
            text.append(chunk, static_cast<size_t>(got));
        return text.find(words) != std::string::npos;
    }
    bool answers() const
    {
        jack_status_t status{};
        jack_client_t* client = jack_client_open("nodlet-server-check",
                                                 jack_options_t(JackNoStartServer | JackServerName), &status,
                                                 name_.c_str());
        if (!client)
            return false;
        jack_client_close(client);
        return true;
    }

    std::string name_;
    int rate_;
    bool synchronous_;
    pid_t pid_ = -1;
    bool killedHard_ = false;
    std::string former_;
    bool hadFormer_ = false;
};

} // namespace tarvik::test
