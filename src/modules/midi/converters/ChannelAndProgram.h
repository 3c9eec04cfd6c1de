#pragma once
#include "modules/midi/converters/HeldValueExtractor.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Basic Channel Remapper": every channel message moves to the channel that
// the sample input carries at its sample (truncated, held within 0..15);
// system messages pass unchanged.
//
// Threads: process on the processing thread only.
class MIDIBasicChannelRemapper : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIBasicChannelRemapper";
    enum Pin { Channel };

    MIDIBasicChannelRemapper();

    void process() override;
};

// "Channel Extractor": the channel 0..15 of every message (the low nibble of
// its status, system messages included).
class MIDIChannelExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIChannelExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIChannelExtractor"}};
    explicit MIDIChannelExtractor(int discrete = 0);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

// "Program Change Extractor": the program of every program change, any
// channel.
class MIDIProgramChangeExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIProgramChangeExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIProgramChangeExtractor"}};
    explicit MIDIProgramChangeExtractor(int discrete = 0);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

// "Program Change Creator": program changes on channel 1 from a program
// number, sent on a trigger (value truncating to 1) or, with auto-detect,
// when the number differs from the last one sent (none after a change of
// the parameter). The program byte keeps 7 bits.
//
// Threads: process on the processing thread, which owns the last program
// sent; parameterChanged anywhere marks it for reset (atomic).
class MIDIProgramChangeCreator : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIProgramChangeCreator"},
                                                  {1, "com.tarvik.discrete.MIDIProgramChangeCreator"}};
    enum Pin { Program, Trigger };
    enum Param { AutoDetect };

    explicit MIDIProgramChangeCreator(int discrete = 0);

    void process() override;

private:
    void step(double program, int trigger, int32_t offset, bool autoDetect);

    int64_t last_ = -1;
    std::atomic<bool> resetPending_{false};
};

} // namespace tarvik
