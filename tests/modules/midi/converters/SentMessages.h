#pragma once
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {

// What a module sent on MIDI output 0, one row per message: position,
// status, data 1, data 2.
using SentMessages = std::vector<std::vector<int>>;

inline SentMessages sentMessages(const ModuleBench& bench)
{
    SentMessages sent;
    for (const MIDIEvent& e : bench.midiOutput(0))
        sent.push_back({e.offset, e.status, e.data1, e.data2});
    return sent;
}

// The same without the status, which every message must have.
inline SentMessages sentData(const ModuleBench& bench, int status)
{
    SentMessages sent;
    for (const MIDIEvent& e : bench.midiOutput(0)) {
        EXPECT_EQ(e.status, status);
        sent.push_back({e.offset, e.data1, e.data2});
    }
    return sent;
}

} // namespace tarvik::test
