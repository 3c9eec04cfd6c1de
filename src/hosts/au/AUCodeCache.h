#pragma once
#include "hosts/common/BundleCache.h"
#include "util/Singleton.h"

namespace tarvik {

// The process-wide cache of unit code, shared by the modules and the probes
// (BundleCache's rules).
class AUCodeCache : public BundleCache, public Singleton<AUCodeCache> {
    friend class Singleton<AUCodeCache>;
    AUCodeCache() = default;
};

} // namespace tarvik
