#include "model/module/params/ParameterRamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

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
T ParameterRampOf<T>::run(T g, T step, uint32_t count, T* gains)
{
    if (gains)
        for (uint32_t t = 0; t < count; ++t) {
            gains[t] = g;
            g += step;
        }
    else
        for (uint32_t t = 0; t < count; ++t)
            g += step;
    return g;
}

template <class T>
const typename ParameterRampOf<T>::Fade* ParameterRampOf<T>::fadeFor(T target, uint32_t length)
{
    // Kept to the end of the process: a ramp may read one until then.
    static std::mutex lock;
    static auto* fades = new std::vector<std::unique_ptr<Fade>>();
    // The step the ramp itself computes from silence.
    const T step = (target - T(0)) / static_cast<T>(length);
    // Every gain of a fade by a normal step is normal or zero, so flushing
    // subnormals on the processing thread changes none of them.
    if (!std::isnormal(step) || length == 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& f : *fades)
        if (f->length == length && std::memcmp(&f->step, &step, sizeof(T)) == 0)
            return f.get();
    if (fades->size() >= kMaxFades)
        return nullptr;
    auto fade = std::make_unique<Fade>(Fade{step, length, std::make_unique<T[]>(size_t(length) + 1)});
    fade->gains[length] = run(T(0), step, length, fade->gains.get());
    fades->push_back(std::move(fade));
    return fades->back().get();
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
void ParameterRampOf<T>::publish(bool fromStart)
{
    fromStart_.store(fromStart, std::memory_order_relaxed);
    // Release: the processing thread that sees the count sees the fields.
    targets_.fetch_add(1, std::memory_order_release);
}

template <class T>
void ParameterRampOf<T>::setTarget(T target)
{
    target_.store(target, std::memory_order_relaxed);
    publish(false);
}

template <class T>
void ParameterRampOf<T>::setTargetFrom(T from, T target)
{
    from_.store(from, std::memory_order_relaxed);
    target_.store(target, std::memory_order_relaxed);
    publish(true);
}

template <class T>
void ParameterRampOf<T>::jumpTo(T value)
{
    takenTargets_ = targets_.load(std::memory_order_relaxed);
    target_.store(value, std::memory_order_relaxed);
    current_ = rampTarget_ = value;
    step_ = T(0);
    samplesLeft_ = 0;
    ramping_ = false;
    fadeGains_ = nullptr;
}

template <class T>
void ParameterRampOf<T>::takePending()
{
    // Acquire: the fields stored before the count are seen. Only read: a
    // target set while this runs is counted again and taken next time.
    const uint32_t targets = targets_.load(std::memory_order_acquire);
    if (targets == takenTargets_)
        return;
    takenTargets_ = targets;
    rampTarget_ = target_.load(std::memory_order_relaxed);
    if (fromStart_.load(std::memory_order_relaxed))
        current_ = from_.load(std::memory_order_relaxed);
    step_ = (rampTarget_ - current_) / static_cast<T>(length_);
    samplesLeft_ = length_;
    ramping_ = true;
    // From silence (+0: a fade's first gain) by the shared fade's step, the
    // additions would give the fade's gains.
    const Fade* fade = fade_.load(std::memory_order_acquire);
    const bool fromSilence = current_ == T(0) && !std::signbit(current_);
    fadeGains_ = fade && fromSilence && fade->length == length_ && std::memcmp(&fade->step, &step_, sizeof(T)) == 0
                     ? fade->gains.get()
                     : nullptr;
    fadeAt_ = 0;
}

template <class T>
void ParameterRampOf<T>::endRamp()
{
    ramping_ = false;
    step_ = T(0);
    current_ = rampTarget_;
    fadeGains_ = nullptr;
}

template <class T>
typename ParameterRampOf<T>::Block ParameterRampOf<T>::nextChangingBlock(uint32_t n, T* gains, uint32_t room)
{
    takePending();
    if (!ramping_)
        return {current_, T(0), 0, current_};
    const uint32_t c = samplesLeft_;
    const uint32_t k = std::min(n, c);
    samplesLeft_ = c - k;
    Block block{current_, step_, k, T(0)};
    if (fadeGains_) {
        // Its samplesLeft_ never passes the fade's length.
        block.gains = fadeGains_ + fadeAt_;
        fadeAt_ += k;
        current_ = fadeGains_[fadeAt_];
    } else {
        // The same additions the caller makes, so both end on the same gain.
        if (gains && k <= room)
            block.gains = gains;
        current_ = run(current_, step_, k, block.gains ? gains : nullptr);
    }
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
    // Step by step it adds the gains up from where it stands.
    fadeGains_ = nullptr;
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
