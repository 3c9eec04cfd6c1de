#pragma once
#include "modules/granulators/GrainEngine.h"
#include "modules/granulators/GrainNodlet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Buffer Granulator": a stereo effect writing its inputs block by block
// into a ring of 99 recent blocks and playing the ring back as overlapping
// grains (GrainEngine): lengths in blocks of the module's block size, read
// positions wrapping at 100 blocks less one sample (the hundredth block is
// only ever silence). "Freeze" stops the writing.
//
// Threads: rings and window table are made in initialize and on a change of
// the DSP settings, never while processing. A change of "Fade" is noted in
// an atomic and the processing thread rewrites the window at its next block
// start, so a running crossfade never passes the window's end.
class BufferGranulator : public GrainNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BufferGranulator";
    static constexpr uint32_t kRingBlocks = 100;
    static constexpr uint32_t kWrittenSlots = 99;
    enum Param : int32_t {
        MinStatic = 0,
        MaxStatic = 1,
        ZeroPercent = 2,
        MinPitch = 3,
        MaxPitch = 4,
        ChangePitch = 5,
        Stretch1 = 6,
        Stretch2 = 7,
        Fade = 8,
        Freeze = 9
    };

    BufferGranulator();

    void initialize() override;
    void dspInfoChanged() override;
    void stop() override;
    void process() override;

    const GrainEngine& engine() const { return engine_; }
    const std::vector<double>& leftRing() const { return left_; }
    uint32_t blockSlot() const { return slot_; }

private:
    void allocateBuffers();
    int32_t fadeSamples() const;

    std::atomic<int32_t> windowWanted_{-1};
    // Processing thread (made while it does not run).
    GrainEngine engine_{1, GrainEngine::Draws::Double};
    std::vector<double> left_, right_;
    uint32_t slot_ = 0;
    uint32_t ringBlockSize_ = 0;
};

} // namespace tarvik
