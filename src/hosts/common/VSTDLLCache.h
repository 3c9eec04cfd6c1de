#pragma once
#include "hosts/common/BundleCache.h"
#include "util/Singleton.h"

namespace tarvik {

// The process-wide cache of plain shared-object plug-in code: VST 2.x
// plug-ins and module-SDK bundles, shared by their modules and probes
// (BundleCache's rules).
class VSTDLLCache : public BundleCache, public Singleton<VSTDLLCache> {
    friend class Singleton<VSTDLLCache>;
    VSTDLLCache() = default;
};

} // namespace tarvik
