#pragma once
#include "model/events/BlockSlice.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvik {

// "CC Extractor": the controller number and value 0..1 of the latest
// control change (any channel), from 7-bit messages or 14-bit pairs (an
// MSB 0..31 completed by its LSB 32 higher). The ordinary form holds them
// on its outputs from the message's sample on; the twin sends one event per
// decoded message (a 14-bit pair only when both share an offset).
//
// Threads: process on the processing thread, which owns the held values.
class MIDICCExtractor : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDICCExtractor"},
                                                  {1, "com.tarvik.discrete.MIDICCExtractor"}};
    enum OutPin { Number, Value };
    enum Param { FourteenBit };

    explicit MIDICCExtractor(int discrete = 0);

    void process() override;

private:
    void decode(const MIDIEvent& e, bool fourteen);
    void processTwin(bool fourteen);

    double number_ = 0.0;
    double value_ = 0.0;
    bool msbPending_ = false;
    uint8_t msbController_ = 0;
    uint8_t msbData_ = 0;
    std::vector<BlockSlice> slices_;
};

// "CC Extractor (Multi)": one output per controller 0..127 with its latest
// value 0..1 (any channel). The ordinary form writes only outputs with a
// cable; the twin sends one event per message on the controller's output.
//
// Threads: process on the processing thread only.
class MIDICCExtractorMulti : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDICCExtractorMulti"},
                                                  {1, "com.tarvik.discrete.MIDICCExtractorMulti"}};

    explicit MIDICCExtractorMulti(int discrete = 0);

    void process() override;

private:
    void writeRun(uint32_t at, int32_t length);

    std::array<double, 128> values_{};
    std::vector<BlockSlice> slices_;
};

} // namespace tarvik
