#pragma once
#include "document/media/MediaPool.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"

namespace tarvik::test {

// A fresh media pool that loads real files through the system's libsndfile,
// for tests that load audio; false when the library cannot be attached.
// closeRealMediaPool destroys the pool and the file back end again.
inline bool openRealMediaPool()
{
    RUVO::Factory::destroy();
    if (!RUVO::Factory::instance()->attachSndfile(Sndfile::kSystemLibrary))
        return false;
    MediaPool::destroy();
    MediaPool::instance();
    return true;
}

inline void closeRealMediaPool()
{
    MediaPool::destroy();
    RUVO::Factory::destroy();
}

} // namespace tarvik::test
