#pragma once
#include "model/events/BlockSlice.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Passes the events of one of n MIDI inputs to its MIDI output: an event of
// input p passes when the selection sample at its offset names p (selection
// truncated as the audio selectors do). Passed events keep every field;
// port 1's come first, then port 2's and so on. An event whose offset lies
// outside the block reads the selection at the nearest sample of the block.
// No step-by-step path.
//
// Threads: process on the processing thread; the rest on the GUI thread.
class MIDIInputSelector : public DeclaredNodlet {
public:
    // By number of ports.
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{8u, "com.tarvik.MIDIInputSelector_8"},
                                                       {16u, "com.tarvik.MIDIInputSelector_16"},
                                                       {32u, "com.tarvik.MIDIInputSelector_32"},
                                                       {64u, "com.tarvik.MIDIInputSelector_64"},
                                                       {128u, "com.tarvik.MIDIInputSelector_128"}};
    enum Pin { Selection };
    enum MIDIOutPin { Events };  // MIDI output
    explicit MIDIInputSelector(uint32_t count = 8);

    void process() override;

private:
    uint32_t n_;
    std::vector<BlockSlice> slices_;
};

} // namespace tarvik
