#pragma once
#include "model/sync/SyncSource.h"

#include <string>

namespace tarvik::test {

// A sync source a hosted plug-in follows in the host tests: only its id is
// fixed, its transport record is set by the test.
struct FixedSyncSource : SyncSource {
    std::string getSourceUID() const override { return "UID_source"; }
};

} // namespace tarvik::test
