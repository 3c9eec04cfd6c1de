/*
 * Loads bundles through BundleCache and runs a bundle's module entry at its first load, keeping
 * the answer in entered_ under entryLock_.
 */
#include "hosts/vst3/VST3DLLCache.h"

#include "platform/bundle/PBundleCode.h"
#include "platform/vst3/PVst3Bundle.h"

namespace tarvik {

PBundleCode* VST3DLLCache::load(const std::string& bundlePath, bool& entryFailed)
{
    // The code is cached under the bundle's path, whatever file holds it.
    PBundleCode* code = BundleCache::load(bundlePath);
    if (!code)
        return nullptr;
    // Held during the entry call too, so two threads loading one bundle cannot both enter it.
    std::lock_guard<std::mutex> guard(entryLock_);
    auto it = entered_.find(bundlePath);
    if (it == entered_.end()) {
        bool ok = false;
        try {
            ok = vst3::PVst3Bundle::enter(*code);
        } catch (...) {
            // Stored as failed before the rethrow, so a later load reports entryFailed instead of
            // entering again.
            entered_[bundlePath] = false;
            BundleCache::release(bundlePath);
            throw;
        }
        it = entered_.emplace(bundlePath, ok).first;
    }
    // entryFailed is not set to false here, so the caller starts it at false.
    if (!it->second)
        entryFailed = true;
    return code;
}

std::string VST3DLLCache::codePath(const std::string& bundlePath) const
{
    return vst3::PVst3Bundle::libraryPath(bundlePath);
}

int32_t VST3DLLCache::entryCalls(const std::string& bundlePath) const
{
    std::lock_guard<std::mutex> guard(entryLock_);
    return entered_.count(bundlePath) ? 1 : 0;
}

} // namespace tarvik
