/*
 * Keeps the installed listener in an atomic pointer; the release store and acquire load let
 * whoever reads it see the listener as it was when installed.
 */
#include "document/ProgressListener.h"

#include "platform/preferences/Settings.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<ProgressListener*> listener{nullptr};
}

void ProgressListener::install(ProgressListener* l)
{
    listener.store(l, std::memory_order_release);
}

ProgressListener* ProgressListener::installed()
{
    return listener.load(std::memory_order_acquire);
}

ProgressListener* ProgressListener::shown()
{
    ProgressListener* l = installed();
    if (!l)
        return nullptr;
    // Read anew at each call, so a changed setting counts from the next task.
    int32_t show = 1;
    readConfigIntValue("UI.showProgressDialogs", show);
    return show != 0 ? l : nullptr;
}

} // namespace tarvik
