#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik {
namespace graph_catalogue_test {

// The graph-driven spectral modules add seven creatable types, in both
// builds, each creating its own class under its display name and palette
// entry.
TEST(GraphCatalogue, SevenCreatableTypes)
{
    struct Expected {
        const char* name;
        const char* palette;
    };
    const std::map<std::string, Expected> types = {
        {"com.tarvik.SpectralBinDelay", {"Bin Delay (wrong)", "Spectral\tBin Delay (wrong)"}},
        {"com.tarvik.SpectralBinDelay2", {"Bin Delay", "Spectral\tBin Delay"}},
        {"com.tarvik.SpectralGraph", {"Spectral Graph", "Spectral\tGraph"}},
        {"com.tarvik.SpectralGraphEditor", {"Magnitude EQ", "Spectral\tGraph EQ"}},
        {"com.tarvik.SpectralGraphAnalyzer_1", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t1 channel"}},
        {"com.tarvik.SpectralGraphAnalyzer_2", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t2 channels"}},
        {"com.tarvik.SpectralGraphAnalyzer_4", {"Spectral Graph Analyzer", "Spectral\tGraph Analyzer\t4 channels"}},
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

} // namespace graph_catalogue_test
} // namespace tarvik
