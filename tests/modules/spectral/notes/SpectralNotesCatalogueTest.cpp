/*
 * Checks that the spectral note and bin-value modules are registered under the expected type ids,
 * names and palette paths, and that the catalogue as a whole reports no mismatches.
 */
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace spectral_notes_catalogue_test {

// The note and bin-value readers add eleven creatable types, in both
// builds, each creating its own class under its display name and palette
// entry.
TEST(SpectralNotesCatalogue, ElevenCreatableTypes)
{
    // Each row maps a type id to its display name and its palette path, whose levels are separated
    // by tabs. Three rows are single modules; the other eight are four readers in two forms. The
    // Terminal form shares its display name with the plain one, so only the id and the palette
    // entry tell them apart.
    test::expectCreatableRows({
        {"com.tarvik.SpectralToMidi", {"Spectral To MIDI", "Spectral\tSpectral To MIDI"}},
        {"com.tarvik.SpectralCherizer", {"Spectral Cherizer", "Spectral\tCherizer"}},
        {"com.tarvik.SpectralToFreqAmp", {"Spectral To Loudest Freq/Amp", "Spectral\tSpectral To Loudest Freq/Amp"}},
        {"com.tarvik.FrequencyValueDisplay", {"Frequency Value Display", "Monitoring\tSpectral\tFrequency Value Display"}},
        {"com.tarvik.FrequencyValueDisplay.Terminal",
         {"Frequency Value Display", "Monitoring\tSpectral\tFrequency Value Display (Terminal)"}},
        {"com.tarvik.MagnitudeValueDisplay", {"Magnitude Value Display", "Monitoring\tSpectral\tMagnitude Value Display"}},
        {"com.tarvik.MagnitudeValueDisplay.Terminal",
         {"Magnitude Value Display", "Monitoring\tSpectral\tMagnitude Value Display (Terminal)"}},
        {"com.tarvik.FrequencyValueExtractor",
         {"Frequency Value Extractor", "Monitoring\tSpectral\tFrequency Value Extractor"}},
        {"com.tarvik.FrequencyValueExtractor.Terminal",
         {"Frequency Value Extractor", "Monitoring\tSpectral\tFrequency Value Extractor (Terminal)"}},
        {"com.tarvik.MagnitudeValueExtractor",
         {"Magnitude Value Extractor", "Monitoring\tSpectral\tMagnitude Value Extractor"}},
        {"com.tarvik.MagnitudeValueExtractor.Terminal",
         {"Magnitude Value Extractor", "Monitoring\tSpectral\tMagnitude Value Extractor (Terminal)"}},
    });
    // Checked independently of the rows above, so an entry reported here fails the test even when
    // all eleven rows match.
    EXPECT_TRUE(BasicNodletsCatalogue::mismatches().empty());
}

} // namespace spectral_notes_catalogue_test
} // namespace tarvik
