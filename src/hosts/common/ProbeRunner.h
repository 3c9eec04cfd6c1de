#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class ProgressListener;

// What one probe in a child process gave: the lines the format's probe sent
// back (cache lines of its own form) and, when it did not end well, why.
struct ProbeResult {
    enum class Status { Ok, Failed, Crashed, TimedOut };

    Status status = Status::Failed;
    // "R" lines in the order sent; kept only when the probe ended well.
    std::vector<std::string> records;
    // Why the probe failed, crashed or timed out; empty when Ok.
    std::string text;
    // Failed by a standard exception (or a limit, a start failure) rather
    // than by something the plug-in threw that is no standard exception.
    bool standardError = true;
    int signal = 0;  // the signal that ended the child (Crashed)

    bool ok() const { return status == Status::Ok; }
    // The summary's problem line: "<text> in: <path>".
    std::string summary(const std::string& path) const { return text + " in: " + path; }
};

// Runs one probe of a plug-in candidate in a child process: the probe
// program (nodlet-probe) started with an argument vector (program, format
// name, candidate), its standard input, output and error on /dev/null, its
// result lines on descriptor 3 (see ProbeReport). The answer is read bounded
// (line length, line count, bytes) with a time-out; a child that dies by a
// signal, hangs or sends too much is killed with its process group and
// reported, and what a probe leaves running in its group is killed when it
// ends, so that no plug-in can take the program down or hold it up.
//
// The child's "I" and "E" lines are relayed to the program's log as they
// arrive.
//
// Threads: any non-real-time thread (the GUI thread while scanning); run
// blocks until the child is done, at most about the time-out. No shared
// state; the child inherits no descriptor but its three and the pipe.
class ProbeRunner {
public:
    struct Limits {
        std::chrono::milliseconds timeout{30000};
        size_t maxLineLength = 16384;
        size_t maxLines = 8192;
        size_t maxBytes = 4u << 20;
    };

    explicit ProbeRunner(std::string program = defaultProgram());
    ProbeRunner(std::string program, Limits limits);

    ProbeResult run(const std::string& format, const std::string& candidate) const;

    // While one lives, every run on its thread calls its work about every
    // 40 ms as long as it waits for the child, so that a progress dialog on
    // the GUI thread keeps painting. Scopes nest; the innermost one holds.
    class WhileWaiting {
    public:
        explicit WhileWaiting(std::function<void()> work);
        // The listener's idle (nothing when it is null).
        explicit WhileWaiting(ProgressListener* progress);
        ~WhileWaiting();
        WhileWaiting(const WhileWaiting&) = delete;
        WhileWaiting& operator=(const WhileWaiting&) = delete;
        // The work of the innermost scope of this thread (runs nothing
        // when there is none).
        static void tick();

    private:
        std::function<void()> work_;
        WhileWaiting* outer_;
    };

    const std::string& program() const { return program_; }
    const Limits& limits() const { return limits_; }

    // "nodlet-probe" beside the running executable.
    static std::string defaultProgram();
    static constexpr const char* kProgramName = "nodlet-probe";

private:
    std::string program_;
    Limits limits_;
};

} // namespace tarvik
