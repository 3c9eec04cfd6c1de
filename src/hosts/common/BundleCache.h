#pragma once
#include "platform/bundle/PBundleCode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tarvik {

// The use-counted cache of plug-in code by path (compared byte by byte):
// every module hosting a plug-in of one bundle shares one loaded object, so
// the plug-in's code is mapped once. Every non-null load is paired with one
// release of the same path; the last release forgets the entry (the code
// itself stays mapped, see PBundleCode), and a later load opens it again.
// Each kind of plug-in code has its own cache (VSTDLLCache for plain
// shared objects, VST3DLLCache, AUCodeCache).
//
// Threads: non-real-time threads; one internal lock.
class BundleCache {
public:
    BundleCache() = default;
    virtual ~BundleCache() = default;
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // The loaded code of the path, counted once more; null (nothing
    // counted, no release due) when no code can be loaded from it.
    PBundleCode* load(const std::string& path);
    // Gives one use back; an unknown path does nothing.
    void release(const std::string& path);
    // Current users of the path (0 when unknown).
    int32_t useCount(const std::string& path) const;

protected:
    // The file or folder the code of a cached path is loaded from (the
    // path itself unless a format keeps its code elsewhere in the bundle).
    virtual std::string codePath(const std::string& path) const { return path; }

private:
    struct Entry {
        std::unique_ptr<PBundleCode> code;
        int32_t users = 0;
    };
    mutable std::mutex lock_;
    std::map<std::string, Entry> entries_;
};

} // namespace tarvik
