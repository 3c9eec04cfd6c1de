#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace graph_catalogue_test {

// The graph-driven spectral modules add seven creatable types, in both
// builds, each creating its own class under its display name and palette
// entry.
TEST(GraphCatalogue, SevenCreatableTypes)
{
    test::expectCreatableRows({
        {"com.tarvik.SpectralBinDelay", {"Bin Delay (wrong)", "Spectral\tBin Delay (wrong)"}},
        {"com.tarvik.SpectralBinDelay2", {"Bin Delay", "Spectral\tBin Delay"}},
        {"com.tarvik.SpectralGraph", {"Spectral Graph", "Spectral\tGraph"}},
        {"com.tarvik.SpectralGraphEditor", {"Magnitude EQ", "Spectral\tGraph EQ"}},
        {"com.tarvik.SpectralGraphAnalyzer_1", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t1 channel"}},
        {"com.tarvik.SpectralGraphAnalyzer_2", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t2 channels"}},
        {"com.tarvik.SpectralGraphAnalyzer_4", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t4 channels"}},
    });
}

} // namespace graph_catalogue_test
} // namespace tarvik
