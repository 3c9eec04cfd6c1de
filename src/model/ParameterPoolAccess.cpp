/*
 * Keeps the installed pool in one atomic pointer; the release store pairs with the acquire load,
 * so a thread that reads the pointer also sees what was written before install.
 */
#include "model/ParameterPoolAccess.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<ParameterPoolAccess*> pool{nullptr};
}

void ParameterPoolAccess::install(ParameterPoolAccess* p)
{
    pool.store(p, std::memory_order_release);
}

ParameterPoolAccess* ParameterPoolAccess::installed()
{
    return pool.load(std::memory_order_acquire);
}

} // namespace tarvik
