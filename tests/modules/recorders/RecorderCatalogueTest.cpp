/*
 * Checks catalogue rows against two tables of expectations keyed by type id, one spelled out by
 * hand and one generated from the audio file recorder's channel counts. The tables first filter
 * which rows are visited, then supply the palette path and, for the hand-written ones, the name
 * each created module is compared with. The module's dynamic type decides which pin and flag
 * checks apply, and a final total guards against rows that were never visited.
 */
#include "modules/recorders/AudioBuffer.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace tarvik::test {
namespace recorder_catalogue_test {

// The family's rows: 38 audio file recorders (1 to 32, 36, 40, 44, 48, 49
// and 64 channels), the audio buffer, the three MIDI file players and the
// MIDI file recorder, each creatable with its pins.
TEST(RecorderCatalogue, RowsAreCreatableWithTheirPins)
{
    std::map<std::string, NamedRow> rows = {
        {AudioBuffer::kTypeId, {"Audio Buffer", "Audio File\tAudio Buffer"}},
        {"com.tarvik.MIDIFilePlayer_1", {"MIDI File Player", "MIDI File\tMIDI file player (merged tracks)"}},
        {"com.tarvik.MIDIFilePlayer_32", {"MIDI File Player", "MIDI File\tMIDI file player (separate 32 tracks)"}},
        {"com.tarvik.MIDIFilePlayer_64", {"MIDI File Player", "MIDI File\tMIDI file player (separate 64 tracks)"}},
        {MIDIFileRecorder::kTypeId, {"MIDI File Recorder", "MIDI File\tMIDI file recorder"}},
    };
    std::map<std::string, std::string> entries;
    for (const int32_t n : AudioFileOutput::kChannelCounts) {
        char entry[32];
        // The count is padded to two places, so 1 gives " 1 channel" with a leading space and 12
        // gives "12 channels"; the palette path must match that space too.
        std::snprintf(entry, sizeof(entry), "%2d channel%s", static_cast<int>(n), n == 1 ? "" : "s");
        entries[AudioFileOutput::typeIdOf(n)] = entry;
    }
    const size_t made = forEachCreatableRow(
        [&](const BasicNodletsCatalogue::Row& row) {
            // Rows of other families are skipped here, which also keeps the at() lookups below
            // from throwing on an unknown id.
            return rows.count(row.typeId) != 0 || entries.count(row.typeId) != 0;
        },
        [&](const BasicNodletsCatalogue::Row& row, Nodlet& module) {
            if (auto* recorder = dynamic_cast<AudioFileOutput*>(&module)) {
                EXPECT_EQ(row.palettePath(), "Audio File\tRecorder\t" + entries.at(row.typeId));
                EXPECT_EQ(module.getInstanceName(), "Audio File Recorder");
                EXPECT_EQ(module.getNumInputs(SignalSample), static_cast<uint32_t>(recorder->channelCount()));
                EXPECT_EQ(module.getNumOutputs(SignalSample), 0u);
                EXPECT_FALSE(module.hasFlags(Nodlet::FlagRandomize));
                return;
            }
            EXPECT_EQ(module.getInstanceName(), rows.at(row.typeId).name);
            EXPECT_EQ(row.palettePath(), rows.at(row.typeId).palette);
            if (auto* player = dynamic_cast<MIDIFilePlayer*>(&module)) {
                EXPECT_EQ(module.getNumOutputs(SignalMIDI), static_cast<uint32_t>(player->outputCount()));
                // The id must survive the round trip through the output count: a player with 32
                // outputs has to come from the row ending in _32.
                EXPECT_EQ(MIDIFilePlayer::typeIdOf(player->outputCount()), row.typeId);
                EXPECT_TRUE(module.hasFlags(Nodlet::FlagSyncSource | Nodlet::FlagSyncable));
                return;
            }
            if (dynamic_cast<MIDIFileRecorder*>(&module)) {
                EXPECT_EQ(module.getNumInputs(SignalMIDI), 1u);
                EXPECT_EQ(module.getFlags(), 110);
                return;
            }
            // Each branch above returns, so what is left is the audio buffer, stereo in and out.
            EXPECT_EQ(module.getNumInputs(SignalSample), 2u);
            EXPECT_EQ(module.getNumOutputs(SignalSample), 2u);
        });
    // 38 recorders plus the 5 hand-written rows; an id absent from the catalogue fails no check
    // above and shows only in this total.
    EXPECT_EQ(made, 43u);
}

} // namespace recorder_catalogue_test
} // namespace tarvik::test
