#include "modules/loopers/AudioRegionStreamer.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

void GrainStretchState::setGrainLength(int32_t samples)
{
    const double n = static_cast<double>(samples + (samples & 1));
    grainLength = n;
    windowIncrement = M_PI / n;
    halfGrain = n / 2;
    t1 = 0.0;
    t2 = -halfGrain;
    reanchor = true;
}

AudioRegionStreamer::AudioRegionStreamer(double sampleRate)
    : segments_(new RegionSegment[kMaxSegments]())
{
    declickFactor_ = static_cast<float>(std::exp(-767.5283643313485 / sampleRate));
    for (GrainStretchState& g : grains_) {
        g.setGrainLength(800);
        g.declickFactor = declickFactor_;
    }
}

AudioRegionStreamer::~AudioRegionStreamer() = default;

void AudioRegionStreamer::setLayout(const RegionMap& regions)
{
    if (regions.empty())
        return;
    layout_ = regions;
    for (auto& [start, region] : layout_)
        region.start = start;
    totalLength_ = layout_.rbegin()->second.start + layout_.rbegin()->second.length;
}

void AudioRegionStreamer::setMode(int32_t mode) { pendingMode_.store(mode, std::memory_order_relaxed); }
void AudioRegionStreamer::setInterpolation(int32_t kind) { pendingInterpolation_.store(kind, std::memory_order_relaxed); }
void AudioRegionStreamer::setGrainLength(int32_t samples)
{
    pendingGrainLength_.store(samples, std::memory_order_relaxed);
    grainLengthChanges_.fetch_add(1, std::memory_order_release);
}
void AudioRegionStreamer::setPitch(float cents)
{
    pendingPitch_.store(std::pow(2.0f, cents * 0.0008333333535119891f), std::memory_order_relaxed);
}

void AudioRegionStreamer::setPosition(Sample* left, Sample* right, int frames, double, double)
{
    if (frames <= 0)
        return;
    std::fill_n(left, frames, Sample(0));
    if (right)
        std::fill_n(right, frames, Sample(0));
}

uint32_t AudioRegionStreamer::reportOverruns() { return overruns_.exchange(0, std::memory_order_relaxed); }

} // namespace tarvik
