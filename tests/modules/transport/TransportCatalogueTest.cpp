#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvik {
namespace transport_catalogue_test {

// The transport family's creatable types, in both builds, each creating its
// own class under the row's id, with the module name it makes instance
// names from and its sync role.
TEST(TransportCatalogue, SixCreatableTypes)
{
    struct Expected {
        const char* moduleName;
        int32_t syncFlag;
    };
    const std::map<std::string, Expected> types = {
        {"com.tarvik.SyncTransport", {"Sync Transport", Nodlet::FlagSyncSource}},
        {"com.tarvik.Clock", {"Clock", Nodlet::FlagSyncable}},
        {"com.tarvik.MIDIToSync", {"MIDI Clock To Sync", Nodlet::FlagSyncSource}},
        {"com.tarvik.SyncToMIDI", {"Sync To MIDI Clock", Nodlet::FlagSyncable}},
        {"com.tarvik.SyncToDINSync", {"Sync To DINSync", Nodlet::FlagSyncable}},
        {"com.tarvik.SyncCreator", {"Sync Creator", Nodlet::FlagSyncSource}},
    };
    const size_t creatable = test::forEachCreatableRow(
        [&](const BasicNodletsCatalogue::Row& row) { return types.count(row.typeId) != 0; },
        [&](const BasicNodletsCatalogue::Row& row, Nodlet& module) {
            const Expected& expected = types.at(row.typeId);
            EXPECT_EQ(module.getInstanceName(), expected.moduleName);
            EXPECT_TRUE(module.hasFlags(expected.syncFlag));
        });
    EXPECT_EQ(creatable, types.size());
}

} // namespace transport_catalogue_test
} // namespace tarvik
