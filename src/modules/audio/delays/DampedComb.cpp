/*
 * Computes a feedback comb in a ring of which the first length_ slots are in use: each step reads
 * the slot at index_, low-passes it and overwrites it with feedback plus input. Block and step
 * processing both call readDelayTime before tick, because it sets length_ and pulls index_ back
 * into range. Feedback and damping survive a rate change.
 */
#include "modules/audio/delays/DampedComb.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

void DampedComb::setSampleRate(uint32_t intSampleRate, double sampleRate)
{
    samplesPerMs_ = sampleRate * 0.001;
    // The floor of 4 keeps the fallback delay of 2 samples inside the ring at very low rates.
    const uint32_t length = intSampleRate == 11025 ? 11028 : std::max<uint32_t>(intSampleRate, 4);
    ring_.assign(length, Sample(0));
    dampState_ = 0;
    index_ = 0;
    lastDelayTime_ = -1.0;
    // The same milliseconds are another sample count at the new rate, so the next time is
    // converted even if it equals the last.
    haveDelay_ = false;
}

void DampedComb::clear()
{
    std::fill(ring_.begin(), ring_.end(), Sample(0));
}

void DampedComb::readDelayTime(Sample tin)
{
    double t = tin;
    if (std::isnan(t)) {
        // Ignored, except before any delay was set: then it counts as 0.
        if (haveDelay_)
            return;
        t = 0.0;
    }
    if (haveDelay_ && t == lastDelayTime_)
        return;
    // The time becomes samples first and the limits apply to the sample
    // count; it stays a double until it is known to fit the ring.
    const double n = std::trunc(t * samplesPerMs_);
    // At 44100 Hz the ring has 44100 slots: 10.5 ms is 463.05 samples, cut to 463, while 2000 ms
    // is held at 44099.
    const int32_t ringLen = static_cast<int32_t>(ring_.size());
    if (n <= 0.0)
        length_ = 2;
    else if (n >= ringLen)
        length_ = ringLen - 1;
    else
        length_ = static_cast<int32_t>(n);
    if (index_ >= length_)
        index_ = 0;
    lastDelayTime_ = t;
    haveDelay_ = true;
}

inline Sample DampedComb::tick(Sample xin)
{
    const double x = std::isfinite(xin) ? xin : 0.0;
    if (index_ >= length_)
        index_ = 0;
    // This slot was written length_ steps ago, so it has to be read before the new value replaces
    // it.
    const double y = ring_[index_];
    const double s = y * undamped_ + dampState_ * damping_;
    dampState_ = static_cast<Sample>(s);
    ring_[index_] = static_cast<Sample>(s * feedback_ + damping_ * x);
    ++index_;
    return static_cast<Sample>(y);
}

void DampedComb::process(const Sample* x, const Sample* t, Sample* y, uint32_t count)
{
    if (ring_.empty())
        return;
    for (uint32_t start = 0; start < count; start += 8) {
        readDelayTime(t[start]);
        const uint32_t end = std::min(count, start + 8);
        for (uint32_t i = start; i < end; ++i)
            y[i] = tick(x[i]);
    }
}

Sample DampedComb::step(Sample x, Sample t)
{
    if (ring_.empty())
        return 0;
    readDelayTime(t);
    return tick(x);
}

} // namespace tarvik
