/*
 * Walks the rows of the module catalogue, builds each buffer module through its row and checks
 * that the instance agrees with the row's type id and has the expected sample pins.
 */
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/buffers/BasicAudioBuffer.h"
#include "modules/buffers/BasicAudioBuffer2.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik {
namespace buffer_catalogue_test {

// The buffer family adds thirteen creatable types in both builds: the basic
// buffer and both variants of the recordable one for 1, 2, 4, 6, 8 and 10
// channels, each with its pins.
TEST(BufferCatalogue, ThirteenCreatableTypesWithTheirPins)
{
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        const std::string id = row.typeId;
        // With start position 0, rfind can match only at the front, so this is a prefix test that
        // lets every channel count and variant through.
        if (id != BasicAudioBuffer::kTypeId && id.rfind("com.tarvik.BasicAudioBuffer2", 0) != 0)
            continue;
        SCOPED_TRACE(id);
        ASSERT_NE(BasicNodletsCatalogue::creatorOf(row), nullptr);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), id);
        ++creatable;
        if (auto* buffer = dynamic_cast<BasicAudioBuffer2*>(module.get())) {
            const uint32_t n = buffer->channelCount();
            // Rebuilds the id from the instance's own channel count and variant, so a row wired to
            // the wrong creator fails here.
            EXPECT_EQ(BasicAudioBuffer2::typeIdOf(n, buffer->isEx()), id);
            // One pin per channel plus the control pins: two channels give 6 inputs and 3 outputs
            // plain, 7 and 5 as Ex.
            EXPECT_EQ(module->getNumInputs(SignalSample), n + (buffer->isEx() ? 5 : 4));
            EXPECT_EQ(module->getNumOutputs(SignalSample), n + (buffer->isEx() ? 3 : 1));
            EXPECT_FALSE(module->hasFlags(Nodlet::FlagRandomize));
        } else {
            ASSERT_NE(dynamic_cast<BasicAudioBuffer*>(module.get()), nullptr);
            EXPECT_EQ(module->getNumInputs(SignalSample), 6u);
            EXPECT_EQ(module->getNumOutputs(SignalSample), 2u);
        }
    }
    // 1 + 2 variants * 6 channel counts; without this total, a catalogue with no matching rows
    // would pass.
    EXPECT_EQ(creatable, 13u);
}

} // namespace buffer_catalogue_test
} // namespace tarvik
