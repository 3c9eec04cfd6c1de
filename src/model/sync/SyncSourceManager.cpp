/*
 * Keeps the instance's sync sources in two lists and tells listeners of each change. Adding
 * appends to sources_, calls every listener in list order, then appends to knownSources_; removing
 * goes through the same steps. Both do this within one hold of lock_, so a listener runs while the
 * lock is taken and finds sources_ already changed. The two getters append copies of the pointers
 * to the caller's vector, also under the lock.
 */
#include "model/sync/SyncSourceManager.h"

#include "model/sync/SyncSourceListener.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

namespace {
template <typename T>
bool listed(const std::vector<T*>& v, T* p)
{
    return std::find(v.begin(), v.end(), p) != v.end();
}
template <typename T>
void eraseFirst(std::vector<T*>& v, T* p)
{
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end())
        v.erase(it);
}
} // namespace

SyncSourceManager::SyncSourceManager() : lock_("SSMSrcs", false) {}

SyncSourceManager::~SyncSourceManager() = default;

void SyncSourceManager::addSource(SyncSource* source)
{
    MutexLocker locker(lock_);
    // A null or already listed source is dropped without a call, so listeners hear of a source
    // once until it is removed.
    if (!locker.isLocked() || !source || listed(sources_, source))
        return;
    sources_.push_back(source);
    for (SyncSourceListener* l : listeners_)
        l->sourceAdded(source);
    if (!listed(knownSources_, source))
        knownSources_.push_back(source);
}

void SyncSourceManager::removeSource(SyncSource* source)
{
    MutexLocker locker(lock_);
    if (!locker.isLocked() || !listed(sources_, source))
        return;
    eraseFirst(sources_, source);
    for (SyncSourceListener* l : listeners_)
        l->sourceRemoved(source);
    eraseFirst(knownSources_, source);
}

void SyncSourceManager::getSources(std::vector<SyncSource*>& out)
{
    MutexLocker locker(lock_);
    if (locker.isLocked())
        out.insert(out.end(), sources_.begin(), sources_.end());
}

void SyncSourceManager::getKnownSources(std::vector<SyncSource*>& out)
{
    MutexLocker locker(lock_);
    if (locker.isLocked())
        out.insert(out.end(), knownSources_.begin(), knownSources_.end());
}

void SyncSourceManager::addSyncSourceListener(SyncSourceListener* listener)
{
    if (listener)
        listeners_.push_back(listener);
}

void SyncSourceManager::removeSyncSourceListener(SyncSourceListener* listener)
{
    eraseFirst(listeners_, listener);
}

} // namespace tarvik
