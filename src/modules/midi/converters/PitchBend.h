#pragma once
#include "modules/midi/converters/HeldValueExtractor.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "Pitchbend Creator": a value -1..1 becomes pitch bend on channel 1
// (0 -> 8192), sent on a trigger (value truncating to 1) or, with
// auto-detect, when it differs from the last bend sent (none at first, so
// the first sample sends). The ordinary form sends at most cap + 1 messages
// a block, a held-back change going out later; the twin one per time step.
//
// Threads: process on the processing thread only.
class MIDIPitchbendCreator : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIPitchbendCreator"},
                                                  {1, "com.tarvik.discrete.MIDIPitchbendCreator"}};
    enum Pin { Value, Trigger };
    enum Param { AutoDetect };

    explicit MIDIPitchbendCreator(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    // The 14-bit bend of a value: trunc(8192 x) + 8192 within 0..16383.
    static int32_t bendOf(double x);
    int32_t messageLimit() const { return limit_; }

private:
    void send(int32_t bend, int32_t offset);

    int32_t last_ = -1;
    int32_t limit_ = 1;
};

// "Pitchbend Extractor": pitch bend of any channel as a value -1..1 (8191
// and 8192 both 0). The ordinary form holds it from the message's sample
// on; the twin sends one event per message.
//
// Threads: process on the processing thread only.
class MIDIPitchbendExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIPitchbendExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIPitchendExtractor"}};

    explicit MIDIPitchbendExtractor(int discrete = 0);

    static double valueOf(uint8_t lsb, uint8_t msb);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

// "Pitchbend Value Filter": pitch bend whose 14-bit value lies between the
// two bounds (either order, inclusive) leaves by "Filtered Output", every
// other message by "Rejected Output".
//
// Threads: process on the processing thread; the bounds are read from the
// parameters at each block start.
class MIDIPitchbendValueFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIPitchbendValueFilter";
    enum OutPin { Filtered, Rejected };
    enum Param { MinValue, MaxValue };

    MIDIPitchbendValueFilter();

    void process() override;
};

} // namespace tarvik
