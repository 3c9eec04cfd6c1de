#include "modules/recorders/AudioBuffer.h"
#include "modules/recorders/AudioFileOutput.h"
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace tarvik::test {
namespace recorder_catalogue_test {

// The recorders' rows: 38 audio file recorders (1 to 32, 36, 40, 44, 48,
// 49 and 64 channels) and the audio buffer, each creatable with its pins.
TEST(RecorderCatalogue, RowsAreCreatableWithTheirPins)
{
    std::map<std::string, NamedRow> rows = {{AudioBuffer::kTypeId, {"Audio Buffer", "Audio File\tAudio Buffer"}}};
    std::map<std::string, std::string> entries;
    for (const int32_t n : AudioFileOutput::kChannelCounts) {
        char entry[32];
        std::snprintf(entry, sizeof(entry), "%2d channel%s", static_cast<int>(n), n == 1 ? "" : "s");
        entries[AudioFileOutput::typeIdOf(n)] = entry;
    }
    const size_t made = forEachCreatableRow(
        [&](const BasicNodletsCatalogue::Row& row) {
            return rows.count(row.typeId) != 0 || entries.count(row.typeId) != 0;
        },
        [&](const BasicNodletsCatalogue::Row& row, Nodlet& module) {
            if (auto* recorder = dynamic_cast<AudioFileOutput*>(&module)) {
                EXPECT_EQ(row.palettePath(), "Audio File\tRecorder\t" + entries.at(row.typeId));
                EXPECT_EQ(module.getDisplayName(), "Audio File Recorder");
                EXPECT_EQ(module.getNumInputs(SignalSample), static_cast<uint32_t>(recorder->channelCount()));
                EXPECT_EQ(module.getNumOutputs(SignalSample), 0u);
                EXPECT_FALSE(module.hasFlags(Nodlet::FlagRandomize));
                return;
            }
            EXPECT_EQ(module.getDisplayName(), rows.at(row.typeId).name);
            EXPECT_EQ(row.palettePath(), rows.at(row.typeId).palette);
            EXPECT_EQ(module.getNumInputs(SignalSample), 2u);
            EXPECT_EQ(module.getNumOutputs(SignalSample), 2u);
        });
    EXPECT_EQ(made, 39u);
}

} // namespace recorder_catalogue_test
} // namespace tarvik::test
