#pragma once
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Sends each event of its MIDI input to one of n MIDI outputs, the one that
// the selection sample at the event's offset names (truncated as the audio
// selectors do); a selection of 0 or beyond n drops the event. Events keep
// every field. An event whose offset lies outside the block reads the
// selection at the nearest sample of the block. No step-by-step path.
//
// Threads: process on the processing thread; the rest on the GUI thread.
class MIDIOutputSelector : public DeclaredNodlet {
public:
    // By number of ports.
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{8u, "com.tarvik.MIDIOutputSelector_8"},
                                                       {16u, "com.tarvik.MIDIOutputSelector_16"},
                                                       {32u, "com.tarvik.MIDIOutputSelector_32"},
                                                       {64u, "com.tarvik.MIDIOutputSelector_64"},
                                                       {128u, "com.tarvik.MIDIOutputSelector_128"}};
    enum Pin { Selection };
    enum MIDIPin { Events };  // MIDI input
    explicit MIDIOutputSelector(uint32_t count = 8);

    void process() override;

private:
    uint32_t n_;
    std::vector<BlockSlice> slices_;
};

} // namespace tarvik
