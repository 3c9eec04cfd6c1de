#pragma once
#include "support/ModuleBench.h"

#include <vector>

namespace tarvik::test {

// What a module sent on one MIDI output, one row per message: position,
// status, data 1, data 2.
inline std::vector<std::vector<int>> sentOn(const ModuleBench& bench, size_t port)
{
    std::vector<std::vector<int>> sent;
    for (const MIDIEvent& e : bench.midiOutput(port))
        sent.push_back({e.offset, e.status, e.data1, e.data2});
    return sent;
}

// Output ports that received anything, in order.
inline std::vector<size_t> busyPorts(const ModuleBench& bench, size_t ports)
{
    std::vector<size_t> busy;
    for (size_t p = 0; p < ports; ++p)
        if (!bench.midiOutput(p).empty())
            busy.push_back(p);
    return busy;
}

} // namespace tarvik::test
