#include "util/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pthread.h>

namespace tarvik {

namespace {

std::mutex& lineLock()
{
    static std::mutex m;
    return m;
}

Log::Sink& sinkSlot()
{
    static Log::Sink sink;
    return sink;
}

bool& quietSlot()
{
    static bool quiet = false;
    return quiet;
}

FILE*& outputSlot()
{
    static FILE* output = nullptr;
    return output;
}

std::atomic<bool> debugOn{false};

std::string vformat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string(format);
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    std::string out(size_t(n), '\0');
    vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string localDateTime()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char buf[64];
    strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &local);
    return buf;
}

// The host clock (CLOCK_MONOTONIC) in nanoseconds, read here so that the
// bottom layer needs nothing of the platform layers.
uint64_t monotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// The line's prefix ("I:" or "E:", the thread, the clock) into buffer.
void formatPrefix(char (&buffer)[64], Log::Level level)
{
    snprintf(buffer, sizeof buffer, "%s%lu:%llu:", level == Log::Level::Error ? "E:" : "I:",
             static_cast<unsigned long>(pthread_self()),
             static_cast<unsigned long long>(double(monotonicNanos()) * 0.001));
}

} // namespace

std::string Log::formatLine(Level level, std::string_view text)
{
    char prefix[64];
    formatPrefix(prefix, level);
    std::string line(prefix);
    line.append(text);
    return line;
}

// The clock is read only for a line that is written, and the line is built
// in room of a fixed size: the number of digits of the clock grows with the
// machine's uptime, and no other branch depends on it, so what logs runs the
// same code on every machine (the fuzz targets' fixed explorations count
// every branch taken).
void Log::write(Level level, std::string_view text)
{
    std::lock_guard<std::mutex> guard(lineLock());
    if (sinkSlot())
        sinkSlot()(level, std::string(text));
    if (level == Level::Debug && !debugOn.load(std::memory_order_relaxed))
        return;
    if (!sinkSlot() || !quietSlot()) {
        FILE* out = outputSlot() ? outputSlot() : stderr;
        char prefix[64];
        formatPrefix(prefix, level);
        // Room for the longest prefix: what is allocated, and every branch
        // the string takes, is the same whatever the clock's digits.
        std::string line;
        line.reserve(sizeof prefix + text.size() + 1);
        line.append(prefix).append(text).push_back('\n');
        fwrite(line.data(), 1, line.size(), out);
        fflush(out);
    }
}

FILE* Log::setOutput(FILE* file)
{
    std::lock_guard<std::mutex> guard(lineLock());
    FILE* previous = outputSlot();
    outputSlot() = file;
    return previous;
}

void Log::setDebugEnabled(bool on)
{
    debugOn.store(on, std::memory_order_relaxed);
}

bool Log::debugEnabled()
{
    return debugOn.load(std::memory_order_relaxed);
}

void Log::debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    write(Level::Debug, text);
}

void Log::info(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    write(Level::Info, text);
}

void Log::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    write(Level::Error, text);
}

Log::Sink Log::setSink(Sink sink, bool quiet)
{
    std::lock_guard<std::mutex> guard(lineLock());
    Sink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    quietSlot() = quiet;
    return previous;
}

void Log::openedBanner(std::string_view name)
{
    write(Level::Info, std::string(name) + " opened on: " + localDateTime());
}

void Log::closedBanner(std::string_view name)
{
    write(Level::Info, std::string(name) + " closed on: " + localDateTime());
}

LogScope::LogScope(const char* method) : method_(method)
{
    Log::info("%s in", method_);
}

LogScope::~LogScope()
{
    Log::info("%s out", method_);
}

} // namespace tarvik
