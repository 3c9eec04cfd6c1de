/*
 * Delays a signal through a ring written from high slots to low, so that a larger offset from the
 * write position is an older sample. Processing takes the newest ring, then writes and reads once
 * per sample in writeAndRead. What it may not do itself, allocating a larger or a silent ring, it
 * leaves as a request in wantedSize_ or clearPending_; onNonGuiIdle serves both and publishes the
 * new ring for a later block. initialize and start make sure a ring exists, and stop drops it
 * together with open requests.
 */
#include "modules/audio/delays/DelayLine.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {

namespace {

// The result is strictly larger than n unless the limit stops it: 131071 gives 131072, while
// 131072 gives 262144. Callers need this because offset n itself must still fit.
uint32_t nextPowerOfTwoAbove(uint32_t n)
{
    uint32_t size = 1;
    while (size <= n && size < DelayLine::kMaxSize)
        size <<= 1;
    return size;
}
} // namespace

// The size must be a power of two, or the mask would not wrap indices correctly. The samples start
// at zero, which is what makes a new ring serve as a cleared one.
DelayLine::Ring::Ring(uint32_t ringSize)
    : samples(new Sample[ringSize]()), writeIndex(0), mask(ringSize - 1), size(ringSize)
{
}

DelayLine::DelayLine(int32_t variant) : variant_(variant == 1 ? 1 : 0)
{
    declare(typeIdFor(kTypeIds, variant_), "Delay Line").addFlags(FlagStepByStep);
    if (variant_ == 0)
        pins(SignalSample, {"Audio Input", "Delay Length (in samples) [0, 4194304]", "Clear Contents Trigger"}, {""});
    else
        pins(SignalSample, {"Audio Input", "Clear Contents Trigger"}, {""});
    param(InterpolationType, "Interpolation")
        .choices(interpolationChoices());
    if (variant_ == 1)
        param(DelayTime, "Delay time in ms").range(0, 10000).value(10).step(0.01).unit("ms").decimals(5);
    boolParam(ImmediateClearing, "Immediate buffer clearing");
}

DelayLine::~DelayLine()
{
    // The context must not call a listener that no longer exists.
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void DelayLine::dropRing()
{
    ring_.publish(nullptr);
    ring_.settle();
    offeredSize_ = 0;
    // Open requests go with the ring, so that a size or clearing asked for before the stop does
    // not act on the next ring.
    wantedSize_.store(0, std::memory_order_relaxed);
    clearPending_.store(false, std::memory_order_relaxed);
}

DelayLine::Ring* DelayLine::takeRing()
{
    return ring_.acquire();
}

void DelayLine::serveRequests()
{
    ring_.collect();
    const bool clear = clearPending_.load(std::memory_order_acquire);
    // Takes the size request even if it turns out to be too small; a block that still lacks room
    // asks again.
    const uint32_t wanted = wantedSize_.exchange(0, std::memory_order_acq_rel);
    // Without an offered ring there is nothing to replace. A wanted size that is not above the
    // offered one comes from a block that had not yet taken the newer ring.
    if (offeredSize_ == 0 || (!clear && wanted <= offeredSize_))
        return;
    // The ring never shrinks here: with 131072 offered, a request for 262144 gives 262144, and a
    // clearing alone gives a silent 131072.
    const uint32_t size = std::min(std::max(offeredSize_, wanted), kMaxSize);
    ring_.publish(std::make_unique<Ring>(size));
    offeredSize_ = size;
    // Acknowledges only the clearing read above; one raised since then stays set for the next
    // pass.
    if (clear)
        clearPending_.store(false, std::memory_order_release);
}

void DelayLine::ensureRing()
{
    // An existing ring is kept with its contents, so initialize and start may both call this.
    if (!ring_.current()) {
        ring_.publish(std::make_unique<Ring>(kInitialSize));
        ring_.settle();
        offeredSize_ = kInitialSize;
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
    dropRing();
}

double DelayLine::delayInSamples() const
{
    if (variant_ != 1 || !getDSPInfo())
        return 0.0;
    // 10 ms at 48000 Hz is 480 samples. 10000 ms at 768000 Hz would be 7680000 and is held at
    // kMaxDelay.
    const double ms = ModuleMath::clampOr(param(DelayTime).value(), 0.0, 10000.0, 0.0);
    return std::min(ms * 0.001 * dsp().sampleRate, kMaxDelay);
}

int32_t DelayLine::interpolation() const
{
    return std::clamp(param(InterpolationType).choice(), 0, 5);
}

void DelayLine::zeroRing(Ring& ring)
{
    std::memset(ring.samples.get(), 0, sizeof(Sample) * ring.size);
}

// Writes before it reads, so a delay of 0 returns x itself. The read position is w plus the whole
// delay; the fraction blends towards the next older sample.
Sample DelayLine::writeAndRead(Ring& r, Sample x, double delay, int32_t interpolation)
{
    // A delay from an audio input is kept to the advertised range; NaN is no delay.
    delay = ModuleMath::clampOr(delay, 0.0, kMaxDelay, 0.0);
    // These interpolations also read one or two samples newer than the whole delay. With a smaller
    // delay those offsets would fall before the slot just written and wrap onto the oldest
    // samples.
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
    if (r.size <= reach) {
        if (r.size < kMaxSize) {
            const uint32_t wanted = nextPowerOfTwoAbove(reach);
            if (wanted > wantedSize_.load(std::memory_order_relaxed))
                wantedSize_.store(wanted, std::memory_order_release);
        }
        // Shifts the delay so that the farthest read lands on the last slot. With size 131072,
        // Linear and d = 200000, reach is 200001 and d2 becomes 131070, so y(1) reads offset
        // 131071.
        d2 = d - (reach - (r.size - 1));
    }

    const uint32_t w = r.writeIndex;
    r.samples[w] = x;
    r.writeIndex = (w - 1) & r.mask;
    // A negative k turns into a huge unsigned number, but the sum wraps modulo 2^32 and the mask
    // then picks the right slot, as the size is a power of two.
    auto y = [&](int32_t k) { return static_cast<double>(r.samples[(w + d2 + static_cast<uint32_t>(k)) & r.mask]); };

    switch (interpolation) {
    case Linear:
        // A delay of 10.25 gives 0.25 of the sample 11 back and 0.75 of the one 10 back.
        return static_cast<Sample>(a * y(1) + (1.0 - a) * y(0));
    // Both four-point forms give y(0) at a = 0 and y(1) at a = 1, so the output stays continuous
    // when the delay crosses a whole number.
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
            l + a * ModuleMath::kSixPointScale *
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
    const uint32_t n = blockSize();
    Sample* y = out(Output);
    // Read before the ring is taken: once the idle pass has cleared the
    // flag, its silent ring is the one taken.
    if (clearPending_.load(std::memory_order_acquire)) {
        std::fill(y, y + n, Sample(0));
        return;
    }
    Ring* ring = takeRing();
    if (!ring) {
        std::fill(y, y + n, Sample(0));
        return;
    }
    const int32_t interpolationType = interpolation();
    const bool immediateClearing = param(ImmediateClearing).flag();
    const double delaySamples = delayInSamples();
    const Sample* x = in(AudioInput);
    const Sample* delayIn = variant_ == 0 ? in(DelayLength) : nullptr;
    const Sample* trigger = in(triggerInput());
    bool clearing = false;
    for (uint32_t i = 0; i < n; ++i) {
        if (trigger[i] == Sample(1)) {
            if (immediateClearing) {
                // Happens before the current sample is written, so that sample is the first
                // content of the cleared ring.
                zeroRing(*ring);
            } else if (!clearing) {
                clearing = true;
                clearPending_.store(true, std::memory_order_release);
            }
        }
        // After a deferred trigger the rest of the block is silent and its input is not stored,
        // since this ring is about to be replaced. A trigger at sample 10 of 64 leaves 0 to 9
        // normal and zeroes 10 to 63.
        if (clearing) {
            y[i] = 0;
            continue;
        }
        y[i] = writeAndRead(*ring, x[i], delayIn ? static_cast<double>(delayIn[i]) : delaySamples, interpolationType);
    }
}

void DelayLine::processSample()
{
    Ring* ring = takeRing();
    if (!ring) {
        stepOut(Output) = 0;
        return;
    }
    if (stepIn(triggerInput()) == Sample(1))
        zeroRing(*ring);
    const double delay = variant_ == 0 ? static_cast<double>(stepIn(DelayLength)) : delayInSamples();
    stepOut(Output) = writeAndRead(*ring, stepIn(AudioInput), delay, interpolation());
}

void DelayLine::onNonGuiIdle()
{
    serveRequests();
}

} // namespace tarvik
