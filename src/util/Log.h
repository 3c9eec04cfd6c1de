#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

// The program's log lines: "I:" or "E:", the calling thread's handle as an
// unsigned decimal number, ":", the host clock in microseconds, ":", the text
// and a line feed. Lines go to standard output (which the application
// redirects into its log file) and are flushed at once.
//
// Any thread may log; lines are written whole under an internal lock.
// Real-time threads must not log (see the house rules); they post events.
class Log {
public:
    enum class Level { Info, Error };

    // printf-style writers.
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void write(Level level, std::string_view text);

    // Formats one whole line (without the line feed) as it is written.
    static std::string formatLine(Level level, std::string_view text);

    // Tests capture lines here: while a sink is set, lines go to it (text
    // only, without the prefix) in addition to standard output, unless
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
