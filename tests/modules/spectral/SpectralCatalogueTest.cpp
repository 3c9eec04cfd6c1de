#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace spectral_catalogue_test {

// The spectral core adds eight creatable types, in both builds, each
// creating its own class under its display name and palette entry.
TEST(SpectralCatalogue, EightCreatableTypes)
{
    test::expectCreatableRows({
        {"com.tarvik.FFT", {"FFT", "Spectral\tFFT"}},
        {"com.tarvik.iFFT", {"iFFT", "Spectral\tiFFT"}},
        {"com.tarvik.SpectralFreeze", {"Spectral Freeze", "Spectral\tFreeze"}},
        {"com.tarvik.SpectralResynthesizer", {"Spectral Resynthesizer", "Spectral\tResynthesizer"}},
        {"com.tarvik.SpectralCrossFader", {"Spectral CrossFader", "Spectral\tCrossFader"}},
        {"com.tarvik.SpectralFileLooper", {"Spectral File Looper", "Spectral\tFile Looper"}},
        {"com.tarvik.FrequencyVariable", {"Frequency Variable", "Spectral\tFrequency\tVariable"}},
        {"com.tarvik.MagnitudeVariable", {"Magnitude Variable", "Spectral\tMagnitude\tVariable"}},
    });
}

} // namespace spectral_catalogue_test
} // namespace tarvik
