#include "model/sync/SyncSource.h"

#include "model/sync/SyncListener.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>
#include <atomic>

namespace tarvik {

namespace {
std::atomic<int32_t> nextSourceNumber{0};
// Written only where listeners change; read by every block's source pass.
// A whole line: no other variable's writes move it between cores.
struct alignas(64) CommonGeneration {
    std::atomic<uint32_t> value{0};
};
CommonGeneration commonGeneration;
}

uint32_t SyncSource::anyListenerGeneration()
{
    return commonGeneration.value.load(std::memory_order_acquire);
}

void SyncSource::moveGenerationOn()
{
    // This source's first: a schedule that sees the common one moved sees
    // this one moved too.
    listenerGeneration_.fetch_add(1, std::memory_order_acq_rel);
    commonGeneration.value.fetch_add(1, std::memory_order_acq_rel);
}

SyncSource::SyncSource() : sourceNumber_(nextSourceNumber.fetch_add(1)), lock_("SS", false) {}

SyncSource::~SyncSource()
{
    {
        MutexLocker locker(lock_);
        for (SyncListener* l : listeners_) {
            l->source_.store(nullptr);
            l->receiveSyncInfo(nullptr);
        }
        listeners_.clear();
    }
    if (ownListener_ && ownListener_->ownSource_ == this)
        ownListener_->ownSource_ = nullptr;
}

void SyncSource::connectListeners()
{
    MutexLocker locker(lock_);
    if (!locker.isLocked())
        return;
    // Following an outer source: our listeners keep the record it passed down.
    if (ownListener_ && ownListener_->getSyncSource())
        return;
    for (SyncListener* l : listeners_)
        l->receiveSyncInfo(&syncInfo_);
}

void SyncSource::disconnectListeners()
{
    passOn(nullptr);
}

void SyncSource::passOn(const SyncInfo* info)
{
    MutexLocker locker(lock_);
    if (!locker.isLocked())
        return;
    for (SyncListener* l : listeners_)
        l->receiveSyncInfo(info);
}

void SyncSource::addListener(SyncListener* listener)
{
    // A source listed as its own follower would pass records to itself.
    if (!listener || listener->getOwnSource() == this)
        return;
    MutexLocker locker(lock_);
    if (!locker.isLocked())
        return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
        moveGenerationOn();
    }
}

bool SyncSource::removeListener(SyncListener* listener)
{
    MutexLocker locker(lock_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return false;
    listeners_.erase(it);
    return true;
}

std::vector<SyncListener*> SyncSource::getListeners()
{
    MutexLocker locker(lock_);
    return listeners_;
}

void SyncSource::setOwnListener(SyncListener* listener)
{
    ownListener_ = listener;
    moveGenerationOn();
}

} // namespace tarvik
