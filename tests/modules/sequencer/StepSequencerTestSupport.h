#pragma once
#include "model/events/MIDIEvent.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "support/AllocationGuard.h"
#include "support/ModuleBench.h"

#include <cstdint>
#include <vector>

namespace tarvik::step_sequencer_test {

// A step sequencer on the module bench, driven as the engine does: the
// block routine at the block start, then the module's processing. Events
// come back with their position in the run.
struct SequencerBench {
    test::ModuleBench bench;
    MIDIStepSequencer& seq;

    explicit SequencerBench(int32_t rate = 48000, int32_t block = 512)
        : bench(rate, block), seq(bench.load(new MIDIStepSequencer))
    {
    }
    // Heap allocations made by the block routine so far.
    uint64_t blockRoutineAllocations = 0;

    void blocks(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const uint64_t before = test::AllocationGuard::allocations();
            {
                test::AllocationGuard guard;
                seq.connectListeners();
            }
            blockRoutineAllocations += test::AllocationGuard::allocations() - before;
            bench.runBlocks(1);
        }
    }
    const std::vector<MIDIEvent>& events() const { return bench.midiOutput(0); }
    // Note-ons (velocity > 0) or note-offs of one note.
    std::vector<int64_t> times(uint8_t note, bool on) const
    {
        std::vector<int64_t> t;
        for (const MIDIEvent& e : events())
            if ((e.status & 0xF0) == 0x90 && e.data1 == note && (e.data2 > 0) == on)
                t.push_back(e.offset);
        return t;
    }
    void play(bool on) { bench.setParameter(MIDIStepSequencer::ParamPlay, on ? 1.0 : 0.0); }
};

} // namespace tarvik::step_sequencer_test
