#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik::sequencer_catalogue_test {

// The step sequencing family's creatable types in both builds, each making
// its own class under the row's id, a transport and a follower at once and
// without presets.
TEST(SequencerCatalogue, StepSequencerIsCreatable)
{
    const std::map<std::string, std::string> types = {{"com.tarvik.MidiStepSequencer", "Step Sequencer"}};
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        const auto type = types.find(row.typeId);
        if (type == types.end() || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr) << row.typeId;
        EXPECT_EQ(module->getTypeId(), row.typeId);
        EXPECT_EQ(module->getInstanceName(), type->second);
        EXPECT_TRUE(module->hasFlags(Nodlet::FlagSyncSource | Nodlet::FlagSyncable));
        EXPECT_FALSE(module->hasFlags(Nodlet::FlagPresets));
        EXPECT_TRUE(module->hasFlags(Nodlet::FlagModeAndFades | Nodlet::FlagRandomize));
        EXPECT_EQ(module->getNumOutputs(SignalMIDI), 1u);
        ++creatable;
    }
    EXPECT_EQ(creatable, types.size());
}

} // namespace tarvik::sequencer_catalogue_test
