#include "platform/midi/PMIDIBackend.h"

#include "platform/midi/PMIDIAlsa.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<PMIDIBackend*> chosen{nullptr};
} // namespace

PMIDIBackend* PMIDIBackend::installed()
{
    if (PMIDIBackend* b = chosen.load(std::memory_order_acquire))
        return b;
    static PMIDIAlsa alsa;
    return &alsa;
}

void PMIDIBackend::install(PMIDIBackend* backend)
{
    chosen.store(backend, std::memory_order_release);
}

} // namespace tarvik
