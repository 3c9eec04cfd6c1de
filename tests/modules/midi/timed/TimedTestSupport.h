#pragma once
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/midi/timed/TimedModuleDriver.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvik::test {

// The sample (truncated, as the modules place them) of a time in quarter
// notes at a tempo.
inline int64_t sampleOf(double quarterNotes, double tempo, double rate)
{
    return static_cast<int64_t>(std::floor(quarterNotes * rate * 60.0 / tempo + 1e-6));
}

// Output messages of one kind (0x90 with velocity > 0 for note-ons, note-offs
// of either form for 0x80).
inline std::vector<MIDIEvent> notesOfKind(const std::vector<MIDIEvent>& events, uint8_t kind)
{
    std::vector<MIDIEvent> out;
    for (const MIDIEvent& e : events) {
        const bool on = e.kind() == 0x90 && e.data2 > 0;
        const bool off = e.kind() == 0x80 || (e.kind() == 0x90 && e.data2 == 0);
        if ((kind == 0x90 && on) || (kind == 0x80 && off))
            out.push_back(e);
    }
    return out;
}

// Notes still sounding at the end of the output (note-ons without their
// note-off, by channel and note).
inline int soundingNotes(const std::vector<MIDIEvent>& events)
{
    int held[16][128] = {};
    for (const MIDIEvent& e : events) {
        if (e.kind() == 0x90 && e.data2 > 0)
            ++held[e.channel()][e.data1 & 0x7F];
        else if ((e.kind() == 0x80 || e.kind() == 0x90) && held[e.channel()][e.data1 & 0x7F] > 0)
            --held[e.channel()][e.data1 & 0x7F];
    }
    int n = 0;
    for (auto& channel : held)
        for (int h : channel)
            n += h;
    return n;
}

} // namespace tarvik::test
