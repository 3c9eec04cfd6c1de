#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// The values a grain engine reads once per block.
struct GrainSettings {
    int32_t minStatic = 0;      // samples a voice holds, the two bounds in
    int32_t maxStatic = 2000;   // either order
    double zeroPercent = 0.5;   // chance that a new grain sounds
    double minPitch = -2.0;     // read speed bounds, either order
    double maxPitch = 0.0;
    double changePitch = 0.005; // random-walk step, relative to the range
    double stretch1 = 1.0;      // spread of grain starts, relative to the file
    double stretch2 = 0.005;    // advance of grain starts per sample played
};

// Two read heads taking turns over two channels of data (a file, or a ring
// of recent input): one holds a
// grain for a random number of samples while its speed wanders by a bounded
// random walk, then the other starts a grain further into the file and the
// two are crossfaded over a raised-cosine window of W samples. Phases: 0
// crossfade A to B, 1 crossfade B to A, 2 A holds, 3 B holds. Random draws
// come from RealtimeRandom.
//
// Threads: one owner at a time (the processing thread, or the idle pass
// inside the module's adoption gate). Nothing here allocates.
class GrainEngine {
public:
    // Draws scaled to 0..1 are rounded to floats (the file granulator) or
    // kept in double precision (the buffer granulator).
    enum class Draws { Float, Double };

    // Window tables of up to `windowCapacity` entries, filled for that many.
    explicit GrainEngine(int32_t windowCapacity, Draws draws = Draws::Float);
    GrainEngine(const GrainEngine&) = delete;
    GrainEngine& operator=(const GrainEngine&) = delete;
    // Another capacity (allocates: never while processing); the window is
    // filled for it.
    void resizeWindow(int32_t windowCapacity);

    // W = fade, 0 giving 1, at most the capacity; entry j of the window is
    // 1 - (cos(pi j / W) + 1) / 2. A running crossfade starts over.
    void setWindow(int32_t fade);
    int32_t windowLength() const { return window_; }
    int32_t windowCapacity() const { return static_cast<int32_t>(table_.size()); }
    double windowEntry(int32_t j) const { return table_[static_cast<size_t>(j)]; }

    // The data the engine reads: frames of both channels (they may be the
    // same array). Fewer than two frames cannot be interpolated or wrapped:
    // no file then. Grain starts scatter over frames x "Stretch 1".
    void setFile(const Sample* left, const Sample* right, int32_t frames);
    // Data whose positions wrap at `wrapLength` (the arrays hold at least one
    // sample more), grain starts scattering over jitterBase x "Stretch 1".
    void setData(const double* left, const double* right, double wrapLength, double jitterBase);
    bool hasFile() const { return left_ != nullptr || leftRing_ != nullptr; }
    double wrapLength() const { return wrapLength_; }

    // A voice holds from the start of the data again.
    void restart();
    // A restart that also puts voice B and the pitches back to 0.
    void reset();

    // Takes the block's settings; both pitches return to the range's centre.
    void beginBlock(const GrainSettings& s);
    // Writes n samples of both outputs; silence without a file.
    void run(Sample* out1, Sample* out2, uint32_t n);

    int32_t phase() const { return phase_; }
    double positionA() const { return posA_; }
    double positionB() const { return posB_; }
    double pitchA() const { return pitchA_; }
    double pitchB() const { return pitchB_; }
    double lastGrainStart() const { return lastStart_; }

private:
    double wrap(double p) const;
    void walk(double& pitch);
    int32_t holdLength();
    double newGrainStart(int32_t counter);
    bool drawMuted();
    double unitDraw() const;
    void read(double p, bool muted, double& c1, double& c2) const;

    std::vector<double> table_;
    const Draws draws_;
    int32_t window_ = 1;
    int32_t fadeIndex_ = 0;
    int32_t phase_ = 0;
    double posA_ = 0.0, posB_ = 0.0;
    double pitchA_ = 0.0, pitchB_ = 0.0;
    int32_t holdA_ = 0, holdB_ = 0;
    bool mutedA_ = false, mutedB_ = false;
    double lastStart_ = 0.0;

    const Sample* left_ = nullptr;
    const Sample* right_ = nullptr;
    const double* leftRing_ = nullptr;
    const double* rightRing_ = nullptr;
    double jitterBase_ = 0.0;
    double wrapLength_ = 0.0;

    // Per block.
    int32_t loStatic_ = 0, spanStatic_ = 0;
    int32_t silenceThreshold_ = 0;
    double pitchLo_ = 0.0, pitchHi_ = 0.0, step_ = 0.0, half_ = 0.0;
    double spread_ = 0.0, advance_ = 0.0;
};

} // namespace tarvik
