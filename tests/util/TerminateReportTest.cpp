#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

// Cancels its own thread with cancellation asynchronous, as the JACK library
// has its client threads: the unwinding meets this frame, which lets nothing
// through.
void cancelledInsideNoexcept() noexcept
{
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    pthread_cancel(pthread_self());
    pthread_testcancel();
}

void throwLeft()
{
    throw std::runtime_error("left");
}

struct Ending {
    const char* name;
    std::function<void()> end;
    const char* usualLine;
};

// Each way a test process ends through std::terminate writes what standard
// output still held (the framework's lines), the stack of the thread that
// called it, then the usual line.
TEST(TerminateReportTest, AnEndThroughTerminateWritesTheHeldOutputAndTheStackOfItsThreadBeforeTheUsualLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<Ending> endings = {
        {"a thread object destroyed while its thread runs",
         [] { std::thread running([] { pause(); }); },
         "terminate called without an active exception"},
        {"a thread cancelled in a frame that lets no unwinding through",
         [] {
             std::thread cancelled(cancelledInsideNoexcept);
             cancelled.join();
         },
         "terminate called without an active exception"},
        {"an exception leaving a noexcept function",
         [] {
             std::thread throwing([]() noexcept { throwLeft(); });
             throwing.join();
         },
         "terminate called after throwing an instance of 'std::runtime_error'"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        EXPECT_DEATH(
            {
                // Standard output into the captured standard error; without a
                // line end the text stays in the buffer until written out.
                dup2(STDERR_FILENO, STDOUT_FILENO);
                std::printf("held in the buffer");
                ending.end();
            },
            std::string("held in the buffer\n"
                        "std::terminate was called; the stack of the thread that called it:\n"
                        "(.*\\[0x[0-9a-f]+\\]\n)+")
                + ending.usualLine);
    }
}

} // namespace
} // namespace tarvik
