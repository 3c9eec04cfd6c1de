/*
 * Drives four table-based MIDI modules, one at a time, with a fixed run of events while a second
 * thread keeps rewriting their parameters. The input is queued and the parameter list built before
 * that thread starts; afterwards the thread is stopped and joined before the outputs are read, so
 * only the processing itself overlaps with the changes.
 */
#include "model/parameters/Parameter.h"
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Runs in the thread-sanitizer tree too (file name *ThreadsTest.cpp).
namespace tarvik::midi_table_threads_test {

// Another thread rewrites every table entry and switch (the aftertouch
// remapper with its octave link on, so linked entries move too) while the
// processing thread runs blocks: no data race, every event still leaves
// once, and rewritten bytes stay 7-bit.
TEST(MIDITableThreads, TableChangesDuringProcessing)
{
    const std::vector<std::function<Nodlet*()>> makers = {
        [] { return new MIDIAftertouchRemapperMulti; },
        [] { return new MIDIPCFilter; },
        [] { return new MIDIChannelPressureRemapperMulti; },
        [] { return new MIDIPCRemapperMulti; },
    };
    constexpr int kBlocks = 60;
    for (const auto& make : makers) {
        test::ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(make());
        SCOPED_TRACE(module.getTypeId());
        if (dynamic_cast<MIDIAftertouchRemapperMulti*>(&module))
            bench.setParameter(MIDIAftertouchRemapperMulti::kOctaveLink, 1);
        // Three events per block at offsets 1 to 3. The data byte b * 2 peaks at 118 for b = 59,
        // so the input itself is 7-bit and a larger byte at an output can't come from it.
        for (int b = 0; b < kBlocks; ++b) {
            const uint64_t at = uint64_t(b) * 64;
            bench.addMIDI(0, at + 1, uint8_t(0xA0 | (b % 16)), uint8_t(b * 2), 5);
            bench.addMIDI(0, at + 2, uint8_t(0xC0 | (b % 16)), uint8_t(b * 2), 0);
            bench.addMIDI(0, at + 3, uint8_t(0xD0 | (b % 16)), uint8_t(b), 0);
        }
        std::vector<Parameter*> parameters;
        module.getParameters(parameters);
        // Ids outside 0..127 are left alone by the second thread.
        std::erase_if(parameters, [](Parameter* p) { return p->getId() < 0 || p->getId() > 127; });
        std::atomic<bool> done{false};
        std::thread gui([&] {
            // The flag is read between full passes, so a pass once begun covers every parameter.
            for (int round = 0; !done.load(); ++round)
                for (Parameter* p : parameters) {
                    // A switch is on in one round of three, shifted by its id. Other values step
                    // through the range: round 0 gives the minimum, round 27 the maximum (999 %
                    // 100 = 99).
                    if (p->getType() == Parameter::BoolType)
                        module.setParameterBool(p, (round + p->getId()) % 3 == 0);
                    else
                        module.setParameterDouble(p, p->getMin() + (p->getMax() - p->getMin()) * ((round * 37) % 100) / 99.0);
                    module.fireParameterUpdate(p, true);
                }
        });
        bench.runBlocks(kBlocks);
        done.store(true);
        // The lambda holds references to locals of this loop pass, so it must end before they go.
        gui.join();
        size_t received = 0;
        for (size_t port = 0; port < module.getNumOutputs(SignalMIDI); ++port)
            for (const MIDIEvent& e : bench.midiOutput(port)) {
                EXPECT_LE(e.data1, 0x7F);
                ++received;
            }
        // Summed over all outputs, 60 blocks give 180 events; a lost one and a doubled one both
        // break the equality.
        EXPECT_EQ(received, size_t(kBlocks) * 3);
    }
}

} // namespace tarvik::midi_table_threads_test
