#include "modules/audio/delays/DelayLine.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/ModuleMath.h"
#include "modules/audio/common/ProcessTryLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {

namespace {
// 1/24 as the single-precision constant the 6-point spline was tuned with.
constexpr double kSixPointScale = 0.0416666679084301;

uint32_t nextPowerOfTwoAbove(uint32_t n)
{
    uint32_t size = 1;
    while (size <= n && size < DelayLine::kMaxSize)
        size <<= 1;
    return size;
}
} // namespace

DelayLine::Ring::Ring(uint32_t ringSize)
    : samples(new Sample[ringSize]()), writeIndex(0), mask(ringSize - 1), size(ringSize)
{
}

DelayLine::DelayLine(int32_t variant) : variant_(variant == 1 ? 1 : 0)
{
    declare(typeIdFor(kTypeIds, variant_), "Delay Line");
    if (variant_ == 0)
        pins(SignalSample, {"Audio Input", "Delay Length (in samples) [0, 4194304]", "Clear Contents Trigger"}, {""});
    else
        pins(SignalSample, {"Audio Input", "Clear Contents Trigger"}, {""});
    param(InterpolationType, "Interpolation")
        .choices({"Truncation", "Rounding", "2-point linear", "4-point spline4", "4-point hermite", "6-point spline"});
    if (variant_ == 1)
        param(DelayTime, "Delay time in ms").range(0, 10000).value(10).step(0.01).unit("ms").decimals(5);
    boolParam(ImmediateClearing, "Immediate buffer clearing");
    capabilityFlags |= FlagStepByStep;
}

DelayLine::~DelayLine()
{
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    dropSpareRings();
}

void DelayLine::dropSpareRings()
{
    delete grownRing_.exchange(nullptr, std::memory_order_acq_rel);
    delete retiredRing_.exchange(nullptr, std::memory_order_acq_rel);
    wantedSize_.store(0, std::memory_order_relaxed);
}

void DelayLine::takeGrownRing()
{
    // The idle pass makes a ring only while no retired one waits, so the
    // slot for the old one is free.
    Ring* grown = grownRing_.exchange(nullptr, std::memory_order_acq_rel);
    if (!grown)
        return;
    retiredRing_.store(ring_.release(), std::memory_order_release);
    ring_.reset(grown);
    ringSize_.store(grown->size, std::memory_order_release);
}

void DelayLine::serveGrowth()
{
    delete retiredRing_.exchange(nullptr, std::memory_order_acq_rel);
    const uint32_t wanted = wantedSize_.exchange(0, std::memory_order_acq_rel);
    if (wanted <= ringSize_.load(std::memory_order_acquire) || grownRing_.load(std::memory_order_acquire))
        return;
    auto* grown = new Ring(wanted);
    Ring* none = nullptr;
    if (!grownRing_.compare_exchange_strong(none, grown, std::memory_order_acq_rel))
        delete grown;
}

void DelayLine::ensureRing()
{
    if (!ring_) {
        ring_ = std::make_unique<Ring>(kInitialSize);
        ringSize_.store(kInitialSize, std::memory_order_release);
    }
}

void DelayLine::initialize()
{
    ensureRing();
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void DelayLine::start()
{
    ensureRing();
}

void DelayLine::stop()
{
    DeclaredNodlet::stop();
    // Blocks have ended; the idle pass may still be clearing.
    if (ProcessTryLock::acquirePolitely(mutex_)) {
        ring_.reset();
        ringSize_.store(0, std::memory_order_release);
        dropSpareRings();
        clearPending_.store(false, std::memory_order_release);
        mutex_.unlock();
    }
}

double DelayLine::delayInSamples() const
{
    if (variant_ != 1 || !dspInfo)
        return 0.0;
    const double ms = ModuleMath::clampOr(param(DelayTime).value(), 0.0, 10000.0, 0.0);
    return std::min(ms * 0.001 * dspInfo->sampleRate, kMaxDelay);
}

int32_t DelayLine::interpolation() const
{
    return std::clamp(param(InterpolationType).choice(), 0, 5);
}

void DelayLine::zeroRing()
{
    if (ring_)
        std::memset(ring_->samples.get(), 0, sizeof(Sample) * ring_->size);
}

Sample DelayLine::writeAndRead(Sample x, double delay, int32_t interpolation)
{
    // A delay from an audio input is kept to the advertised range; NaN is no delay.
    delay = ModuleMath::clampOr(delay, 0.0, kMaxDelay, 0.0);
    if ((interpolation == Spline4 || interpolation == Hermite4) && delay < 1.0)
        delay = 1.0;
    else if (interpolation == Spline6 && delay < 2.0)
        delay = 2.0;
    const uint32_t d = static_cast<uint32_t>(delay);
    const double a = delay - d;

    uint32_t reach = d;
    if (interpolation == Linear)
        reach = d + 1;
    else if (interpolation == Spline4 || interpolation == Hermite4)
        reach = d + 2;
    else if (interpolation == Spline6)
        reach = d + 3;
    // The ring must be larger than the farthest offset read, or that offset
    // would wrap onto the sample just written. A larger one is asked of the
    // idle pass; meanwhile the delay is the longest this ring holds.
    uint32_t d2 = d;
    if (ring_->size <= reach) {
        if (ring_->size < kMaxSize) {
            const uint32_t wanted = nextPowerOfTwoAbove(reach);
            if (wanted > wantedSize_.load(std::memory_order_relaxed))
                wantedSize_.store(wanted, std::memory_order_release);
        }
        d2 = d - (reach - (ring_->size - 1));
    }

    Ring& r = *ring_;
    const uint32_t w = r.writeIndex;
    r.samples[w] = x;
    r.writeIndex = (w - 1) & r.mask;
    auto y = [&](int32_t k) { return static_cast<double>(r.samples[(w + d2 + static_cast<uint32_t>(k)) & r.mask]); };

    switch (interpolation) {
    case Linear:
        return static_cast<Sample>(a * y(1) + (1.0 - a) * y(0));
    case Spline4: {
        const double p = y(-1), q = y(0), rr = y(1), s = y(2);
        return static_cast<Sample>(
            q + 0.5 * a *
                    ((rr - p) +
                     a * ((p - 2.0 * q + rr) +
                          a * (3.0 * (p - s) + 9.0 * (rr - q) +
                               a * (5.0 * (s - p) + 15.0 * (q - rr) + a * (2.0 * (p - s) + 6.0 * (rr - q)))))));
    }
    case Hermite4: {
        const double p = y(-1), q = y(0), rr = y(1), s = y(2);
        const double c1 = 0.5 * (rr - p);
        const double c2 = p - 2.5 * q + 2.0 * rr - 0.5 * s;
        const double c3 = 0.5 * (s - p) + 1.5 * (q - rr);
        return static_cast<Sample>(((c3 * a + c2) * a + c1) * a + q);
    }
    case Spline6: {
        const double g = y(-2), h = y(-1), l = y(0), m = y(1), o = y(2), t = y(3);
        return static_cast<Sample>(
            l + a * kSixPointScale *
                    (2.0 * (g - o) + 16.0 * (m - h) +
                     a * (16.0 * (m + h) - 30.0 * l - g - o +
                          a * (39.0 * h - 9.0 * g - 70.0 * l + 66.0 * m - 33.0 * o + 7.0 * t +
                               a * (13.0 * g - 64.0 * h + 126.0 * l - 124.0 * m + 61.0 * o - 12.0 * t +
                                    a * (25.0 * (h - o) + 50.0 * (m - l) + 5.0 * (t - g)))))));
    }
    default:
        // Truncation and rounding both drop the fraction.
        return static_cast<Sample>(y(0));
    }
}

void DelayLine::process()
{
    ProcessTryLock lock(mutex_, *this);
    if (!lock.locked())
        return;
    const uint32_t n = blockSize();
    Sample* y = out(Output);
    if (ring_)
        takeGrownRing();
    if (!ring_) {
        std::fill(y, y + n, Sample(0));
        return;
    }
    const int32_t interpolationType = interpolation();
    const bool immediateClearing = param(ImmediateClearing).flag();
    const double delaySamples = delayInSamples();
    const Sample* x = in(AudioInput);
    const Sample* delayIn = variant_ == 0 ? in(DelayLength) : nullptr;
    const Sample* trigger = in(triggerInput());
    for (uint32_t i = 0; i < n; ++i) {
        if (trigger[i] == Sample(1)) {
            if (immediateClearing)
                zeroRing();
            else
                clearPending_.store(true, std::memory_order_release);
        }
        if (clearPending_.load(std::memory_order_relaxed)) {
            y[i] = 0;
            continue;
        }
        y[i] = writeAndRead(x[i], delayIn ? static_cast<double>(delayIn[i]) : delaySamples, interpolationType);
    }
}

void DelayLine::processSample()
{
    // The idle pass may be zeroing the ring: a busy step is silent.
    if (!mutex_.tryLock()) {
        stepOut(Output) = 0;
        return;
    }
    if (ring_)
        takeGrownRing();
    if (!ring_) {
        stepOut(Output) = 0;
    } else {
        if (stepIn(triggerInput()) == Sample(1))
            zeroRing();
        const double delay = variant_ == 0 ? static_cast<double>(stepIn(DelayLength)) : delayInSamples();
        stepOut(Output) = writeAndRead(stepIn(AudioInput), delay, interpolation());
    }
    mutex_.unlock();
}

void DelayLine::onNonGuiIdle()
{
    serveGrowth();
    if (!clearPending_.load(std::memory_order_acquire))
        return;
    if (!ProcessTryLock::acquirePolitely(mutex_))
        return;
    zeroRing();
    clearPending_.store(false, std::memory_order_release);
    mutex_.unlock();
}

} // namespace tarvik
