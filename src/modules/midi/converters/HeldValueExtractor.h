#pragma once
#include "model/events/BlockSlice.h"
#include "modules/midi/core/MIDIDiscreteTwin.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The base of the extractors that turn one kind of MIDI message into up to
// three values: the ordinary form holds the values of the latest matching
// message from its sample on (and over blocks, start and stop); the twin
// sends one event per output for each matching message at its offset.
//
// Threads: process on the processing thread only.
class HeldValueExtractor : public MIDIDiscreteTwin {
public:
    static constexpr size_t kMaxOutputs = 3;

    void process() override;

protected:
    // outputs: 1 to kMaxOutputs value outputs, named in order.
    HeldValueExtractor(int discrete, const TypeIdFor<int> (&ids)[2], const char* name,
                       std::vector<std::string> outputs);

    // The values of a message, or false when it is not one to extract.
    virtual bool decode(const MIDIEvent& e, double* values) const = 0;

private:
    size_t outputs_;
    std::array<double, kMaxOutputs> held_{};
    std::vector<BlockSlice> slices_;
};

} // namespace tarvik
