#pragma once
#include "model/module/Sample.h"
#include "modules/loopers/LooperBarLayout.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tarvik {

// One entry of a streamer's timeline: a span of file frames, or silence.
struct AudioRegion {
    static constexpr int32_t kAudio = 0;
    static constexpr int32_t kSilence = 2; // any kind other than kAudio is silent

    double start = 0.0;      // quarter notes from the timeline's origin
    int32_t kind = kAudio;   // kAudio, or silence
    double length = 0.0;     // quarter notes
    const Sample* left = nullptr;  // the file's first channel
    const Sample* right = nullptr; // the second channel, null for a mono file
    double firstFrame = 0.0; // file span played, end exclusive
    double endFrame = 0.0;
    double rateRatio = 1.0;  // file sample rate / engine sample rate
    // Frames held by left/right: every read is clamped to them. 0 = not
    // given; reads are then kept below ceil(endFrame).
    uint32_t frames = 0;
};

// One piece of a block's span lying inside one region.
struct RegionSegment {
    const AudioRegion* region = nullptr;
    double start = 0.0;  // quarter notes
    double length = 0.0; // quarter notes
    bool atOrigin = false;
    int frames = 0; // output frames it received
};

// Two-grain overlap-add stretch state of one output channel.
struct GrainStretchState {
    double grainLength = 800.0;         // N, even
    double windowIncrement = 0.0;       // pi / N
    double halfGrain = 400.0;           // N / 2
    double t1 = 0.0;                    // phase counter of grain A
    double t2 = -400.0;                 // phase counter of grain B
    double grainIndex = 0.0;            // k
    double pitchRatio = 1.0;            // p = 2^(cents / 1200)
    double positionA = 0.0;             // file frames
    double positionB = 0.0;
    bool reanchor = true;               // set at creation and on a new grain length
    float declickGain = 1.0f;
    float declickFactor = 1.0f;
    int32_t continuity = 0;
    int32_t interpolation = 0;

    void setGrainLength(int32_t samples);
};

// Renders audio held in memory along a looping timeline measured in quarter
// notes: each call cuts the asked span into segments at region boundaries
// (wrapping at the timeline's end), shares the output frames among them by
// rounding with carry, and reads each audio segment either resampled (plain
// read, six interpolation kinds) or time-stretched by two overlapping grains
// (CHEAP-OLA, pitch kept and shiftable). Discontinuities get a short
// exponential gain ramp (60 dB in 9 ms).
//
// Reads never leave the channel data: neighbour samples outside the frames
// repeat the first or last frame, and a segment whose read position lies
// past its region's end frame is silent (counted for reportOverruns).
// A span needing more than kMaxSegments segments renders the segments that
// fit and silence for the rest of the block.
//
// The timeline is held in storage made once, in start order (looked up by
// a binary search), so that setLayout allocates nothing.
//
// Threads: setLayout and setPosition on the processing thread only;
// readPosition from any thread. setMode, setInterpolation, setGrainLength and setPitch from
// any thread (the parameter thread): they store atomics that setPosition
// reads at its start. reportOverruns on the non-GUI idle pass.
class AudioRegionStreamer {
public:
    static constexpr int kMaxSegments = 100;
    // Regions a timeline holds: the longest bar layout.
    static constexpr size_t kMaxRegions = BarLayout::kCapacity;

    enum Mode : int32_t { PlainRead = 0, CheapOla = 1 }; // others: silence
    enum Continuity : int32_t { Continue = 0, Restart = 1, FadeOut = 2 };

    explicit AudioRegionStreamer(double sampleRate);
    ~AudioRegionStreamer();
    AudioRegionStreamer(const AudioRegionStreamer&) = delete;
    AudioRegionStreamer& operator=(const AudioRegionStreamer&) = delete;

    // Processing thread. Installs a copy of the regions, ordered by their
    // start; of regions sharing a start the first one given stays, and
    // regions past kMaxRegions are left out. An empty list keeps the
    // previous timeline. Allocates nothing.
    void setLayout(std::span<const AudioRegion> regions);

    // Any thread; taken over at the next setPosition.
    void setMode(int32_t mode);
    void setInterpolation(int32_t kind);
    void setGrainLength(int32_t samples); // an odd value is raised by one
    void setPitch(float cents);

    // Processing thread: renders `frames` output frames for the span of
    // `span` quarter notes starting at `pos` (taken into the timeline when
    // it lies outside). right may be null: only left is written (a mono
    // file); a region without right data plays its left data on a right
    // output given. Every output frame is written. Allocates nothing.
    void setPosition(Sample* left, Sample* right, int frames, double span, double pos);

    // Any thread (the play cursor of wave views): where the latest audio
    // segment began reading, in file frames.
    double readPosition() const { return readPosition_.load(std::memory_order_relaxed); }
    // Processing thread: start + length of the timeline's last region.
    double totalLength() const { return totalLength_; }

    // Non-GUI idle pass: logs "ARS ramPos > ram->b len" for the segments
    // whose read position lay past their end frame since the last call.
    // Returns how many there were.
    uint32_t reportOverruns();

    // Inspection (processing thread, or a test between calls).
    float declickFactor() const { return declickFactor_; }
    float declickGain() const { return declickGain_; }
    int32_t continuity() const { return continuity_; }
    int segmentCount() const { return segmentCount_; }
    // The segments of the latest block (their regions valid until the next setLayout).
    const RegionSegment& segment(int i) const { return segments_[size_t(i)]; }
    const GrainStretchState& grainState(int channel) const { return grains_[size_t(channel)]; }
    std::span<const AudioRegion> layout() const { return {layout_.get(), layoutSize_}; }

private:
    void takeSettings();
    int cutSegments(double span, double pos);
    void renderSegment(const RegionSegment& seg, Sample* left, Sample* right, int u, double span, double pos,
                       int frames);
    // Varispeed read of u frames from r by s frames per frame, ramping from
    // gain g; returns the gain after the last frame.
    float plainRead(const AudioRegion& region, const Sample* data, Sample* out, int u, double r, double s,
                    float g) const;
    // CHEAP-OLA read of one channel with its grain state.
    void grainRead(GrainStretchState& g, const AudioRegion& region, const Sample* data, Sample* out, int u, double r,
                   double s) const;

    std::unique_ptr<AudioRegion[]> layout_;
    size_t layoutSize_ = 0;
    double totalLength_ = 0.0;
    std::unique_ptr<RegionSegment[]> segments_;
    int segmentCount_ = 0;

    int32_t mode_ = PlainRead;
    int32_t interpolation_ = 0;
    AudioRegion lastRegion_;
    bool hasLastRegion_ = false;
    int32_t lastMode_ = PlainRead;
    int32_t continuity_ = Continue;
    std::atomic<double> readPosition_{0.0}; // written by the processing thread
    float declickGain_ = 1.0f;
    float declickFactor_ = 1.0f;
    std::array<GrainStretchState, 2> grains_;

    // Settings written by the parameter thread.
    std::atomic<int32_t> pendingMode_{PlainRead};
    std::atomic<int32_t> pendingInterpolation_{0};
    std::atomic<int32_t> pendingGrainLength_{800};
    std::atomic<uint32_t> grainLengthChanges_{0};
    uint32_t grainLengthTaken_ = 0;
    std::atomic<double> pendingPitch_{1.0};

    // Overruns left by the processing thread for reportOverruns.
    std::atomic<uint32_t> overruns_{0};
    std::atomic<double> overrunSpan_{0.0};
    std::atomic<double> overrunPos_{0.0};
};

} // namespace tarvik
