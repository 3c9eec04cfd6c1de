// A test process that ends through std::terminate says where. The usual
// line ("terminate called without an active exception") names no thread and
// no frame, and the test framework's buffered lines die with the process, so
// a rare end on a busy machine leaves nothing to go on. The handler writes
// the framework's pending output, then the stack of the thread that called
// std::terminate, before the usual line and the abort. Among the ways there:
// a thread object destroyed while its thread runs, an exception leaving a
// noexcept function, and a thread cancelled in the middle of C++ code (the
// JACK library cancels its client threads asynchronously when a client
// closes: one cut off in a frame that lets no unwinding through ends the
// process). The file goes into each test binary itself: from a static
// library the linker would drop it.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <unistd.h>

namespace tarvik::test {
namespace {

constexpr int kTerminateReportFrames = 64;

void writeTerminateReportText(const char* text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void reportTerminateAndEnd()
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        // Not when another thread holds standard output: waiting for it
        // could keep the process from ending at all.
        if (::ftrylockfile(stdout) == 0) {
            ::fflush_unlocked(stdout);
            ::funlockfile(stdout);
        }
        void* frames[kTerminateReportFrames];
        const int count = ::backtrace(frames, kTerminateReportFrames);
        writeTerminateReportText("\nstd::terminate was called; the stack of the thread that called it:\n");
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    // The usual line, with the exception's type and text when one is in
    // flight; it aborts.
    __gnu_cxx::__verbose_terminate_handler();
    std::abort();
}

bool installTerminateReport()
{
    // The first stack walk loads the unwinder; done here, not at the end,
    // where the thread may hold a lock that loading needs.
    void* frame[1];
    ::backtrace(frame, 1);
    std::set_terminate(&reportTerminateAndEnd);
    return true;
}

[[maybe_unused]] const bool terminateReportInstalled = installTerminateReport();

} // namespace
} // namespace tarvik::test
