#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik {
namespace midi_buffer_catalogue_test {

// The loop recorders add two creatable types in both builds, each under
// its palette name and creating a module of its own id and name.
TEST(MIDIBufferCatalogue, TwoCreatableRows)
{
    struct Row {
        const char* typeId;
        const char* palette;
        const char* moduleName;
    } const rows[] = {
        {"com.tarvik.MIDIBuffer", "MIDI\tBuffer", "MIDI Buffer"},
        {"com.tarvik.MIDISyncedBuffer", "MIDI\tBuffer (Synced)", "MIDI Synced Buffer"},
    };
    test::LogCapture quiet;
    for (const Row& expected : rows) {
        const BasicNodletsCatalogue::Row* row = BasicNodletsCatalogue::find(expected.typeId);
        ASSERT_NE(row, nullptr) << expected.typeId;
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(*row), nullptr) << expected.typeId;
        EXPECT_EQ(row->palettePath(), expected.palette);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(*row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), expected.typeId);
        EXPECT_EQ(module->getInstanceName(), expected.moduleName);
        EXPECT_EQ(module->getNumInputs(SignalMIDI), 1u);
        EXPECT_EQ(module->getNumOutputs(SignalMIDI), 1u);
    }
}

} // namespace midi_buffer_catalogue_test
} // namespace tarvik
