#pragma once
#include "model/module/Sample.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

class Nodlet;
class Parameter;

// The sample memory of the recordable buffers: N channels of one zeroed
// allocation, each `stride` samples long, of which the first count() are in
// use and the next seven are guard samples repeating samples 0 to 6, so that
// every interpolation reads past the end without a wrap test. The memory only
// grows; a smaller size just lowers the count.
//
// Threads: resize, release and clearPolitely on the GUI thread (or the OSC
// thread for a clear); processing holds mutex() (tried, never waited for)
// for its block and reads channel() and count() under it. resize and
// clearPolitely take the mutex by trying it every 10 ms.
class RecordBuffer {
public:
    // The fewest frames a buffer holds, whatever size is asked for, so that a
    // loop range of two samples always fits.
    static constexpr uint32_t kMinFrames = 2;
    static constexpr uint32_t kGuardSamples = 7;
    // Both buffer modules start at five seconds.
    static constexpr double kDefaultMs = 5000.0;

    enum class Sizing { Shrunk, Grown, Refused };

    explicit RecordBuffer(uint32_t channels);
    ~RecordBuffer();
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;

    // Frames for ms at the rate: truncated, at least kMinFrames.
    static uint32_t framesFor(double ms, double samplesPerMs);

    // Makes count() the frames of ms. Within the allocated size only the
    // count changes (the samples beyond it are kept); a larger size (or none
    // yet) allocates a new zeroed block. Refused, with everything unchanged,
    // when the block would pass the sample memory limit or cannot be had.
    Sizing resize(double ms, double samplesPerMs);
    // The sizing a module runs from its "Size in ms" parameter: a value
    // outside the parameter's range is set back first (keepSizeInRange); a
    // size that is refused is reported (log line and error message) and set
    // back to the allocated size the same way. The buffer then has the size
    // the parameter shows: false only when there is no buffer. GUI thread.
    bool resizeFrom(Nodlet& module, Parameter& size, double samplesPerMs);
    // A "Size in ms" outside its range goes back at once to the allocated
    // size (the default when there is none yet) and its listeners are told,
    // so that a patch writes the size the module keeps; the sizing that
    // follows brings the buffer to it within its memory. True when it was
    // set back. Any thread that sets the parameter.
    bool keepSizeInRange(Nodlet& module, Parameter& size) const;
    // A buffer module's reaction to its "Size in ms": true on a refresh of
    // all parameters (changed null), when the caller resizes at once; a
    // change is kept in range and waits for the next block (pending set).
    bool sizeChanged(Nodlet& module, const Parameter* changed, Parameter& size, std::atomic<bool>& pending) const;
    // Drops the block without taking the mutex (no block runs: DSP change).
    void release();
    // Zeroes `samples` samples of every channel (at most the stride) under
    // the mutex, waiting politely for it.
    void clearPolitely(uint32_t samples);
    // The same for a caller that holds the mutex (processing).
    void clearLocked(uint32_t samples);

    bool exists() const { return table_ != nullptr; }
    uint32_t channels() const { return channels_; }
    uint32_t count() const { return count_.load(std::memory_order_relaxed); }
    uint32_t stride() const { return stride_; }
    double allocatedMs() const { return allocatedMs_.load(std::memory_order_relaxed); }
    Sample* channel(uint32_t c) const { return table_ ? table_[c] : nullptr; }
    MutexOLD& mutex() { return mutex_; }

    // Stores v at index i of channel c and, for i <= 6, at its guard sample.
    void record(uint32_t c, uint32_t i, Sample v)
    {
        Sample* y = table_[c];
        if (i < kGuardSamples)
            y[count() + i] = v;
        y[i] = v;
    }

    enum Interpolation : int32_t { Truncation, Rounding, Linear, Spline4, Hermite4, Spline6 };
    // The value of y at position x (0 <= x < count, guards present) in one
    // of the six modes; other modes give 0.
    static double interpolate(const Sample* y, double x, int32_t mode);

private:
    MutexOLD mutex_{"NAB", false};
    const uint32_t channels_;
    std::unique_ptr<Sample*[]> table_;
    Sample* block_ = nullptr;
    std::atomic<uint32_t> count_{0};
    uint32_t stride_ = 0;
    std::atomic<double> allocatedMs_{0.0};
};

} // namespace tarvik
