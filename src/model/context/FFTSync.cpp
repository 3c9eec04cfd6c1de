/*
 * Divides the block clock down to the analysis hop: it counts ticks and calls its listeners when
 * the count reaches the period. With FFT size 512, overlap 2 and blocks of 64 the period is 4, so
 * ticks 4, 8 and 12 reach the listeners.
 */
#include "model/context/FFTSync.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

FFTSync::FFTSync(uint32_t fftSize, uint32_t fftOverlap, uint32_t bufferSize)
{
    const double blocks = std::ceil(static_cast<double>(fftSize) /
                                    (static_cast<double>(bufferSize) * static_cast<double>(fftOverlap)));
    period_ = blocks >= 2.0 ? static_cast<int32_t>(blocks) : 1;
}

FFTSync::~FFTSync()
{
    std::lock_guard guard(lock_);
    listeners_.clear();
}

void FFTSync::addListener(FFTSyncListener* listener)
{
    if (!listener)
        return;
    std::lock_guard guard(lock_);
    listeners_.push_back(listener);
}

bool FFTSync::removeListener(FFTSyncListener* listener)
{
    std::lock_guard guard(lock_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return false;
    listeners_.erase(it);
    return true;
}

void FFTSync::clockTick(uint64_t stamp, int)
{
    // The count is changed without the lock, so blocks that complete no hop never wait for a
    // listener being added or removed.
    if (++count_ != period_)
        return;
    std::lock_guard guard(lock_);
    // Reset before the calls so a throwing listener does not stop the count.
    count_ = 0;
    for (FFTSyncListener* listener : listeners_)
        listener->fftTick(stamp);
}

} // namespace tarvik
