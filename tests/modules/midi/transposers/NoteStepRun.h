#pragma once
// Runs a note module through a list of steps, each a parameter change or one
// message in a block of its own, and collects what left output 0.
#include "model/module/Nodlet.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarvik::test {

struct NoteStep {
    int param = -1;      // >= 0: set this parameter to value
    double value = 0.0;
    int status = 0;      // else: this message
    int data1 = 0;
    int data2 = 0;
    float cents = 0.0f;
};

inline NoteStep setTo(int id, double value)
{
    return NoteStep{id, value};
}

inline NoteStep msg(int status, int data1, int data2, float cents = 0.0f)
{
    return NoteStep{-1, 0.0, status, data1, data2, cents};
}

// Status, data 1, data 2 of every message sent, in order.
using Rows = std::vector<std::vector<int>>;

inline Rows runSteps(Nodlet* module, const std::vector<NoteStep>& steps, ModuleBench* keep = nullptr)
{
    ModuleBench local(48000, 64);
    ModuleBench& bench = keep ? *keep : local;
    bench.load(module);
    for (const NoteStep& s : steps) {
        if (s.param >= 0) {
            bench.setParameter(s.param, s.value);
            continue;
        }
        MIDIEvent e;
        e.status = uint8_t(s.status);
        e.data1 = uint8_t(s.data1);
        e.data2 = uint8_t(s.data2);
        e.cents = s.cents;
        bench.addMIDI(0, bench.position() + 7, e);
        bench.runBlocks(1);
    }
    Rows rows;
    for (const MIDIEvent& e : bench.midiOutput(0))
        rows.push_back({e.status, e.data1, e.data2});
    return rows;
}

// One case of a module family's table.
struct NoteCase {
    const char* what;
    std::function<Nodlet*()> make;
    std::vector<NoteStep> steps;
    Rows sent;
};

inline void runCases(const std::vector<NoteCase>& cases)
{
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runSteps(c.make(), c.steps), c.sent);
    }
}

} // namespace tarvik::test
