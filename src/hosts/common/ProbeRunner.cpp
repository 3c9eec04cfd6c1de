#include "hosts/common/ProbeRunner.h"

#include "document/ProgressListener.h"
#include "hosts/common/ProbeReport.h"
#include "platform/bundle/PBundle.h"
#include "util/Log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tarvik {

namespace {

using ProbeClock = std::chrono::steady_clock;

class PipeEnd {
public:
    explicit PipeEnd(int fd = -1)
        : fd_(fd)
    {
    }
    ~PipeEnd() { reset(); }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

int probeMillisecondsLeft(ProbeClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ProbeClock::now()).count();
    return left <= 0 ? 0 : left > 1000 ? 1000 : static_cast<int>(left);
}

thread_local ProbeRunner::WhileWaiting* innermostWait = nullptr;

// Runs the waiting work when 40 ms have passed since it last ran.
void waitTick(ProbeClock::time_point& last)
{
    const ProbeClock::time_point now = ProbeClock::now();
    if (now - last < std::chrono::milliseconds(40))
        return;
    last = now;
    ProbeRunner::WhileWaiting::tick();
}

// Kills the child's process group and reaps the child.
void killProbe(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Whether the child has ended, leaving it to be reaped: while it is a
// zombie its process group id cannot be taken by another process.
bool probeEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

ProbeResult probeFailure(ProbeResult::Status status, std::string text)
{
    ProbeResult r;
    r.status = status;
    r.text = std::move(text);
    return r;
}

std::string timeoutText(std::chrono::milliseconds t)
{
    const auto ms = t.count();
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " ms";
}

} // namespace

ProbeRunner::WhileWaiting::WhileWaiting(std::function<void()> work)
    : work_(std::move(work))
    , outer_(innermostWait)
{
    innermostWait = this;
}

ProbeRunner::WhileWaiting::WhileWaiting(ProgressListener* progress)
    : WhileWaiting(progress ? std::function<void()>([progress] { progress->idle(); }) : std::function<void()>())
{
}

ProbeRunner::WhileWaiting::~WhileWaiting()
{
    innermostWait = outer_;
}

void ProbeRunner::WhileWaiting::tick()
{
    if (innermostWait && innermostWait->work_)
        innermostWait->work_();
}

ProbeRunner::ProbeRunner(std::string program)
    : ProbeRunner(std::move(program), Limits{})
{
}

ProbeRunner::ProbeRunner(std::string program, Limits limits)
    : program_(std::move(program))
    , limits_(limits)
{
}

std::string ProbeRunner::defaultProgram()
{
    const std::string folder = PBundle::executableFolder();
    return folder.empty() ? std::string() : folder + "/" + kProgramName;
}

namespace {

// The child's answer as it comes, bounded by the limits.
class ProbeAnswer {
public:
    explicit ProbeAnswer(const ProbeRunner::Limits& limits)
        : limits_(limits)
    {
    }

    // Takes n bytes of the answer; false once it is past a bound.
    bool take(const char* bytes, size_t n)
    {
        total_ += n;
        if (total_ > limits_.maxBytes) {
            overLimit = "sent more than " + std::to_string(limits_.maxBytes) + " bytes while probed";
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (bytes[i] != '\n') {
                partial_ += bytes[i];
                continue;
            }
            if (++lines_ > limits_.maxLines) {
                overLimit = "sent more than " + std::to_string(limits_.maxLines) + " lines while probed";
                return false;
            }
            takeLine(partial_);
            partial_.clear();
        }
        if (partial_.size() > limits_.maxLineLength) {
            overLimit = "sent a line longer than " + std::to_string(limits_.maxLineLength) + " bytes while probed";
            return false;
        }
        return true;
    }

    std::vector<std::string> records;
    std::string failText, unknownText, overLimit;
    bool failed = false, unknownFailed = false;

private:
    void takeLine(const std::string& line)
    {
        if (line.size() < 2 || line[1] != ' ')
            return;
        std::string text = line.substr(2);
        switch (line[0]) {
        case 'R':
            records.push_back(std::move(text));
            break;
        case 'I':
            Log::write(Log::Level::Info, text);
            break;
        case 'E':
            Log::write(Log::Level::Error, text);
            break;
        case 'F':
            failed = true;
            failText = std::move(text);
            break;
        case 'U':
            unknownFailed = true;
            unknownText = std::move(text);
            break;
        default:
            break;
        }
    }

    const ProbeRunner::Limits& limits_;
    std::string partial_;
    size_t total_ = 0, lines_ = 0;
};

// Starts the probe program in its own process group with descriptor 3 on
// writing; 0 or the error number.
int spawnProbe(const std::string& program, const std::string& format, const std::string& candidate, int writing,
               pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // What plug-ins print is no answer: only descriptor 3 is read.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writing, ProbeReport::kFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string formatArg = format, candidateArg = candidate, programArg = program;
    char* argv[] = {programArg.data(), formatArg.data(), candidateArg.data(), nullptr};
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Reads the answer until the pipe closes, a bound is passed or the time is
// up; true when the time ran out.
bool readProbeAnswer(int reading, pid_t pid, ProbeClock::time_point deadline, ProbeClock::time_point& lastTick,
                     ProbeAnswer& answer)
{
    char buffer[4096];
    for (;;) {
        waitTick(lastTick);
        pollfd p{reading, POLLIN, 0};
        const int wait = probeMillisecondsLeft(deadline);
        if (wait == 0)
            return true;
        const int ready = ::poll(&p, 1, wait < 50 ? wait : 50);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // A child that ended while something it started holds the pipe:
            // what it wrote is all there is.
            if (!probeEnded(pid))
                continue;
            ssize_t n;
            while ((n = ::read(reading, buffer, sizeof buffer)) > 0 && answer.take(buffer, static_cast<size_t>(n))) {
            }
            return false;
        }
        const ssize_t n = ::read(reading, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0 || !answer.take(buffer, static_cast<size_t>(n)))
            return false;
    }
}

// Waits for the child to end (the pipe is closed, or the time is up: it may
// still hang on its way out) and reaps it; false with the result set when it
// did not end in time or its status was lost.
bool reapProbe(pid_t pid, ProbeClock::time_point deadline, ProbeClock::time_point& lastTick, bool timedOut,
               std::chrono::milliseconds timeout, int& status, ProbeResult& failure)
{
    for (;;) {
        if (timedOut) {
            killProbe(pid);
            failure = probeFailure(ProbeResult::Status::TimedOut, "did not answer within " + timeoutText(timeout));
            return false;
        }
        if (probeEnded(pid)) {
            // Whatever the probe left running in its group goes with it.
            ::kill(-pid, SIGKILL);
            pid_t done;
            while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (done == pid)
                return true;
            failure = probeFailure(ProbeResult::Status::Failed, "lost the probe's exit status");
            return false;
        }
        if (probeMillisecondsLeft(deadline) == 0) {
            timedOut = true;
        } else {
            waitTick(lastTick);
            ::usleep(2000);
        }
    }
}

// The result of a child that ended with status after answering.
ProbeResult judgeProbe(int status, ProbeAnswer& answer)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::sigdescr_np(sig);
        ProbeResult r = probeFailure(ProbeResult::Status::Crashed, "crashed while probed (signal " + std::to_string(sig) +
                                                                  (name ? std::string(", ") + name : "") + ")");
        r.signal = sig;
        return r;
    }
    if (answer.failed)
        return probeFailure(ProbeResult::Status::Failed, answer.failText);
    if (answer.unknownFailed) {
        ProbeResult r = probeFailure(ProbeResult::Status::Failed, answer.unknownText);
        r.standardError = false;
        return r;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0)
        return probeFailure(ProbeResult::Status::Failed, "probe ended with status " + std::to_string(code));
    ProbeResult result;
    result.status = ProbeResult::Status::Ok;
    result.records = std::move(answer.records);
    return result;
}

} // namespace

ProbeResult ProbeRunner::run(const std::string& format, const std::string& candidate) const
{
    if (program_.empty())
        return probeFailure(ProbeResult::Status::Failed, "found no probe program");

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return probeFailure(ProbeResult::Status::Failed, std::string("could not make a pipe: ") + std::strerror(errno));
    PipeEnd reading(ends[0]);
    // Far from 3, so that the child's dup2 always makes a fresh descriptor
    // without the close-on-exec flag.
    PipeEnd writing(::fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
    ::close(ends[1]);
    if (writing.get() < 0)
        return probeFailure(ProbeResult::Status::Failed, std::string("could not make a pipe: ") + std::strerror(errno));

    pid_t pid = 0;
    const int spawned = spawnProbe(program_, format, candidate, writing.get(), pid);
    writing.reset();
    if (spawned != 0)
        return probeFailure(ProbeResult::Status::Failed,
                       "could not start the probe program " + program_ + ": " + std::strerror(spawned));

    const ProbeClock::time_point deadline = ProbeClock::now() + limits_.timeout;
    ::fcntl(reading.get(), F_SETFL, ::fcntl(reading.get(), F_GETFL) | O_NONBLOCK);
    ProbeAnswer answer(limits_);
    ProbeClock::time_point lastTick = ProbeClock::now();
    const bool timedOut = readProbeAnswer(reading.get(), pid, deadline, lastTick, answer);
    if (!answer.overLimit.empty()) {
        killProbe(pid);
        return probeFailure(ProbeResult::Status::Failed, answer.overLimit);
    }
    int status = 0;
    ProbeResult failure;
    if (!reapProbe(pid, deadline, lastTick, timedOut, limits_.timeout, status, failure))
        return failure;
    return judgeProbe(status, answer);
}

} // namespace tarvik
