/*
 * One atomic pointer holds the installed back end; while it is null, installed() falls back to a
 * function-local PMIDIAlsa, constructed on the first such call and kept until exit.
 */
#include "platform/midi/PMIDIBackend.h"

#include "platform/midi/PMIDIAlsa.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<PMIDIBackend*> chosenBackend{nullptr};
} // namespace

PMIDIBackend* PMIDIBackend::installed()
{
    if (PMIDIBackend* b = chosenBackend.load(std::memory_order_acquire))
        return b;
    static PMIDIAlsa alsa;
    return &alsa;
}

PMIDIBackend* PMIDIBackend::chosen()
{
    return chosenBackend.load(std::memory_order_acquire);
}

void PMIDIBackend::install(PMIDIBackend* backend)
{
    chosenBackend.store(backend, std::memory_order_release);
}

} // namespace tarvik
