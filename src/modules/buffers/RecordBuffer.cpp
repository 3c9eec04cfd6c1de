/*
 * Owns the sample memory of a recordable buffer and reads it at fractional positions. A module's
 * size parameter passes through keepSizeInRange and resizeFrom to resize, which either moves the
 * count within the present block or swaps in a new one. The count, block and channel table change
 * together under the mutex, so a processing block that holds it sees one consistent layout. The
 * interpolation needs no state of its own and relies on the guard samples behind the count.
 */
#include "modules/buffers/RecordBuffer.h"

#include "files/media/PxAudioFile.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/ModuleMath.h"
#include "modules/audio/common/ProcessTryLock.h"

#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tarvik {

// No memory is taken yet: until the first successful resize, exists() is false and the count is 0.
RecordBuffer::RecordBuffer(uint32_t channels) : channels_(std::max<uint32_t>(channels, 1)) {}

RecordBuffer::~RecordBuffer()
{
    release();
}

uint32_t RecordBuffer::framesFor(double ms, double samplesPerMs)
{
    const double frames = std::floor(ms * samplesPerMs);
    // Written as a negated test so that a NaN also ends at the minimum. 5000 ms at 48 samples per
    // ms gives 240000 frames; the upper cap leaves room for the seven guards, so the stride still
    // fits 32 bits.
    if (!(frames >= kMinFrames))
        return kMinFrames;
    return frames >= 4294967295.0 - kGuardSamples ? 4294967295u - kGuardSamples : static_cast<uint32_t>(frames);
}

RecordBuffer::Sizing RecordBuffer::resize(double ms, double samplesPerMs)
{
    const uint32_t frames = framesFor(ms, samplesPerMs);
    // allocatedMs stays at the block's size after a shrink, so going from 5000 ms to 1000 and then
    // to 3000 takes this path both times and returns Shrunk. The frame test catches a higher
    // sample rate, where the same ms needs more room.
    if (table_ && ms <= allocatedMs() && frames <= stride_ - kGuardSamples) {
        ProcessTryLock::acquirePolitely(mutex_);
        count_.store(frames, std::memory_order_relaxed);
        mutex_.unlock();
        return Sizing::Shrunk;
    }
    // The arithmetic is in 64 bits so that stride times channels cannot wrap before it is compared
    // with the limit.
    const uint64_t stride = static_cast<uint64_t>(frames) + kGuardSamples;
    const uint64_t bytes = stride * channels_ * sizeof(Sample);
    if (bytes > PxAudioFile::sampleMemoryLimit())
        return Sizing::Refused;
    // calloc leaves untouched pages to the system's zero pages: a long
    // buffer costs memory only where it is recorded.
    auto* block = static_cast<Sample*>(std::calloc(stride * channels_, sizeof(Sample)));
    std::unique_ptr<Sample*[]> table(new (std::nothrow) Sample*[channels_]);
    // Either allocation may have failed; freeing a null block is harmless, and the old buffer has
    // not been touched yet.
    if (!block || !table) {
        std::free(block);
        return Sizing::Refused;
    }
    for (uint32_t c = 0; c < channels_; ++c)
        table[c] = block + c * stride;
    // Allocation is finished by now, so processing is shut out only for the swap. The old block is
    // freed under the mutex because a running block may still read it; its recording is not copied
    // over.
    ProcessTryLock::acquirePolitely(mutex_);
    std::free(block_);
    block_ = block;
    table_ = std::move(table);
    stride_ = static_cast<uint32_t>(stride);
    count_.store(frames, std::memory_order_relaxed);
    allocatedMs_.store(ms, std::memory_order_relaxed);
    mutex_.unlock();
    return Sizing::Grown;
}

bool RecordBuffer::keepSizeInRange(Nodlet& module, Parameter& size) const
{
    double ms = 0.0;
    size.getValue(ms);
    // A NaN fails both comparisons and is therefore set back too.
    if (ms >= size.getMin() && ms <= size.getMax())
        return false;
    const double allocated = allocatedMs();
    module.setParameterDouble(&size, allocated > 0.0 ? allocated : kDefaultMs);
    module.fireParameterUpdate(&size, false);
    return true;
}

bool RecordBuffer::sizeChanged(Nodlet& module, const Parameter* changed, Parameter& size,
                               std::atomic<bool>& pending) const
{
    if (!changed)
        return true;
    keepSizeInRange(module, size);
    pending.store(true, std::memory_order_release);
    return false;
}

bool RecordBuffer::resizeFrom(Nodlet& module, Parameter& size, double samplesPerMs)
{
    keepSizeInRange(module, size);
    double ms = 0.0;
    size.getValue(ms);
    if (resize(ms, samplesPerMs) != Sizing::Refused)
        return true;
    char message[192];
    std::snprintf(message, sizeof(message), "%s: not enough memory for a buffer of %.0f ms", module.getName().c_str(),
                  ms);
    Log::error("%s", message);
    if (NodletContext* context = module.getContext()) {
        InstanceEvent event(InstanceEvent::ErrorMessage, module.uidRef());
        event.setLongText(message);
        context->pushEvent(InstanceEvent::ErrorMessage, &event);
    }
    // Without an earlier block there is no size to return to.
    if (!exists())
        return false;
    module.setParameterDouble(&size, allocatedMs());
    module.fireParameterUpdate(&size, false);
    // This restores the whole allocated size, not the last count: a 5000 ms block shrunk to 1000
    // ms has 5000 ms again after a refused request.
    resize(allocatedMs(), samplesPerMs);
    return true;
}

void RecordBuffer::release()
{
    // With the table gone, the next resize must allocate, whatever size or rate it is given.
    std::free(block_);
    block_ = nullptr;
    table_.reset();
    stride_ = 0;
    count_.store(0, std::memory_order_relaxed);
    allocatedMs_.store(0.0, std::memory_order_relaxed);
}

void RecordBuffer::clearPolitely(uint32_t samples)
{
    ProcessTryLock::acquirePolitely(mutex_);
    clearLocked(samples);
    mutex_.unlock();
}

void RecordBuffer::clearLocked(uint32_t samples)
{
    if (!table_)
        return;
    // Counted from the start of a channel, so the guards are reached only when samples goes beyond
    // the count.
    const uint32_t n = std::min(samples, stride_);
    for (uint32_t c = 0; c < channels_; ++c)
        std::memset(table_[c], 0, sizeof(Sample) * n);
}

double RecordBuffer::interpolate(const Sample* y, double x, int32_t mode)
{
    switch (mode) {
    case Truncation:
        return y[static_cast<int64_t>(x)];
    case Rounding:
        // A position in the last half sample rounds up to index count, which is the first guard
        // and repeats sample 0.
        return y[static_cast<int64_t>(std::floor(x + 0.5))];
    case Linear: {
        const int64_t i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        return y[i] + (static_cast<double>(y[i + 1]) - y[i]) * t;
    }
    case Spline4: {
        // The sample before i is read, so positions below 1 are raised to 1 and give y[1]. At the
        // other end i + 2 reaches the second guard.
        x = std::max(x, 1.0);
        const int64_t i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        const double p = y[i - 1], q = y[i], r = y[i + 1], s = y[i + 2];
        const double c1 = r - p, c2 = p - 2 * q + r, c3 = 9 * (r - q) + 3 * (p - s);
        const double c4 = 15 * (q - r) + 5 * (s - p), c5 = 6 * (r - q) + 2 * (p - s);
        return q + 0.5 * t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
    }
    case Hermite4: {
        x = std::max(x, 1.0);
        const int64_t i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        const double p = y[i - 1], q = y[i], r = y[i + 1], s = y[i + 2];
        const double c1 = 0.5 * (r - p), c2 = p - 2.5 * q + 2 * r - 0.5 * s, c3 = 0.5 * (s - p) + 1.5 * (q - r);
        // Meets q at t = 0 and r at t = 1. For p, q, r, s = 0, 1, 1, 0 the middle gives 1.125,
        // above both neighbours.
        return ((c3 * t + c2) * t + c1) * t + q;
    }
    case Spline6: {
        // Two samples before i are read, hence the higher floor; i + 3 reaches the third guard.
        x = std::max(x, 2.0);
        const int64_t i = static_cast<int64_t>(x);
        const double t = x - static_cast<double>(i);
        const double a = y[i - 2], b = y[i - 1], c = y[i], d = y[i + 1], e = y[i + 2], f = y[i + 3];
        const double c1 = 2 * (a - e) + 16 * (d - b), c2 = 16 * (b + d) - 30 * c - a - e;
        const double c3 = -9 * a + 39 * b - 70 * c + 66 * d - 33 * e + 7 * f;
        const double c4 = 13 * a - 64 * b + 126 * c - 124 * d + 61 * e - 12 * f;
        const double c5 = 5 * (f - a) + 25 * (b - e) + 50 * (d - c);
        return c + (t * ModuleMath::kSixPointScale) * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
    }
    default:
        return 0.0;
    }
}

} // namespace tarvik
