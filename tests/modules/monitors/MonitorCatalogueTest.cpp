/*
 * Looks up each type id of the monitoring family in the catalogue, creates the module and compares
 * its id, name, pin counts and flags with a table of expected rows. The table and the final count
 * depend on NODLET_DISCRETE, so a change to the family has to be made in both builds.
 */
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik::monitor_catalogue_test {

// The monitoring family's creatable types (27 with the discrete type, 24
// without), each creating its own class with the pins and flags of its row.
TEST(MonitorCatalogue, EveryRowCreatesItsModule)
{
    // Names repeat, so a row is identified by its type id: the two "MIDI Monitor" types differ in
    // their MIDI outputs, 0 and 1. Each BasicWaveViewer row has two more sample inputs than
    // outputs, for example 12 and 10. The discrete columns exist in both builds and are 0 for the
    // other types, so the rows keep one shape.
    const struct {
        const char* typeId;
        const char* name;
        uint32_t sampleIn, sampleOut, midiIn, midiOut, discreteIn, discreteOut;
        int32_t flags;
    } rows[] = {
        {"com.tarvik.AudioMonitor", "Audio Monitor", 1, 0, 0, 0, 0, 0, 76},
        {"com.tarvik.AudioStats", "Audio Stats", 1, 0, 0, 0, 0, 0, 76},
        {"com.tarvik.AudioStats.passthrough", "Audio Stats", 1, 6, 0, 0, 0, 0, 76},
        {"com.tarvik.AudioLevelMeter", "Level Meter", 2, 2, 0, 0, 0, 0, 72},
        {"com.tarvik.MIDIMonitor", "MIDI Monitor", 0, 0, 1, 0, 0, 0, 76},
        {"com.tarvik.MIDIMonitor2", "MIDI Monitor 2", 0, 0, 1, 0, 0, 0, 76},
        {"com.tarvik.MIDIMonitor.Passthrough", "MIDI Monitor", 0, 0, 1, 1, 0, 0, 76},
        {"com.tarvik.MIDIMonitor2.Passthrough", "MIDI Monitor 2", 0, 0, 1, 1, 0, 0, 76},
#ifdef NODLET_DISCRETE
        {"com.tarvik.discrete.Monitor", "Discrete Monitor", 0, 0, 0, 0, 1, 0, 76},
        {"com.tarvik.discrete.ValueDisplay", "Discrete Value Display", 0, 0, 0, 0, 1, 1, 68},
        {"com.tarvik.discrete.ValueDisplay.Terminal", "Discrete Value Display", 0, 0, 0, 0, 1, 0, 68},
#endif
        {"com.tarvik.AudioValueDisplay", "Audio Value Display", 1, 1, 0, 0, 0, 0, 76},
        {"com.tarvik.AudioValueDisplay.Terminal", "Audio Value Display", 1, 0, 0, 0, 0, 0, 76},
        {"com.tarvik.MIDI.ValueDisplay", "MIDI Value Display", 0, 0, 1, 1, 0, 0, 76},
        {"com.tarvik.MIDI.ValueDisplay.Terminal", "MIDI Value Display", 0, 0, 1, 0, 0, 0, 76},
        {"com.tarvik.WaveViewer_1", "WaveViewer", 1, 1, 0, 0, 0, 0, 108},
        {"com.tarvik.WaveViewer_2", "WaveViewer", 2, 2, 0, 0, 0, 0, 108},
        {"com.tarvik.WaveViewer_4", "WaveViewer", 4, 4, 0, 0, 0, 0, 108},
        {"com.tarvik.WaveViewer_6", "WaveViewer", 6, 6, 0, 0, 0, 0, 108},
        {"com.tarvik.WaveViewer_8", "WaveViewer", 8, 8, 0, 0, 0, 0, 108},
        {"com.tarvik.WaveViewer_10", "WaveViewer", 10, 10, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_1", "WaveViewer", 3, 1, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_2", "WaveViewer", 4, 2, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_4", "WaveViewer", 6, 4, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_6", "WaveViewer", 8, 6, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_8", "WaveViewer", 10, 8, 0, 0, 0, 0, 108},
        {"com.tarvik.BasicWaveViewer_10", "WaveViewer", 12, 10, 0, 0, 0, 0, 108},
    };
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const auto& r : rows) {
        // The row and its creator are asserted rather than expected because the next steps use
        // them: a null would be dereferenced or called. A failed assertion ends the test at that
        // row.
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(r.typeId);
        ASSERT_NE(row, nullptr) << r.typeId;
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*row), nullptr) << r.typeId;
        // The test owns the new module, and it is destroyed before the next row is created.
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(*row));
        ASSERT_NE(module, nullptr) << r.typeId;
        // Comparing the id of the created module with the one looked up shows a creator attached
        // to the wrong row, even where the names are equal.
        EXPECT_EQ(module->getTypeId(), r.typeId);
        EXPECT_EQ(module->getInstanceName(), r.name) << r.typeId;
        EXPECT_EQ(module->getNumInputs(SignalSample), r.sampleIn) << r.typeId;
        EXPECT_EQ(module->getNumOutputs(SignalSample), r.sampleOut) << r.typeId;
        EXPECT_EQ(module->getNumInputs(SignalMIDI), r.midiIn) << r.typeId;
        EXPECT_EQ(module->getNumOutputs(SignalMIDI), r.midiOut) << r.typeId;
#ifdef NODLET_DISCRETE
        EXPECT_EQ(module->getNumInputs(SignalDiscrete), r.discreteIn) << r.typeId;
        EXPECT_EQ(module->getNumOutputs(SignalDiscrete), r.discreteOut) << r.typeId;
#endif
        EXPECT_EQ(module->getFlags(), r.flags) << r.typeId;
        ++creatable;
    }
#ifdef NODLET_DISCRETE
    // The loop ends normally only if every row was created, so this equals the number of table
    // rows: 24 common ones and three discrete. A new row needs its number raised here and, if
    // common, below too.
    EXPECT_EQ(creatable, 27u);
#else
    EXPECT_EQ(creatable, 24u);
#endif
}

} // namespace tarvik::monitor_catalogue_test
