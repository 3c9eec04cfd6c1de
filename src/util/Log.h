#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

// A pointer as a number for "%llx" in log lines.
inline unsigned long long addressOf(const void* p)
{
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
}

// The program's log lines: "I:" or "E:", the calling thread's handle as an
// unsigned decimal number, ":", the host clock in microseconds, ":", the text
// and a line feed. Lines go to standard error until the application hands
// over its log file (setOutput), and are flushed at once; never to standard
// output. Debug lines (the chatty detail of file readers and locks) are
// written only while debug output is on; sinks see them always.
//
// Any thread may log; lines are written whole under an internal lock.
// Real-time threads must not log (see the house rules); they post events.
class Log {
public:
    enum class Level { Info, Error, Debug };

    // printf-style writers.
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void write(Level level, std::string_view text);

    // Where lines go: the application's log file, or null for standard
    // error. The caller keeps the file open while it is set. Any thread;
    // returns the previous output (null for standard error).
    static FILE* setOutput(FILE* file);
    // Debug lines are written only while this is on (off at start).
    static void setDebugEnabled(bool on);
    static bool debugEnabled();

    // Formats one whole line (without the line feed) as it is written.
    static std::string formatLine(Level level, std::string_view text);

    // Tests capture lines here: while a sink is set, lines go to it (text
    // only, without the prefix) in addition to the output, unless
    // quiet is set. Any thread; returns the previous sink.
    using Sink = std::function<void(Level, const std::string&)>;
    static Sink setSink(Sink sink, bool quiet = true);

    // " opened on: " / " closed on: " banners with the local date and time.
    static void openedBanner(std::string_view name);
    static void closedBanner(std::string_view name);
};

// Logs "<method> in" when built and "<method> out" when destroyed: the
// marker of long operations.
class LogScope {
public:
    explicit LogScope(const char* method);
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    const char* method_;
};

} // namespace tarvik
