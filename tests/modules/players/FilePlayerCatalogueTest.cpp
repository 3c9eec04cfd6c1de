#include "support/CatalogueRows.h"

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
    for (const auto& [id, palette] : palettes)
        rows[id] = {id.find("Player2") != std::string::npos ? "Basic Audio File Player 2" : "Basic Audio File Player",
                    palette.c_str()};
    rows["com.tarvik.TamboroSampler"] = {"Tamboro Sampler", "Instruments\tTamboro Sampler"};
    test::expectCreatableRows(rows);
}

} // namespace file_player_catalogue_test
} // namespace tarvik
