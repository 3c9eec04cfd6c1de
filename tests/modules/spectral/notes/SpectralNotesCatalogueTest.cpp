#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik {
namespace spectral_notes_catalogue_test {

// The note and bin-value readers add eleven creatable types, in both
// builds, each creating its own class under its display name and palette
// entry.
TEST(SpectralNotesCatalogue, ElevenCreatableTypes)
{
    struct Expected {
        const char* name;
        const char* palette;
    };
    const std::map<std::string, Expected> types = {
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
    };
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        const auto it = types.find(row.typeId);
        if (it == types.end() || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getTypeId(), row.typeId);
        EXPECT_EQ(module->getDisplayName(), it->second.name);
        EXPECT_EQ(row.palettePath(), it->second.palette);
        ++creatable;
    }
    EXPECT_EQ(creatable, types.size());
    EXPECT_TRUE(BasicNodletsCatalogue::mismatches().empty());
}

} // namespace spectral_notes_catalogue_test
} // namespace tarvik
