#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace granulator_catalogue_test {

// The granulators' rows: creatable under their names and palette paths.
TEST(GranulatorCatalogue, EveryRowIsCreatable)
{
    std::map<std::string, test::NamedRow> rows;
    rows["com.tarvik.AudioFileGranulator"] = {"Granulator", "Audio File\tGranulator"};
    rows["com.tarvik.BufferGranulator"] = {"Buffer Granulator", "Effects\tBuffer Granulator"};
    test::expectCreatableRows(rows);
}

} // namespace granulator_catalogue_test
} // namespace tarvik
