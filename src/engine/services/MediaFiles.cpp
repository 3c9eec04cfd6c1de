/*
 * Publishes the latest installed pool through one unowned atomic pointer.
 */
#include "engine/services/MediaFiles.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<MediaFiles*> installedPool{nullptr};
}

void MediaFiles::install(MediaFiles* pool)
{
    installedPool.store(pool, std::memory_order_release);
}

MediaFiles* MediaFiles::installed()
{
    // Null before the first install, so callers must check.
    return installedPool.load(std::memory_order_acquire);
}

} // namespace tarvik
