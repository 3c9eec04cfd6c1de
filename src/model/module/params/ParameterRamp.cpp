#include "model/module/params/ParameterRamp.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {
// 256 / 44100: the ramp spans 256 samples at 44,100 Hz.
constexpr double kRampFactor = 0.005804988662131519;
} // namespace

template <class T>
uint32_t ParameterRampOf<T>::lengthFor(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return 1;
    const double n = std::ceil(sampleRate * kRampFactor);
    return n < 1.0 ? 1u : static_cast<uint32_t>(std::min(n, 4294967295.0));
}

template <class T>
ParameterRampOf<T>::ParameterRampOf() : length_(lengthFor(44100.0)) {}

template <class T>
void ParameterRampOf<T>::setLength(uint32_t samples, bool endRunningRamp)
{
    length_ = std::max<uint32_t>(samples, 1);
    if (endRunningRamp)
        samplesLeft_ = 0;
}

template <class T>
void ParameterRampOf<T>::setTarget(T target)
{
    target_.store(target, std::memory_order_relaxed);
    pending_.store(kFromCurrent, std::memory_order_release);
}

template <class T>
void ParameterRampOf<T>::setTargetFrom(T from, T target)
{
    from_.store(from, std::memory_order_relaxed);
    target_.store(target, std::memory_order_relaxed);
    pending_.store(kFromStart, std::memory_order_release);
}

template <class T>
void ParameterRampOf<T>::jumpTo(T value)
{
    pending_.store(kNone, std::memory_order_relaxed);
    target_.store(value, std::memory_order_relaxed);
    current_ = rampTarget_ = value;
    step_ = T(0);
    samplesLeft_ = 0;
    ramping_ = false;
}

template <class T>
void ParameterRampOf<T>::takePending()
{
    // The exchange writes the line: a block without a new target only reads.
    if (pending_.load(std::memory_order_relaxed) == kNone)
        return;
    const int pending = pending_.exchange(kNone, std::memory_order_acquire);
    if (pending == kNone)
        return;
    rampTarget_ = target_.load(std::memory_order_relaxed);
    if (pending == kFromStart)
        current_ = from_.load(std::memory_order_relaxed);
    step_ = (rampTarget_ - current_) / static_cast<T>(length_);
    samplesLeft_ = length_;
    ramping_ = true;
}

template <class T>
void ParameterRampOf<T>::endRamp()
{
    ramping_ = false;
    step_ = T(0);
    current_ = rampTarget_;
}

template <class T>
typename ParameterRampOf<T>::Block ParameterRampOf<T>::nextChangingBlock(uint32_t n)
{
    takePending();
    if (!ramping_)
        return {current_, T(0), 0, current_};
    const uint32_t c = samplesLeft_;
    const uint32_t k = std::min(n, c);
    samplesLeft_ = c - k;
    Block block{current_, step_, k, T(0)};
    // The same additions the caller makes, so both end on the same gain.
    T g = current_;
    for (uint32_t t = 0; t < k; ++t)
        g += step_;
    current_ = g;
    if (c == k)
        endRamp();
    block.rest = current_;
    return block;
}

template <class T>
T ParameterRampOf<T>::nextChangingSample()
{
    takePending();
    if (!ramping_)
        return current_;
    if (samplesLeft_ == 0) {
        endRamp();
        return current_;
    }
    const uint32_t c = samplesLeft_--;
    const T g = current_;
    current_ += step_;
    if (c == 1)
        endRamp();
    return g;
}

template <class T>
void ParameterRampOf<T>::settle()
{
    takePending();
    if (ramping_) {
        samplesLeft_ = 0;
        endRamp();
    }
}

template class ParameterRampOf<double>;
template class ParameterRampOf<float>;

} // namespace tarvik
