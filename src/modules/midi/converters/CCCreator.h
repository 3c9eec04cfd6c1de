#pragma once
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// The most messages a value-to-MIDI creator sends in one block:
// max(1, ceil(1042 / (rate / block))) times `scale`.
int32_t midiCreatorMessageLimit(double sampleRate, uint32_t blockSize, int32_t scale = 1);

// "CC Creator": control changes on channel 1 from a controller number, a
// value 0..1 and a trigger, as 7-bit messages or 14-bit pairs (MSB
// controller 0..31, LSB 32 higher one sample later). A message goes out on
// a trigger (value truncating to 1) or, with auto-detect, when the value
// differs from the last one sent on that controller. The ordinary form
// caps the messages per block; the twin sends one per time step.
//
// Threads: process on the processing thread, which owns the last-sent
// table; parameterChanged anywhere marks the table for clearing (atomic).
class MIDICCCreator : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDICCCreator"},
                                                  {1, "com.tarvik.discrete.MIDICCCreator"}};
    enum Pin { Number, Value, Trigger };
    enum Param { FourteenBit, AutoDetect };

    explicit MIDICCCreator(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    int32_t messageLimit() const { return limit_; }

private:
    void resetTable();
    // One moment: sends what is due; returns the messages sent.
    int step(double number, double value, int trigger, int32_t offset, int32_t blockLength);

    int32_t limit_ = 1;
    bool fourteen_ = false;
    bool autoDetect_ = true;
    std::array<int32_t, 128> last_{};
    std::atomic<bool> tableReset_{false};
};

// "CC Creator (Multi)": one value input per controller 0..127; a change of
// an input's 7-bit value sends it on channel 1, lower controllers first
// within the block's cap (four times the CC Creator's).
//
// Threads: process on the processing thread only.
class MIDICCCreatorMulti : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDICCCreatorMulti"},
                                                  {1, "com.tarvik.discrete.MIDICCCreatorMulti"}};

    explicit MIDICCCreatorMulti(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    int32_t messageLimit() const { return limit_; }

private:
    bool send(int controller, double value, int32_t offset, int32_t& sent);

    int32_t limit_ = 4;
    std::array<int32_t, 128> last_{};
};

} // namespace tarvik
