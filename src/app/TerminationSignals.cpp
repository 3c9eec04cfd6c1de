#include "app/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {

namespace {

std::atomic<int> pendingSignal{0};
std::atomic<int> pendingCount{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores without a lock");
int wakePipe[2] = {-1, -1};
bool installed = false;

extern "C" void noteSignal(int signal)
{
    const int saved = errno;
    pendingSignal.store(signal, std::memory_order_release);
    pendingCount.fetch_add(1, std::memory_order_acq_rel);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already wakes the reader.
        [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void TerminationSignals::install()
{
    if (installed)
        return;
    installed = true;
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int TerminationSignals::take(int* count)
{
    if (wakePipe[0] >= 0) {
        char bytes[64];
        while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
        }
    }
    // The count decides: the handler stores the signal before it counts
    // it, so a counted signal is never read as 0, and one counted after
    // the exchange is taken next time (its byte wakes the reader again).
    const int taken = pendingCount.exchange(0, std::memory_order_acq_rel);
    if (count)
        *count = taken;
    return taken > 0 ? pendingSignal.load(std::memory_order_acquire) : 0;
}

int TerminationSignals::readFd()
{
    return wakePipe[0];
}

} // namespace tarvik
