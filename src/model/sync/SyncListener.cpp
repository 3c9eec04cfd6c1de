#include "model/sync/SyncListener.h"

#include "model/sync/SyncSource.h"

namespace tarvik {

SyncListener::~SyncListener()
{
    if (SyncSource* source = source_.load())
        source->removeListener(this);
    if (ownSource_ && ownSource_->ownListener_ == this)
        ownSource_->ownListener_ = nullptr;
}

void SyncListener::setSyncSource(SyncSource* source)
{
    if (SyncSource* old = source_.load()) {
        if (old->removeListener(this))
            source_.store(nullptr);
        // The old source no longer lists us, so it could not clear this
        // pointer when it goes away.
        receiveSyncInfo(nullptr);
    }
    source_.store(source);
}

SyncSource* SyncListener::getSyncSource() const
{
    return source_.load();
}

void SyncListener::setOwnSource(SyncSource* source)
{
    ownSource_ = source;
}

void SyncListener::receiveSyncInfo(const SyncInfo* info)
{
    syncInfo_.store(info, std::memory_order_release);
    if (ownSource_)
        ownSource_->passOn(info);
}

} // namespace tarvik
