#pragma once
#include "hosts/common/BundleCache.h"
#include "util/Singleton.h"

namespace tarvik {

// The process-wide cache of VST 2.x plug-in code, shared by the modules and
// the probe (BundleCache's rules).
class VSTDLLCache : public BundleCache, public Singleton<VSTDLLCache> {
    friend class Singleton<VSTDLLCache>;
    VSTDLLCache() = default;
};

} // namespace tarvik
