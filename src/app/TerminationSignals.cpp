#include "app/TerminationSignals.h"

#include <atomic>
#include <csignal>

namespace tarvik {

namespace {

std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores without a lock");
bool installed = false;

extern "C" void noteSignal(int signal)
{
    pendingSignal.store(signal, std::memory_order_release);
}

} // namespace

void TerminationSignals::install()
{
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int TerminationSignals::take()
{
    return pendingSignal.exchange(0, std::memory_order_acq_rel);
}

} // namespace tarvik
