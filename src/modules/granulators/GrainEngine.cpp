/*
 * Renders the grains one sample at a time as a small state machine: a hold phase reads and moves
 * one voice, a crossfade phase reads and moves both. beginBlock turns the settings into the ranges
 * and the threshold that walk, holdLength and drawMuted work with, so it comes before run in each
 * block. Every move of a position goes through wrap, which is why read can index the data without
 * a check. The data is either a pair of Sample arrays or a pair of double rings, and setting one
 * kind clears the other.
 */
#include "modules/granulators/GrainEngine.h"

#include "modules/common/RealtimeRandom.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

// A walk that keeps missing the range (only a broken random source does)
// leaves the pitch as it was instead of hanging the processing thread.
constexpr int kMaxWalkTries = 64;

} // namespace

GrainEngine::GrainEngine(int32_t windowCapacity, Draws draws) : draws_(draws)
{
    resizeWindow(windowCapacity);
}

void GrainEngine::resizeWindow(int32_t windowCapacity)
{
    table_.assign(static_cast<size_t>(std::max(windowCapacity, 1)), 0.0);
    setWindow(windowCapacity);
}

double GrainEngine::unitDraw() const
{
    const double u = RealtimeRandom::next() * (1.0 / 2147483647.0);
    return draws_ == Draws::Float ? static_cast<float>(u) : u;
}

void GrainEngine::setWindow(int32_t fade)
{
    window_ = std::clamp(fade, 1, windowCapacity());
    // The first entry is 0 and the last stays below 1: a window of 4 holds 0, about 0.146, 0.5 and
    // about 0.854.
    for (int32_t j = 0; j < window_; ++j)
        table_[static_cast<size_t>(j)] = 1.0 - (std::cos(j * std::numbers::pi / window_) + 1.0) * 0.5;
    fadeIndex_ = 0;
}

void GrainEngine::setFile(const Sample* left, const Sample* right, int32_t frames)
{
    leftRing_ = rightRing_ = nullptr;
    if (!left || !right || frames < 2) {
        left_ = right_ = nullptr;
        jitterBase_ = wrapLength_ = 0.0;
        return;
    }
    left_ = left;
    right_ = right;
    jitterBase_ = frames;
    // One less than the frames, because read also needs the following sample: 1000 frames wrap at
    // 999, so the highest index is 998 and its neighbour 999.
    wrapLength_ = frames - 1.0;
}

void GrainEngine::setData(const double* left, const double* right, double wrapLength, double jitterBase)
{
    left_ = right_ = nullptr;
    const bool usable = left && right && wrapLength > 0.0;
    leftRing_ = usable ? left : nullptr;
    rightRing_ = usable ? right : nullptr;
    wrapLength_ = usable ? wrapLength : 0.0;
    jitterBase_ = usable ? jitterBase : 0.0;
}

void GrainEngine::reset()
{
    restart();
    posB_ = 0.0;
    pitchA_ = pitchB_ = 0.0;
}

void GrainEngine::restart()
{
    // Voice A holds with a count of 0, so after a single sample of it voice B starts a grain and
    // the first crossfade begins.
    phase_ = 2;
    posA_ = 0.0;
    lastStart_ = 0.0;
    fadeIndex_ = 0;
    holdA_ = holdB_ = 0;
    mutedA_ = mutedB_ = false;
}

void GrainEngine::beginBlock(const GrainSettings& s)
{
    // Bounds from outside are kept where their span and the holds drawn
    // between them stay 32-bit numbers.
    constexpr int32_t kLongestHold = std::numeric_limits<int32_t>::max() / 2;
    const int32_t a = std::clamp(s.minStatic, -kLongestHold, kLongestHold);
    const int32_t b = std::clamp(s.maxStatic, -kLongestHold, kLongestHold);
    loStatic_ = std::min(a, b);
    spanStatic_ = std::max(a, b) - loStatic_;
    silenceThreshold_ = saturated<int32_t>(s.zeroPercent * 2147483647.0);
    pitchLo_ = std::min(s.minPitch, s.maxPitch);
    pitchHi_ = std::max(s.minPitch, s.maxPitch);
    // Bounds of -2 and 0 with a change of 0.005 give a step of 0.01, so a walk moves the pitch by
    // at most 0.005 either way.
    step_ = (pitchHi_ - pitchLo_) * s.changePitch;
    half_ = step_ * 0.5;
    pitchA_ = pitchB_ = (pitchLo_ + pitchHi_) * 0.5;
    spread_ = s.stretch1;
    advance_ = s.stretch2;
}

double GrainEngine::wrap(double p) const
{
    const double r = wrapLength_;
    if (p >= r)
        p -= r;
    else if (p < 0.0)
        p += r;
    if (!(p >= 0.0 && p < r)) {
        // Far outside (a wide spread): the remainder, as repeated steps give;
        // a position that is no number (from a pitch that is none) starts
        // over at the beginning instead of reading outside the buffer.
        p = std::fmod(p, r);
        if (p < 0.0)
            p += r;
        if (p >= r || !(p >= 0.0))
            p = 0.0;
    }
    return p;
}

void GrainEngine::walk(double& pitch)
{
    for (int i = 0; i < kMaxWalkTries; ++i) {
        // A value outside the bounds is drawn again rather than clamped, so the pitch does not
        // pile up at a bound.
        const double q = unitDraw() * step_ + pitch - half_;
        if (q >= pitchLo_ && q <= pitchHi_) {
            pitch = q;
            return;
        }
    }
}

int32_t GrainEngine::holdLength()
{
    const double d = RealtimeRandom::next() / 2147483647.0;
    // Counts from the lower bound: with bounds 0 and 2000 a draw scaled to 0.25 gives 500.
    return loStatic_ + static_cast<int32_t>(std::floor(d * spanStatic_));
}

double GrainEngine::newGrainStart(int32_t counter)
{
    const double l = jitterBase_ * spread_;
    // The last start moves on by the samples counted times advance_, then scatters by half of l
    // either way. A window of 4000 and a counter of 1000 at 0.005 advance it by 25; 100000 frames
    // at a spread of 1 scatter it by up to 50000.
    const double j = unitDraw() * l + lastStart_ + ((window_ + counter) * advance_ - 0.5 * l);
    lastStart_ = wrap(j);
    return lastStart_;
}

bool GrainEngine::drawMuted()
{
    // A grain sounds when its draw does not exceed the threshold, so a higher "Zero Percent" mutes
    // fewer grains.
    return RealtimeRandom::next() > silenceThreshold_;
}

void GrainEngine::read(double p, bool muted, double& c1, double& c2) const
{
    if (muted) {
        c1 = c2 = 0.0;
        return;
    }
    // Positions are never negative here, so the cast rounds down; 10.25 mixes three quarters of
    // sample 10 with a quarter of sample 11.
    const auto c = static_cast<int32_t>(p);
    const double f = p - c;
    if (leftRing_) {
        const double l0 = leftRing_[c], r0 = rightRing_[c];
        c1 = l0 + (leftRing_[c + 1] - l0) * f;
        c2 = r0 + (rightRing_[c + 1] - r0) * f;
        return;
    }
    const double l0 = left_[c], r0 = right_[c];
    c1 = l0 + (left_[c + 1] - l0) * f;
    c2 = r0 + (right_[c + 1] - r0) * f;
}

void GrainEngine::run(Sample* out1, Sample* out2, uint32_t n)
{
    if (!hasFile()) {
        std::fill_n(out1, n, Sample(0));
        std::fill_n(out2, n, Sample(0));
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        double a1, a2, b1, b2;
        switch (phase_) {
        case 2:
        case 3: {
            const bool a = phase_ == 2;
            double& pos = a ? posA_ : posB_;
            double& pitch = a ? pitchA_ : pitchB_;
            int32_t& hold = a ? holdA_ : holdB_;
            read(pos, a ? mutedA_ : mutedB_, a1, a2);
            out1[i] = static_cast<Sample>(a1);
            out2[i] = static_cast<Sample>(a2);
            pos = wrap(pos + pitch);
            walk(pitch);
            // Tested after the sample is written, so a hold of 3 plays four samples before the
            // crossfade.
            if (hold == 0) {
                // The waiting voice starts a grain; a crossfade begins.
                if (a) {
                    posB_ = newGrainStart(holdB_);
                    mutedB_ = drawMuted();
                } else {
                    posA_ = newGrainStart(holdA_);
                    mutedA_ = drawMuted();
                }
                fadeIndex_ = 0;
                phase_ = a ? 0 : 1;
            } else {
                --hold;
            }
            break;
        }
        default: {
            read(posA_, mutedA_, a1, a2);
            read(posB_, mutedB_, b1, b2);
            posA_ = wrap(posA_ + pitchA_);
            posB_ = wrap(posB_ + pitchB_);
            walk(pitchA_);
            walk(pitchB_);
            const double w = table_[static_cast<size_t>(std::min(fadeIndex_, window_ - 1))];
            ++fadeIndex_;
            if (phase_ == 0) {
                out1[i] = static_cast<Sample>(a1 + w * (b1 - a1));
                out2[i] = static_cast<Sample>(a2 + w * (b2 - a2));
            } else {
                out1[i] = static_cast<Sample>(b1 + w * (a1 - b1));
                out2[i] = static_cast<Sample>(b2 + w * (a2 - b2));
            }
            if (fadeIndex_ >= window_) {
                // The voice that faded in now holds: 0 leads to 3, 1 to 2. Both counts are drawn
                // although only the holder's runs down; the waiting voice's enters newGrainStart
                // in full.
                phase_ = phase_ == 0 ? 3 : 2;
                holdA_ = holdLength();
                holdB_ = holdLength();
            }
            break;
        }
        }
    }
}

} // namespace tarvik
