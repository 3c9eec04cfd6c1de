#pragma once
#include "hosts/common/BundleCache.h"
#include "util/Singleton.h"

#include <map>
#include <mutex>
#include <string>

namespace tarvik {

// The process-wide cache of VST 3 bundles, shared by the scan and the
// modules (BundleCache's rules, keyed by the bundle path). A bundle's module
// is entered once per run, at its first load; its answer is kept, so every
// later load of a bundle whose entry failed reports the failure again and
// nobody uses such a bundle. Bundles stay loaded; their exit is never called.
//
// Threads: non-real-time threads (the GUI thread and the probe); BundleCache's
// lock and one of its own for the entry answers.
class VST3DLLCache : public BundleCache, public Singleton<VST3DLLCache> {
public:
    // The bundle's code, counted once more, or null (nothing counted) when
    // it cannot be loaded. entryFailed is set when the module's entry
    // answered false; the caller then releases. A throwing entry is
    // released here and its exception passed on.
    PBundleCode* load(const std::string& bundlePath, bool& entryFailed);
    // How often the bundle's entry ran (tests): 0 or 1.
    int32_t entryCalls(const std::string& bundlePath) const;

private:
    friend class Singleton<VST3DLLCache>;
    VST3DLLCache() = default;
    using BundleCache::load;
    std::string codePath(const std::string& bundlePath) const override;

    mutable std::mutex entryLock_;  // "VST3 entries": entered_
    std::map<std::string, bool> entered_;  // bundle path -> the entry's answer
};

} // namespace tarvik
