#pragma once
#include "model/context/Clock.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvik {

// Receives one call per analysis hop (every `period` blocks) with the stamp
// of the block that completes the hop.
class FFTSyncListener {
public:
    virtual ~FFTSyncListener() = default;
    // Runs on the thread that drives the block, inside the post-clock pass.
    // Must not add or remove FFT-sync listeners.
    virtual void fftTick(uint64_t stamp) = 0;
    // As ClockListener::ticksBesideEdits.
    virtual bool ticksBesideEdits() const { return false; }
};

// Turns block ticks into hop ticks for the spectral modules. The instance
// adds it to its clock as a post-clock listener and keeps its listeners.
//
// Threads: clockTick runs on the thread that drives the block; add and
// remove on any thread (mostly the GUI thread). The lock "FFTS" guards the
// listener list; a tick holds it while it calls the listeners, so a change
// waits for a running tick (bounded by one vector insert or erase).
class FFTSync : public ClockListener {
public:
    // period = ceil(fftSize / (bufferSize * fftOverlap)), at least 1: the
    // blocks in one hop of fftSize / fftOverlap samples.
    FFTSync(uint32_t fftSize, uint32_t fftOverlap, uint32_t bufferSize);
    ~FFTSync() override;
    FFTSync(const FFTSync&) = delete;
    FFTSync& operator=(const FFTSync&) = delete;

    int32_t period() const { return period_; }

    // Null is ignored; duplicates are ticked twice. Takes "FFTS".
    void addListener(FFTSyncListener* listener);
    // Removes the first matching entry; false when none matched. Takes "FFTS".
    bool removeListener(FFTSyncListener* listener);

    // Counts blocks; on every period-th tick calls every listener's fftTick
    // with the stamp in the order added. The pre/post flag is ignored. A
    // throwing listener releases the lock and the exception goes on.
    void clockTick(uint64_t stamp, int preClock) override;

private:
    std::vector<FFTSyncListener*> listeners_;
    int32_t count_ = 0;   // driver thread only
    int32_t period_;
    std::mutex lock_;     // "FFTS"
};

} // namespace tarvik
