#pragma once

namespace tarvik {

class SyncSource;

// Windows that list the sync sources of an instance (module windows and
// plug-in windows). Called by the SyncSourceManager under its lock.
class SyncSourceListener {
public:
    virtual ~SyncSourceListener() = default;
    virtual void sourceAdded(SyncSource* source) = 0;
    virtual void sourceRemoved(SyncSource* source) = 0;
};

} // namespace tarvik
