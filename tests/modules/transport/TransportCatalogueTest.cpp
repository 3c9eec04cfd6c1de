#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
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
    test::LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        const auto type = types.find(row.typeId);
        if (type == types.end() || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        ASSERT_NE(module, nullptr) << row.typeId;
        EXPECT_EQ(module->getTypeId(), row.typeId);
        EXPECT_EQ(module->getDisplayName(), type->second.moduleName) << row.typeId;
        EXPECT_TRUE(module->hasFlags(type->second.syncFlag)) << row.typeId;
        ++creatable;
    }
    EXPECT_EQ(creatable, types.size());
}

} // namespace transport_catalogue_test
} // namespace tarvik
