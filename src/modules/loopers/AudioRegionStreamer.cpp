/*
 * Fills one output block at a time with file audio laid out on a looping timeline. setPosition
 * takes the settings left in atomics, cuts the asked span at region boundaries, gives each piece
 * its share of the output frames and a continuity state, and has it rendered. A piece is read
 * either straight through or as two crossfaded grains, both by way of readAt, which keeps
 * positions inside the channel data. Ramp gain and grain positions live on between calls, so a
 * block continues where the one before it stopped.
 */
#include "modules/loopers/AudioRegionStreamer.h"

#include "modules/buffers/RecordBuffer.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace region_streamer {

// The last frame a region's reads may touch.
int64_t lastFrame(const AudioRegion& region)
{
    if (region.frames > 0)
        return static_cast<int64_t>(region.frames) - 1;
    // Without a frame count the exclusive end decides: an endFrame of 100.5 gives 100, and 100.0
    // gives 99.
    const double end = std::ceil(region.endFrame) - 1.0;
    return end > 0.0 ? static_cast<int64_t>(std::min(end, 2147483647.0)) : 0;
}

// The value of d at x by the shared interpolation kernels, which read up to
// two frames before and three after frame trunc(x). Positions outside the
// data are brought to its ends, and near the ends the neighbours outside
// repeat the first or last frame, so nothing outside 0..last is read.
double readAt(const Sample* d, int64_t last, double x, int32_t kind)
{
    if (!(x >= 0.0))
        x = 0.0; // also a NaN position
    if (!(x <= static_cast<double>(last)))
        x = static_cast<double>(last);
    const int64_t i = static_cast<int64_t>(x);
    if (i >= 2 && i + 3 <= last)
        return RecordBuffer::interpolate(d, x, kind);
    // Frame i lands in window[2], hence the 2.0 added to the fraction below. For x = 1.25 the
    // window holds frames 0, 0, 1, 2, 3, 4, 5 and is read at 2.25.
    Sample window[7];
    for (int64_t j = 0; j < 7; ++j)
        window[j] = d[std::clamp<int64_t>(i - 2 + j, 0, last)];
    return RecordBuffer::interpolate(window, 2.0 + (x - static_cast<double>(i)), kind);
}

} // namespace region_streamer

// Restarts both grains half a grain apart. The length is made even so that half of it is a whole
// number of frames: 801 becomes 802, with halves of 401.
void GrainStretchState::setGrainLength(int32_t samples)
{
    const int32_t length = std::max<int32_t>(samples, 2);
    const double n = static_cast<double>(length) + static_cast<double>(length & 1);
    grainLength = n;
    windowIncrement = M_PI / n;
    halfGrain = n / 2;
    t1 = 0.0;
    t2 = -halfGrain;
    reanchor = true;
}

AudioRegionStreamer::AudioRegionStreamer(double sampleRate)
    : layout_(new AudioRegion[kMaxRegions]()), segments_(new RegionSegment[kMaxSegments]())
{
    // At 48000 Hz a gain multiplied by this once per frame falls to a thousandth after 432 frames.
    declickFactor_ = static_cast<float>(std::exp(-767.5283643313485 / sampleRate));
    for (GrainStretchState& g : grains_) {
        g.setGrainLength(800);
        g.declickFactor = declickFactor_;
    }
}

AudioRegionStreamer::~AudioRegionStreamer() = default;

void AudioRegionStreamer::setLayout(std::span<const AudioRegion> regions)
{
    if (regions.empty())
        return;
    // Insertion by start (regions mostly come in order): a region whose
    // start is taken already is left out.
    size_t n = 0;
    for (const AudioRegion& region : regions) {
        // The limit counts stored regions in the order given, so duplicates use no room and a late
        // region is dropped even if its start is early.
        if (n == kMaxRegions)
            break;
        AudioRegion* begin = layout_.get();
        AudioRegion* at = std::lower_bound(begin, begin + n, region.start,
                                           [](const AudioRegion& r, double start) { return r.start < start; });
        if (at != begin + n && at->start == region.start)
            continue;
        // Opens a slot by moving the later regions up one. Given starts 0, 8, 4, the region at 8
        // moves to index 2 and 4 goes in at index 1.
        std::move_backward(at, begin + n, begin + n + 1);
        *at = region;
        ++n;
    }
    layoutSize_ = n;
    const AudioRegion& last = layout_[n - 1];
    totalLength_ = last.start + last.length;
}

void AudioRegionStreamer::setMode(int32_t mode)
{
    pendingMode_.store(mode, std::memory_order_relaxed);
}

void AudioRegionStreamer::setInterpolation(int32_t kind)
{
    pendingInterpolation_.store(kind, std::memory_order_relaxed);
}

void AudioRegionStreamer::setGrainLength(int32_t samples)
{
    pendingGrainLength_.store(samples, std::memory_order_relaxed);
    // The counter is raised after the length is stored, so whoever sees the new count also sees
    // that length. Setting the same length again still counts as a change and restarts the grains.
    grainLengthChanges_.fetch_add(1, std::memory_order_release);
}

void AudioRegionStreamer::setPitch(float cents)
{
    // 1200 cents give a ratio of 2, -1200 give 0.5.
    const float ratio = std::pow(2.0f, cents * 0.0008333333535119891f);
    pendingPitch_.store(ratio, std::memory_order_relaxed);
}

void AudioRegionStreamer::takeSettings()
{
    mode_ = pendingMode_.load(std::memory_order_relaxed);
    interpolation_ = pendingInterpolation_.load(std::memory_order_relaxed);
    const double pitch = pendingPitch_.load(std::memory_order_relaxed);
    // The counter must be read before the length: the other way round, an old length could be
    // taken while the change is marked as done.
    const uint32_t changes = grainLengthChanges_.load(std::memory_order_acquire);
    const bool newLength = changes != grainLengthTaken_;
    grainLengthTaken_ = changes;
    const int32_t length = pendingGrainLength_.load(std::memory_order_relaxed);
    for (GrainStretchState& g : grains_) {
        g.interpolation = interpolation_;
        g.pitchRatio = pitch;
        if (newLength)
            g.setGrainLength(length);
    }
}

uint32_t AudioRegionStreamer::reportOverruns()
{
    // Taking the count and clearing it is one step, so no overrun is lost or reported twice. Only
    // the span and position stored last are logged, in quarter notes; earlier ones merely count.
    const uint32_t count = overruns_.exchange(0, std::memory_order_acquire);
    if (count == 0)
        return 0;
    const double span = overrunSpan_.load(std::memory_order_relaxed);
    const double pos = overrunPos_.load(std::memory_order_relaxed);
    if (count == 1)
        Log::error("ARS ramPos > ram->b len%g pos:%g", span, pos);
    else
        Log::error("ARS ramPos > ram->b len%g pos:%g (%u times)", span, pos, count);
    return count;
}

int AudioRegionStreamer::cutSegments(double span, double pos)
{
    // The negated comparisons also turn away NaN.
    if (layoutSize_ == 0 || !(totalLength_ > 0.0) || !(span > 0.0) || !std::isfinite(pos))
        return 0;
    // A position outside the timeline is taken into it, so that the walk
    // below never measures a segment backwards.
    if (pos < 0.0 || pos >= totalLength_) {
        // fmod keeps the sign, so with a total of 16 a position of -1 stays -1 and becomes 15 by
        // the addition, while 18 becomes 2.
        pos = std::fmod(pos, totalLength_);
        if (pos < 0.0)
            pos += totalLength_;
    }
    const AudioRegion* const first = layout_.get();
    const AudioRegion* const past = first + layoutSize_;
    const AudioRegion* it =
        std::upper_bound(first, past, pos, [](double p, const AudioRegion& r) { return p < r.start; });
    // One step back from the first later start gives the last region starting at or before pos. A
    // position before the first start stays with the first region.
    if (it != first)
        --it;
    double end = pos + span;
    double c = pos;
    double remaining = span;
    int i = 0;
    // The tolerance keeps a rounding remainder from making one more, practically empty segment.
    while (i < kMaxSegments && remaining > 1e-8) {
        RegionSegment& seg = segments_[size_t(i)];
        seg.region = it;
        seg.start = c;
        seg.atOrigin = c == 0.0;
        seg.frames = 0;
        double e = it->start + it->length;
        const bool keep = e >= end;
        if (keep)
            e = end;
        // The walk may also begin inside a gap: with a region ending at 4 and pos at 5, the first
        // segment gets length 0 and the next region's segment starts at 5.
        e = std::max(e, c); // a gap before the next region joins its segment
        seg.length = e - c;
        remaining -= e - c;
        ++i;
        if (keep) {
            c = e;
        } else if (++it == past) {
            it = first;
            // The end moves back by one lap along with c. With a total of 16, pos 15 and span 2,
            // the end goes from 17 to 1, giving the segments 15 to 16 and 0 to 1.
            end -= e;
            c = 0.0;
        } else {
            c = e;
        }
    }
    return i;
}

void AudioRegionStreamer::setPosition(Sample* left, Sample* right, int frames, double span, double pos)
{
    takeSettings();
    if (frames <= 0 || !left)
        return;
    segmentCount_ = cutSegments(span, pos);
    int written = 0;
    double carry = 0.0;
    for (int j = 0; j < segmentCount_; ++j) {
        RegionSegment& seg = segments_[size_t(j)];
        const AudioRegion& region = *seg.region;
        // lastRegion_ is a copy, so the comparison still works after setLayout has rewritten the
        // storage. A change of length or rateRatio alone does not restart the ramp.
        const bool sameRegion = hasLastRegion_ && lastRegion_.start == region.start &&
                                lastRegion_.kind == region.kind && lastRegion_.left == region.left &&
                                lastRegion_.firstFrame == region.firstFrame && lastRegion_.endFrame == region.endFrame;
        // When a block crosses a boundary, its first segment fades out and the ones after it fade
        // in from silence if they start at the origin or in another region.
        if (segmentCount_ >= 2 && j == 0)
            continuity_ = FadeOut;
        else if (seg.atOrigin || !sameRegion || mode_ != lastMode_)
            continuity_ = Restart;
        else
            continuity_ = Continue;
        lastRegion_ = region;
        hasLastRegion_ = true;
        lastMode_ = mode_;

        // Frames are shared by rounding with the carry of every segment
        // before, so that the shares add up to the block.
        const double h = seg.length * frames / span;
        // Two equal segments sharing 5 frames want 2.5 each: the first gets 3 and leaves a carry
        // of -0.5, the second gets 2.
        const int m = static_cast<int>(std::lrint(std::floor(carry + 0.5 + h)));
        const int u = std::clamp(m, 0, frames - written);
        carry += h - u;
        seg.frames = u;
        renderSegment(seg, left + written, right ? right + written : nullptr, u, span, pos, frames);
        written += u;
    }
    // Frames no segment reached (more than kMaxSegments segments, nothing
    // to render) are silent.
    if (written < frames) {
        std::fill(left + written, left + frames, Sample(0));
        if (right)
            std::fill(right + written, right + frames, Sample(0));
    }
}

void AudioRegionStreamer::renderSegment(const RegionSegment& seg, Sample* left, Sample* right, int u, double span,
                                        double pos, int frames)
{
    const AudioRegion& region = *seg.region;
    const bool audio = region.kind == AudioRegion::kAudio && region.left && region.length > 0.0;
    double r = 0.0;
    bool overrun = false;
    if (audio) {
        // Maps timeline to file linearly: in a region at 4 with length 4 and frames 1000 to 5000,
        // a segment starting at 6 reads from frame 3000.
        r = (seg.start - region.start) / region.length * (region.endFrame - region.firstFrame) + region.firstFrame;
        readPosition_.store(r, std::memory_order_relaxed);
        overrun = !(r <= region.endFrame);
    }
    if (overrun) {
        // Nothing of the region is left to read: the segment is silent, and
        // the idle pass reports it.
        overrunSpan_.store(span, std::memory_order_relaxed);
        overrunPos_.store(pos, std::memory_order_relaxed);
        // Counted after the two values are stored, so that reportOverruns finds them once it sees
        // the count.
        overruns_.fetch_add(1, std::memory_order_release);
    }
    // Leaves only now, so a segment too short for a frame still updates the read position and the
    // overrun count.
    if (u <= 0)
        return;
    if (!audio || overrun || (mode_ != PlainRead && mode_ != CheapOla)) {
        std::fill_n(left, u, Sample(0));
        if (right)
            std::fill_n(right, u, Sample(0));
        return;
    }
    // File frames per output frame: the region's frames over its share of
    // the block's frames.
    const double s = (region.endFrame - region.firstFrame) * span / (region.length * frames);
    // A continued segment picks up the saved gain, which lets a ramp longer than one block finish
    // in the next ones.
    const float startGain = continuity_ == Continue ? declickGain_ : 1.0f;
    const Sample* data[2] = {region.left, region.right ? region.right : region.left};
    Sample* outs[2] = {left, right};
    // Both channels ramp from the same gain; it moves on once per frame.
    float endGain = startGain;
    for (int ch = 0; ch < 2; ++ch) {
        if (!outs[ch])
            continue;
        if (mode_ == PlainRead)
            endGain = plainRead(region, data[ch], outs[ch], u, r, s, startGain);
        else
            grainRead(grains_[size_t(ch)], region, data[ch], outs[ch], u, r, s);
    }
    if (mode_ == PlainRead)
        declickGain_ = endGain;
}

float AudioRegionStreamer::plainRead(const AudioRegion& region, const Sample* d, Sample* out, int u, double r,
                                     double s, float g) const
{
    const int64_t last = region_streamer::lastFrame(region);
    const int32_t kind = interpolation_;
    const bool single = kind >= RecordBuffer::Spline4;
    const bool fadeOut = continuity_ == FadeOut;
    double x = r;
    for (int i = 0; i < u; ++i) {
        double v = region_streamer::readAt(d, last, x, kind);
        if (single)
            v = static_cast<float>(v);
        // g falls from 1 towards 0, so it serves directly as the fade-out, and 1 - g as the
        // fade-in, whose first frame is silent.
        out[i] = static_cast<Sample>(fadeOut ? v * g : v * (1.0f - g));
        g *= declickFactor_;
        x += s;
    }
    return g;
}

void AudioRegionStreamer::grainRead(GrainStretchState& g, const AudioRegion& region, const Sample* d, Sample* out,
                                    int u, double r, double s) const
{
    const int64_t last = region_streamer::lastFrame(region);
    const double n = g.grainLength;
    // File distance between the starts of successive grains. Only this follows the timeline's
    // speed; within a grain the file is read at inc, which keeps pitch apart from stretch. With s
    // = 0.5 and n = 800, grains start 400 frames apart.
    const double hop = s * n;
    if (g.reanchor || continuity_ == Restart) {
        g.reanchor = false;
        g.positionA = r;
        // B begins in mid-grain. When the hop is shorter than the grain this can lie before frame
        // 0, and B stays silent until it reaches the file.
        g.positionB = r + hop / 2 - g.halfGrain;
        g.grainIndex = hop > 0.0 ? std::trunc(r / hop) : 0.0;
    }
    g.continuity = continuity_;
    if (continuity_ != Continue)
        g.declickGain = 1.0f;
    const bool fadeOut = continuity_ == FadeOut;
    const double end = region.endFrame;
    const float inc = static_cast<float>(region.rateRatio * g.pitchRatio);
    float gain = g.declickGain;
    for (int i = 0; i < u; ++i) {
        const float sine = static_cast<float>(std::sin(g.t1 * g.windowIncrement));
        // The two weights sum to 1, so overlapping grains keep the level.
        const float wA = sine * sine;
        float a = 0.0f;
        float b = 0.0f;
        if (g.positionA <= end)
            a = static_cast<float>(region_streamer::readAt(d, last, g.positionA, RecordBuffer::Linear) * wA);
        if (g.positionB >= 0.0 && g.positionB <= end)
            b = static_cast<float>(region_streamer::readAt(d, last, g.positionB, RecordBuffer::Linear) * (1.0f - wA));
        const float sum = a + b;
        out[i] = static_cast<Sample>(fadeOut ? gain * sum : (1.0f - gain) * sum);
        g.positionA += inc;
        g.positionB += inc;
        g.t1 += 1.0;
        if (g.t1 >= n) {
            g.grainIndex += 1.0;
            // A jumps while its weight is 0. The start is computed from the grain count rather
            // than added up, so reading drift within a grain does not build up.
            g.positionA = g.grainIndex * hop;
            g.t1 = 0.0;
        }
        g.t2 += 1.0;
        if (g.t2 >= n) {
            // B jumps when A is at mid-grain and B's weight is 0. Taking half a grain off A's
            // position leads back to about A's start, and half a hop more puts B between two A
            // grains.
            g.positionB = g.positionA + hop / 2 - g.halfGrain;
            g.t2 = 0.0;
        }
        gain *= g.declickFactor;
    }
    g.declickGain = gain;
}

} // namespace tarvik
