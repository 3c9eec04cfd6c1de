/*
 * Keeps one loaded code object per path with a count of its users, which load raises and release
 * lowers.
 */
#include "hosts/common/BundleCache.h"

#include "util/Log.h"

namespace tarvik {

PBundleCode* BundleCache::load(const std::string& path)
{
    // Held through the loading too, so two threads asking for one path cannot both load it;
    // codePath therefore must not call back into this cache.
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(path);
    if (it != entries_.end()) {
        ++it->second.users;
        return it->second.code.get();
    }
    auto code = std::make_unique<PBundleCode>(codePath(path));
    if (!code->isLoaded()) {
        Log::error("cannot load plug-in code %s: %s", path.c_str(), code->error().c_str());
        return nullptr;
    }
    // Made only after the load succeeded, so a failed path leaves no entry and is tried afresh
    // next time.
    Entry& entry = entries_[path];
    entry.code = std::move(code);
    entry.users = 1;
    return entry.code.get();
}

void BundleCache::release(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(path);
    if (it == entries_.end())
        return;
    if (--it->second.users <= 0)
        entries_.erase(it);
}

int32_t BundleCache::useCount(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(path);
    return it == entries_.end() ? 0 : it->second.users;
}

} // namespace tarvik
