/*
 * Builds a table of type ids with their names and palette paths for the file players and the
 * Tamboro sampler, then has expectCreatableRows check it.
 */
#include "modules/players/AudioFileStreamer.h"
#include "support/CatalogueRows.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace tarvik {
namespace file_player_catalogue_test {

// The players' rows: every one creatable under its name and palette path.
TEST(FilePlayerCatalogue, EveryRowIsCreatable)
{
    const std::string basic = "Building Blocks\tAudio File\tAudio File Player\t";
    const std::string suffixes[] = {"", " 4 channels", " 6 channels", " 8 channels"};
    const std::string ids[] = {"", "_4", "_6", "_8"};
    std::map<std::string, std::string> palettes;
    std::map<std::string, test::NamedRow> rows;
    for (int k = 0; k < 4; ++k) {
        palettes["com.tarvik.BasicAudioFilePlayer" + ids[k]] = basic + "Basic Audio File Player" + suffixes[k];
        palettes["com.tarvik.BasicAudioFilePlayer2" + ids[k]] = basic + "Basic Audio File Player 2" + suffixes[k];
    }
    // Must run before the streamer entries join palettes, as it names every entry as a basic
    // player. The channel count shows only in the palette path, not in the name.
    for (const auto& [id, palette] : palettes)
        rows[id] = {id.find("Player2") != std::string::npos ? "Basic Audio File Player 2" : "Basic Audio File Player",
                    palette.c_str()};
    rows["com.tarvik.TamboroSampler"] = {"Tamboro Sampler", "Instruments\tTamboro Sampler"};
    for (const int32_t n : AudioFileStreamer::kOutputCounts) {
        char entry[32];
        std::snprintf(entry, sizeof entry, n == 1 ? "%2d channel" : "%2d channels", n);
        const std::string id = AudioFileStreamer::typeIdOf(n);
        palettes[id] = std::string("Audio File\tPlayer\t") + entry;
        // The c_str() pointer stays good because std::map does not move its elements when others
        // are inserted.
        rows[id] = {"Audio File Player", palettes[id].c_str()};
    }
    // Eight basic players and one sampler leave 38 streamers; a repeated id would overwrite a row
    // and lower the count.
    EXPECT_EQ(rows.size(), 47u);
    test::expectCreatableRows(rows);
}

} // namespace file_player_catalogue_test
} // namespace tarvik
