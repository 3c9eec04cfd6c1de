#pragma once
#include "modules/midi/converters/HeldValueExtractor.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <array>
#include <cstdint>

namespace tarvik {

// "Message Creator": three values become the three bytes of a MIDI message
// (status 0..255, data 0..127, each truncated then clamped), sent as they
// are on a trigger (value truncating to 1) or, with auto-detect, when the
// bytes differ from the last message sent. No byte is checked: a first
// byte below 0x80 goes out as the status (the MIDI outputs drop what is no
// message). The ordinary form sends at most the cap per block; a change it
// holds back still differs from the last message sent, so the next block
// sends its latest bytes. The twin sends one message per time step; its
// last message starts as FF FF FF, so its first complete step always sends.
//
// Threads: process on the processing thread, which owns the last message
// sent; the auto-detect switch is read from its parameter at block start.
class MIDIMessageCreator : public MIDIDiscreteTwin {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIMessageCreator"},
                                                  {1, "com.tarvik.discrete.MIDIMessageCreator"}};
    enum Pin { Status, Data1, Data2, Trigger };
    enum Param { AutoDetect };

    explicit MIDIMessageCreator(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    // The three bytes of three values: status within 0..255, data 0..127
    // (NaN gives 0).
    static std::array<uint8_t, 3> bytesOf(double status, double data1, double data2);
    int32_t messageLimit() const { return limit_; }

private:
    // One moment: sends what is due; true when a message went out.
    bool step(const double* values, int trigger, int32_t offset, bool autoDetect);

    // The last message sent; the twin's start matches no input.
    std::array<uint8_t, 3> last_{};
    int32_t limit_ = 1;
};

// "Message Extractor": status, data 1 and data 2 of every message, any kind
// and channel, as the numbers 0..255 they are.
class MIDIMessageExtractor : public HeldValueExtractor {
public:
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.MIDIMessageExtractor"},
                                                  {1, "com.tarvik.discrete.MIDIMessageExtractor"}};
    enum OutPin { Status, Data1, Data2 };

    explicit MIDIMessageExtractor(int discrete = 0);

protected:
    bool decode(const MIDIEvent& e, double* values) const override;
};

} // namespace tarvik
