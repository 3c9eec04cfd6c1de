#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

struct FileLoopInfo;

// One entry of the looper's timeline: a span of file frames (audio) or
// silence, in quarter notes from the timeline's origin.
struct BarRegion {
    static constexpr int32_t kAudio = 0;
    static constexpr int32_t kSilence = 2;
    double start = 0.0;  // quarter notes
    int32_t kind = kAudio;
    double length = 0.0; // quarter notes
    double firstFrame = 0.0;
    double endFrame = 0.0; // exclusive
};

// The regions of one layout, in start order, in storage made once with room
// for the longest loop, so building never allocates.
class BarLayout {
public:
    // Bars of a loop of up to 256 beats of one beat each, each with its
    // silence, and the padding of a last part bar.
    static constexpr size_t kMaxBars = 256;
    static constexpr size_t kCapacity = 2 * kMaxBars + 2;

    BarLayout() { regions_.reserve(kCapacity); }
    void clear() { regions_.clear(); }
    // Appends a region after the last one (its start is the running sum);
    // a zero-length region, or one past the capacity, is dropped.
    void append(int32_t kind, double length, double firstFrame, double endFrame);

    const std::vector<BarRegion>& regions() const { return regions_; }
    size_t size() const { return regions_.size(); }
    bool empty() const { return regions_.empty(); }
    const BarRegion& operator[](size_t i) const { return regions_[i]; }
    // Start + length of the last region (0 when empty).
    double totalLength() const;

private:
    std::vector<BarRegion> regions_;
};

// What a layout is built from besides the loop description.
struct BarLayoutContext {
    bool adapt = false;          // synced with Trunc-n-Mute
    double syncBarLength = 4.0;  // quarter notes per bar of the transport
    double qnPerSample = 0.0;    // transport tempo / 60 / engine sample rate
};

// Lays out the loop of info into out: one audio region of the whole loop
// when not adapting, else bar by bar padded with silence or cut to the
// transport's bar (bars as long as the transport's stay one region, padded
// after the last part bar). Loops without length give an empty layout.
void buildBarLayout(const FileLoopInfo& info, const BarLayoutContext& context, BarLayout& out);

} // namespace tarvik
