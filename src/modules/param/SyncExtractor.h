#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>

namespace tarvik {

struct SyncInfo;

// "Sync Extractor": the transport of the sync source the module follows as
// signals (play state, tempo, time signature, positions, a trigger at each
// bar start, loop state and range, sample position). Without a source the
// sample form puts out the values of a stopped 120 bpm 4/4 transport; the
// discrete form (64-bit build) sends each value once when it changes and
// nothing without a source.
//
// Threads: construction and the settings hooks on the GUI thread; process on
// the processing thread, reading the record its source handed over.
class SyncExtractor : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.SyncExtractor"},
                                                  {1, "com.tarvik.discrete.SyncExtractor"}};
    enum OutPin {
        Playing, BPM, Numerator, Denominator, SamplesPerPPQ, PPQPos, BarStart, BarTrigger,
        Looping, CycleStart, CycleEnd, SamplePos,
    };
    static constexpr int kHeldValues = 11;  // every output but "Sample Pos"

    explicit SyncExtractor(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    // The sample of the block where the bar trigger falls, or -1 for none:
    // only 0 <= b < blockSize counts, whatever the source reported.
    static int32_t barTriggerSample(const SyncInfo& info, uint32_t blockSize);

private:
    // Outputs 0 to 10 for the record (output 7 left 0).
    void heldValues(const SyncInfo& info, double (&values)[kHeldValues]) const;
    void processSamples(const SyncInfo* info);
#ifdef NODLET_DISCRETE
    void processDiscrete(const SyncInfo* info);
    double lastEmitted_[kHeldValues];
#endif

    int discrete_;
    double samplesPerPPQAt120_ = 22050.0;
};

} // namespace tarvik
