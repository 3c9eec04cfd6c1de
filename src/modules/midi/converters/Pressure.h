#pragma once
#include "modules/midi/converters/HeldValueExtractor.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// "Aftertouch Creator" (polyphonic pressure of one note) and "Channel
// Pressure Creator": a value 0..1 becomes a pressure message on channel 1,
// sent on a trigger (value truncating to 1) or, with auto-detect, when it
// differs from the last one sent (per note for aftertouch). Values outside
// 0..127 after scaling send nothing; a note outside 0..127 is clamped. The
// ordinary forms send at most the cap per block, the twins one per time
// step.
//
// Threads: process on the processing thread, which owns the last-sent
// values; parameterChanged anywhere marks them for reset (atomic).
class MIDIPressureCreator : public MIDIDiscreteTwin {
public:
    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    int32_t messageLimit() const { return limit_; }

protected:
    // perNote: aftertouch (note input first), else channel pressure.
    MIDIPressureCreator(int discrete, const TypeIdFor<int> (&ids)[2], const char* name, bool perNote);

private:
    enum { AutoDetectParam };
    void reset();
    bool step(double note, double value, int trigger, int32_t offset);

    bool perNote_;
    int32_t limit_ = 1;
    std::array<int32_t, 128> last_{};
    std::atomic<bool> resetPending_{false};
};

class MIDIAftertouchCreator : public MIDIPressureCreator {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIAftertouchCreator"},
                                                  {1, "com.tarvik.discrete.MIDIAftertouchCreator"}};
    enum Pin { Note, Value, Trigger };
    enum Param { AutoDetect };
    explicit MIDIAftertouchCreator(int discrete = 0);
};

class MIDIChannelPressureCreator : public MIDIPressureCreator {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIChannelPressureCreator"},
                                                  {1, "com.tarvik.discrete.MIDIChannelPressureCreator"}};
    enum Pin { Value, Trigger };
    enum Param { AutoDetect };
    explicit MIDIChannelPressureCreator(int discrete = 0);
};

// "Aftertouch Extractor": note number and value 0..1 of polyphonic pressure
// on any channel.
class MIDIAftertouchExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIAftertouchExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIAftertouchExtractor"}};
    enum OutPin { Note, Value };
    explicit MIDIAftertouchExtractor(int discrete = 0);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

// "Channel Pressure Extractor": channel pressure 0..1 on any channel.
class MIDIChannelPressureExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIChannelPressureExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIChannelPressureExtractor"}};
    explicit MIDIChannelPressureExtractor(int discrete = 0);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

} // namespace tarvik
