#pragma once
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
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

// One row of a module's table of cases: a module, its parameter settings,
// the input (position, status, data 1, data 2) and what each output must
// carry after the blocks that hold the input.
struct MIDICase {
    const char* what;
    std::function<Nodlet*()> module;
    std::vector<std::pair<int, double>> settings;
    std::vector<std::vector<int>> input;
    std::vector<std::vector<std::vector<int>>> expected;
};

template <typename T>
std::function<Nodlet*()> makeModule()
{
    return [] { return new T; };
}

// Runs a case in blocks of 64 at 48 kHz; prepare (when given) sets up the
// bench's sample inputs after the module is loaded.
inline void runMIDICase(const MIDICase& c, const std::function<void(ModuleBench&)>& prepare = {})
{
    SCOPED_TRACE(c.what);
    ModuleBench bench(48000, 64);
    bench.load(c.module());
    if (prepare)
        prepare(bench);
    for (const auto& [id, value] : c.settings)
        bench.setParameter(id, value);
    int last = 0;
    for (const std::vector<int>& e : c.input) {
        bench.addMIDI(0, uint64_t(e[0]), uint8_t(e[1]), uint8_t(e[2]), uint8_t(e[3]));
        last = std::max(last, e[0]);
    }
    bench.runBlocks(size_t(last / 64 + 1));
    for (size_t port = 0; port < c.expected.size(); ++port)
        EXPECT_EQ(sentOn(bench, port), c.expected[port]) << "output " << port;
}

} // namespace tarvik::test
