#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik {
namespace spectral_catalogue_test {

// The spectral core adds eight creatable types, in both builds, each
// creating its own class under its display name and palette entry.
TEST(SpectralCatalogue, EightCreatableTypes)
{
    struct Expected {
        const char* name;
        const char* palette;
    };
    const std::map<std::string, Expected> types = {
        {"com.tarvik.FFT", {"FFT", "Spectral\tFFT"}},
        {"com.tarvik.iFFT", {"iFFT", "Spectral\tiFFT"}},
        {"com.tarvik.SpectralFreeze", {"Spectral Freeze", "Spectral\tFreeze"}},
        {"com.tarvik.SpectralResynthesizer", {"Spectral Resynthesizer", "Spectral\tResynthesizer"}},
        {"com.tarvik.SpectralCrossFader", {"Spectral CrossFader", "Spectral\tCrossFader"}},
        {"com.tarvik.SpectralFileLooper", {"Spectral File Looper", "Spectral\tFile Looper"}},
        {"com.tarvik.FrequencyVariable", {"Frequency Variable", "Spectral\tFrequency\tVariable"}},
        {"com.tarvik.MagnitudeVariable", {"Magnitude Variable", "Spectral\tMagnitude\tVariable"}},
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
}

} // namespace spectral_catalogue_test
} // namespace tarvik
